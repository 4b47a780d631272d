#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR58 page that pastes the current preset's impulse response to other presets: the
    family's page with the KR58 description. The user page opens it over itself. */
class PelCustomCabinetPasteToPanelKR58 : public PasteToPanel
{
public:
    PelCustomCabinetPasteToPanelKR58() : PasteToPanel (cabinetModelKR58()) {}
};
