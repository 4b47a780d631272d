#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR58 impulse-response collection page (cabinet COLLECTION): the family's page with the KR58 description. The chain editor
    creates it once and shows and hides it over the whole content area. */
class PelCustomCabinetCollectionPanelKR58 : public CollectionPage
{
public:
    PelCustomCabinetCollectionPanelKR58() : CollectionPage (cabinetModelKR58()) {}
};
