#pragma once

#include "panels/image/ModelImportPage.h"

/** The KR58 model import page (toolbar model-import button). Message thread. */
class PelImagePanelKR58 : public ModelImportPage
{
public:
    PelImagePanelKR58() : ModelImportPage (modelimport::kr58Profile()) {}
};
