#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR916 page that exports ticked collection slots as WAV files: the family's page with
    the KR916 description. The collection page opens it over itself. */
class PelCustomCabinetExportPanelKR916 : public CollectionExportPanel
{
public:
    explicit PelCustomCabinetExportPanelKR916 (CollectionPage& parent) : CollectionExportPanel (cabinetModelKR916(), parent) {}
};
