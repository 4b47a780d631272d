#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR58 page of the preset's own impulse response (cabinet USER): the family's page with the KR58 description. The chain editor
    creates it once and shows and hides it over the whole content area. */
class PelCustomCabinetParameterPanelKR58 : public UserIRPage
{
public:
    PelCustomCabinetParameterPanelKR58() : UserIRPage (cabinetModelKR58()) {}
};
