#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58 impulse-response collection page (cabinet COLLECTION), opened by the signal-chain editor over the whole window.
    Placeholder: the editor creates, shows, hides and deletes it; its content comes later. */
class PelCustomCabinetCollectionPanelKR58 : public PlaceholderPanel
{
public:
    PelCustomCabinetCollectionPanelKR58()
        : PlaceholderPanel ("PelCustomCabinetCollectionPanelKR58", fullWidth, fullHeight)
    {
    }
};
