#pragma once

#include "panels/pedal/MicPedalPage.h"
#include "protocol/PelMidiTransmissionKR916.h"

/** The KR916 footswitch and expression-pedal page (toolbar pedal button). */
class PelPedalSettingPanelKR916 : public MicPedalPage
{
public:
    PelPedalSettingPanelKR916() : MicPedalPage (Model::kr916, *PelMidiTransmissionKR916::getInstance())
    {
        setName ("PelPedalSettingPanelKR916");
    }
};
