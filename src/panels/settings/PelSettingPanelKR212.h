#pragma once

#include "panels/settings/SettingsPage.h"
#include "protocol/PelMidiTransmissionKR212.h"

/** The KR212 settings page (toolbar Settings button): the shared page with the KR212 rows. */
class PelSettingPanelKR212 : public MicSettingsPage
{
public:
    PelSettingPanelKR212() : MicSettingsPage (settingslayout::kr212Profile(), *PelMidiTransmissionKR212::getInstance()) { setName ("PelSettingPanelKR212"); }
};
