#pragma once

#include "panels/image/ModelImportPage.h"

/** The KR58MK2 model import page (toolbar model-import button). Message thread. */
class PelImagePanelKR58MK2 : public ModelImportPage
{
public:
    PelImagePanelKR58MK2() : ModelImportPage (modelimport::kr58Mk2Profile()) {}
};
