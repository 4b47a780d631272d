#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR916 cabinet page of a built-in cabinet (level, low cut, high cut): the family's page with the KR916 description. The chain editor
    creates it once and shows and hides it over the whole content area. */
class PelCabinetParameterPanelKR916 : public CabinetParameterPanel
{
public:
    PelCabinetParameterPanelKR916() : CabinetParameterPanel (cabinetModelKR916()) {}
};
