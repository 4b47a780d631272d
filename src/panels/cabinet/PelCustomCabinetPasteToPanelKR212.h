#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR212 page that pastes the current preset's impulse response to other presets: the
    family's page with the KR212 description. The user page opens it over itself. */
class PelCustomCabinetPasteToPanelKR212 : public PasteToPanel
{
public:
    PelCustomCabinetPasteToPanelKR212() : PasteToPanel (cabinetModelKR212()) {}
};
