#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR212 cabinet page of a built-in cabinet (level, low cut, high cut): the family's page with the KR212 description. The chain editor
    creates it once and shows and hides it over the whole content area. */
class PelCabinetParameterPanelKR212 : public CabinetParameterPanel
{
public:
    PelCabinetParameterPanelKR212() : CabinetParameterPanel (cabinetModelKR212()) {}
};
