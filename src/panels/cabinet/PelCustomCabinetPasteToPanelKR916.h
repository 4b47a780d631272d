#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR916 page that pastes the current preset's impulse response to other presets: the
    family's page with the KR916 description. The user page opens it over itself. */
class PelCustomCabinetPasteToPanelKR916 : public PasteToPanel
{
public:
    PelCustomCabinetPasteToPanelKR916() : PasteToPanel (cabinetModelKR916()) {}
};
