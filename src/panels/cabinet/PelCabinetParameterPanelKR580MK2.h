#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR580MK2 cabinet page of a built-in cabinet (level, low cut, high cut): the family's page with the KR580MK2 description. The chain editor
    creates it once and shows and hides it over the whole content area. */
class PelCabinetParameterPanelKR580MK2 : public CabinetParameterPanel
{
public:
    PelCabinetParameterPanelKR580MK2() : CabinetParameterPanel (cabinetModelKR580MK2()) {}
};
