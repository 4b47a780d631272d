#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR58MK2 page that pastes the current preset's impulse response to other presets: the
    family's page with the KR58MK2 description. The user page opens it over itself. */
class PelCustomCabinetPasteToPanelKR58MK2 : public PasteToPanel
{
public:
    PelCustomCabinetPasteToPanelKR58MK2() : PasteToPanel (cabinetModelKR58MK2()) {}
};
