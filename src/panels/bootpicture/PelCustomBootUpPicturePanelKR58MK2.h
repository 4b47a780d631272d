#pragma once

#include "panels/bootpicture/BootPicturePage.h"

/** The picture inside the KR58MK2 crop editor. Message thread. */
class PelCustomBootUpPictureEditorImageRootKR58MK2 : public BootPictureCropRoot
{
};

/** The KR58MK2 crop editor. Message thread. */
class PelCustomBootUpPictureEditorPanelKR58MK2 : public BootPictureCropEditor
{
public:
    PelCustomBootUpPictureEditorPanelKR58MK2()
        : BootPictureCropEditor (bootpicture::kr58Mk2Profile(), std::make_unique<PelCustomBootUpPictureEditorImageRootKR58MK2>())
    {
    }
};

/** The KR58MK2 boot-up picture page (opened from the settings page). Message thread. */
class PelCustomBootUpPicturePanelKR58MK2 : public BootPicturePage
{
public:
    PelCustomBootUpPicturePanelKR58MK2() : BootPicturePage (bootpicture::kr58Mk2Profile()) {}
};
