#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR212 page that exports ticked collection slots as WAV files: the family's page with
    the KR212 description. The collection page opens it over itself. */
class PelCustomCabinetExportPanelKR212 : public CollectionExportPanel
{
public:
    explicit PelCustomCabinetExportPanelKR212 (CollectionPage& parent) : CollectionExportPanel (cabinetModelKR212(), parent) {}
};
