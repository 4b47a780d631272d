#pragma once

#include "panels/pedal/MicPedalPage.h"
#include "protocol/PelMidiTransmissionKR212.h"

/** The KR212 footswitch and expression-pedal page (toolbar pedal button). */
class PelPedalSettingPanelKR212 : public MicPedalPage
{
public:
    PelPedalSettingPanelKR212() : MicPedalPage (Model::kr212, *PelMidiTransmissionKR212::getInstance())
    {
        setName ("PelPedalSettingPanelKR212");
    }
};
