#pragma once

#include "panels/settings/SettingsPage.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"

/** The KR58MK2 settings page (toolbar Settings button): the shared page with the KR58MK2 rows. */
class PelSettingPanelKR58MK2 : public KrSettingsPage
{
public:
    PelSettingPanelKR58MK2() : KrSettingsPage (settingslayout::kr58Mk2Profile(), *PelMidiTransmissionKR58MK2::getInstance()) { setName ("PelSettingPanelKR58MK2"); }
};
