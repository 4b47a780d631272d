#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR580MK2 impulse-response collection page (cabinet COLLECTION): the family's page with the KR580MK2 description. The chain editor
    creates it once and shows and hides it over the whole content area. */
class PelCustomCabinetCollectionPanelKR580MK2 : public CollectionPage
{
public:
    PelCustomCabinetCollectionPanelKR580MK2() : CollectionPage (cabinetModelKR580MK2()) {}
};
