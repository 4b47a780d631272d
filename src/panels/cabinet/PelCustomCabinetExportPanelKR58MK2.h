#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR58MK2 page that exports ticked collection slots as WAV files: the family's page with
    the KR58MK2 description. The collection page opens it over itself. */
class PelCustomCabinetExportPanelKR58MK2 : public CollectionExportPanel
{
public:
    explicit PelCustomCabinetExportPanelKR58MK2 (CollectionPage& parent) : CollectionExportPanel (cabinetModelKR58MK2(), parent) {}
};
