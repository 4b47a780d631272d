#pragma once

#include "panels/settings/SettingsPage.h"
#include "protocol/PelMidiTransmissionKR916.h"

/** The KR916 settings page (toolbar Settings button): the shared page with the KR916 rows. */
class PelSettingPanelKR916 : public MicSettingsPage
{
public:
    PelSettingPanelKR916() : MicSettingsPage (settingslayout::kr916Profile(), *PelMidiTransmissionKR916::getInstance()) { setName ("PelSettingPanelKR916"); }
};
