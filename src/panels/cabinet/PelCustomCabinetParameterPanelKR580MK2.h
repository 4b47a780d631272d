#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR580MK2 page of the preset's own impulse response (cabinet USER): the family's page with the KR580MK2 description. The chain editor
    creates it once and shows and hides it over the whole content area. */
class PelCustomCabinetParameterPanelKR580MK2 : public UserIRPage
{
public:
    PelCustomCabinetParameterPanelKR580MK2() : UserIRPage (cabinetModelKR580MK2()) {}
};
