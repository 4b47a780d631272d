#pragma once

#include "panels/settings/SettingsPage.h"
#include "protocol/PelMidiTransmissionKR580MK2.h"

/** The KR580MK2 settings page (toolbar Settings button): the shared page with the KR580MK2 rows. */
class PelSettingPanelKR580MK2 : public MicSettingsPage
{
public:
    PelSettingPanelKR580MK2() : MicSettingsPage (settingslayout::kr580Mk2Profile(), *PelMidiTransmissionKR580MK2::getInstance()) { setName ("PelSettingPanelKR580MK2"); }
};
