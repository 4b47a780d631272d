#pragma once

#include "panels/image/ModelImportPage.h"

/** The KR580MK2 model import page (toolbar model-import button). Message thread. */
class PelImagePanelKR580MK2 : public ModelImportPage
{
public:
    PelImagePanelKR580MK2() : ModelImportPage (modelimport::kr580Mk2Profile()) {}
};
