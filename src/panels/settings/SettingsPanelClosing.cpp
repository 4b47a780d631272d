/*
 * Has the existing filter window delete its settings page; never creates the common object.
 */
#include "panels/settings/SettingsPanelClosing.h"

#include "app/CommonCode.h"
#include "app/StandaloneFilterWindow.h"

void closeTopWindowSettingsPanel()
{
    if (auto* common = CommonCode::getInstanceWithoutCreating())
        if (auto* window = common->getFilterWindow())
            window->deleteSettingsPanel();
}
