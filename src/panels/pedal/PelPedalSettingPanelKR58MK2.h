#pragma once

#include "panels/pedal/KrPedalPage.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"

/** The KR58MK2 footswitch and expression-pedal page (toolbar pedal button). */
class PelPedalSettingPanelKR58MK2 : public KrPedalPage
{
public:
    PelPedalSettingPanelKR58MK2() : KrPedalPage (true, *PelMidiTransmissionKR58MK2::getInstance())
    {
        setName ("PelPedalSettingPanelKR58MK2");
    }
};

/** The KR58MK2 page's action menu and value panel: the shared overlays. */
using PelPedalPopupMenuKR58MK2 = PedalActionMenu;
using PelPedalSetValuePanelKR58MK2 = PedalValuePanel;
