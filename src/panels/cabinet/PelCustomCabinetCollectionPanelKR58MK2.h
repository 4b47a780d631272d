#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58MK2 impulse-response collection page (cabinet COLLECTION), opened by the signal-chain editor over the whole window.
    Placeholder: the editor creates, shows, hides and deletes it; its content comes later. */
class PelCustomCabinetCollectionPanelKR58MK2 : public PlaceholderPanel
{
public:
    PelCustomCabinetCollectionPanelKR58MK2()
        : PlaceholderPanel ("PelCustomCabinetCollectionPanelKR58MK2", fullWidth, fullHeight)
    {
    }
};
