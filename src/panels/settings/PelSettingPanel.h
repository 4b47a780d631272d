#pragma once

#include "panels/settings/SettingsPage.h"

/** The TVB-550 settings page (toolbar Settings button; also for any device the program does
    not know): the shared page with the TVB-550 rows. */
class PelSettingPanel : public Tvb550SettingsPage
{
public:
    PelSettingPanel() { setName ("PelSettingPanel"); }
};
