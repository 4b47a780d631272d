#pragma once

#include "panels/cabinet/CabinetPages.h"

/** The KR580MK2 page that exports ticked collection slots as WAV files: the family's page with
    the KR580MK2 description. The collection page opens it over itself. */
class PelCustomCabinetExportPanelKR580MK2 : public CollectionExportPanel
{
public:
    explicit PelCustomCabinetExportPanelKR580MK2 (CollectionPage& parent) : CollectionExportPanel (cabinetModelKR580MK2(), parent) {}
};
