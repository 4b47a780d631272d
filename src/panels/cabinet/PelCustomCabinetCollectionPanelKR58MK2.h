#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR58MK2 impulse-response collection page (cabinet COLLECTION): the family's page with the KR58MK2 description. The chain editor
    creates it once and shows and hides it over the whole content area. */
class PelCustomCabinetCollectionPanelKR58MK2 : public CollectionPage
{
public:
    PelCustomCabinetCollectionPanelKR58MK2() : CollectionPage (cabinetModelKR58MK2()) {}
};
