#pragma once

#include "panels/settings/SettingsPage.h"
#include "protocol/PelMidiTransmissionKR58.h"

/** The KR58 settings page (toolbar Settings button): the shared page with the KR58 rows. */
class PelSettingPanelKR58 : public KrSettingsPage
{
public:
    PelSettingPanelKR58() : KrSettingsPage (settingslayout::kr58Profile(), *PelMidiTransmissionKR58::getInstance()) { setName ("PelSettingPanelKR58"); }
};
