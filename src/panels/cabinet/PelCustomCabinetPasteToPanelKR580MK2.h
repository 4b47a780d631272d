#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR580MK2 page that pastes the current preset's impulse response to other presets: the
    family's page with the KR580MK2 description. The user page opens it over itself. */
class PelCustomCabinetPasteToPanelKR580MK2 : public PasteToPanel
{
public:
    PelCustomCabinetPasteToPanelKR580MK2() : PasteToPanel (cabinetModelKR580MK2()) {}
};
