#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR916 impulse-response collection page (cabinet COLLECTION): the family's page with the KR916 description. The chain editor
    creates it once and shows and hides it over the whole content area. */
class PelCustomCabinetCollectionPanelKR916 : public CollectionPage
{
public:
    PelCustomCabinetCollectionPanelKR916() : CollectionPage (cabinetModelKR916()) {}
};
