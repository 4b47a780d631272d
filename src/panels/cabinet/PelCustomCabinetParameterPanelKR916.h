#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR916 page of the preset's own impulse response (cabinet USER): the family's page with the KR916 description. The chain editor
    creates it once and shows and hides it over the whole content area. */
class PelCustomCabinetParameterPanelKR916 : public UserIRPage
{
public:
    PelCustomCabinetParameterPanelKR916() : UserIRPage (cabinetModelKR916()) {}
};
