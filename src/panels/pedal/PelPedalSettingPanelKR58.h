#pragma once

#include "panels/pedal/KrPedalPage.h"
#include "protocol/PelMidiTransmissionKR58.h"

/** The KR58 footswitch and expression-pedal page (toolbar pedal button). */
class PelPedalSettingPanelKR58 : public KrPedalPage
{
public:
    PelPedalSettingPanelKR58() : KrPedalPage (false, *PelMidiTransmissionKR58::getInstance())
    {
        setName ("PelPedalSettingPanelKR58");
    }
};

/** The KR58 page's action menu and value panel: the shared overlays. */
using PelPedalPopupMenuKR58 = PedalActionMenu;
using PelPedalSetValuePanelKR58 = PedalValuePanel;
