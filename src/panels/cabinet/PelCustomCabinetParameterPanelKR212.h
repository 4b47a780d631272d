#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR212 page of the preset's own impulse response (cabinet USER): the family's page with the KR212 description. The chain editor
    creates it once and shows and hides it over the whole content area. */
class PelCustomCabinetParameterPanelKR212 : public UserIRPage
{
public:
    PelCustomCabinetParameterPanelKR212() : UserIRPage (cabinetModelKR212()) {}
};
