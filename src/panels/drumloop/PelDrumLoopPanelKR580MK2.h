#pragma once

#include "panels/drumloop/DrumLoopModels.h"
#include "panels/drumloop/DrumLoopPanel.h"

/** The KR580MK2 drum machine and looper page (toolbar "Drum & Loop"): the family's page with the
    KR580MK2 table. */
class PelDrumLoopPanelKR580MK2 : public DrumLoopPanel
{
public:
    PelDrumLoopPanelKR580MK2() : DrumLoopPanel (drumloop::kr580Mk2Model()) {}
};
