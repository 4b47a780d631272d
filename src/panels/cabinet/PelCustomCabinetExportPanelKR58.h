#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR58 page that exports ticked collection slots as WAV files: the family's page with
    the KR58 description. The collection page opens it over itself. */
class PelCustomCabinetExportPanelKR58 : public CollectionExportPanel
{
public:
    explicit PelCustomCabinetExportPanelKR58 (CollectionPage& parent) : CollectionExportPanel (cabinetModelKR58(), parent) {}
};
