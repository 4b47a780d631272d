#pragma once

#include "panels/pedal/MicPedalPage.h"
#include "protocol/PelMidiTransmissionKR580MK2.h"

/** The KR580MK2 footswitch and expression-pedal page (toolbar pedal button). */
class PelPedalSettingPanelKR580MK2 : public MicPedalPage
{
public:
    PelPedalSettingPanelKR580MK2() : MicPedalPage (Model::kr580mk2, *PelMidiTransmissionKR580MK2::getInstance())
    {
        setName ("PelPedalSettingPanelKR580MK2");
    }
};
