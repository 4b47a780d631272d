#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR58MK2 page of the preset's own impulse response (cabinet USER): the family's page with the KR58MK2 description. The chain editor
    creates it once and shows and hides it over the whole content area. */
class PelCustomCabinetParameterPanelKR58MK2 : public UserIRPage
{
public:
    PelCustomCabinetParameterPanelKR58MK2() : UserIRPage (cabinetModelKR58MK2()) {}
};
