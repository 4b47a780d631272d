#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR58MK2 cabinet page of a built-in cabinet (level, low cut, high cut): the family's page with the KR58MK2 description. The chain editor
    creates it once and shows and hides it over the whole content area. */
class PelCabinetParameterPanelKR58MK2 : public CabinetParameterPanel
{
public:
    PelCabinetParameterPanelKR58MK2() : CabinetParameterPanel (cabinetModelKR58MK2()) {}
};
