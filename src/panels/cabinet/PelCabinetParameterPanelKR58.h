#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR58 cabinet page of a built-in cabinet (level, low cut, high cut): the family's page with the KR58 description. The chain editor
    creates it once and shows and hides it over the whole content area. */
class PelCabinetParameterPanelKR58 : public CabinetParameterPanel
{
public:
    PelCabinetParameterPanelKR58() : CabinetParameterPanel (cabinetModelKR58()) {}
};
