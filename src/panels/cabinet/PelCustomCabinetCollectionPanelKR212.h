#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR212 impulse-response collection page (cabinet COLLECTION): the family's page with the KR212 description. The chain editor
    creates it once and shows and hides it over the whole content area. */
class PelCustomCabinetCollectionPanelKR212 : public CollectionPage
{
public:
    PelCustomCabinetCollectionPanelKR212() : CollectionPage (cabinetModelKR212()) {}
};
