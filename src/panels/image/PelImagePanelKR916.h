#pragma once

#include "panels/image/ModelImportPage.h"

/** The KR916 model import page (toolbar model-import button). Message thread. */
class PelImagePanelKR916 : public ModelImportPage
{
public:
    PelImagePanelKR916() : ModelImportPage (modelimport::kr916Profile()) {}
};
