#pragma once

#include "panels/bootpicture/BootPicturePage.h"

/** The picture inside the KR58 crop editor. Message thread. */
class PelCustomBootUpPictureEditorImageRootKR58 : public BootPictureCropRoot
{
};

/** The KR58 crop editor. Message thread. */
class PelCustomBootUpPictureEditorPanelKR58 : public BootPictureCropEditor
{
public:
    PelCustomBootUpPictureEditorPanelKR58()
        : BootPictureCropEditor (bootpicture::kr58Profile(), std::make_unique<PelCustomBootUpPictureEditorImageRootKR58>())
    {
    }
};

/** The KR58 boot-up picture page (opened from the settings page). Message thread. */
class PelCustomBootUpPicturePanelKR58 : public BootPicturePage
{
public:
    PelCustomBootUpPicturePanelKR58() : BootPicturePage (bootpicture::kr58Profile()) {}
};
