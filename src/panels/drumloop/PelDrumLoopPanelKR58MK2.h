#pragma once

#include "panels/drumloop/DrumLoopModels.h"
#include "panels/drumloop/DrumLoopPanel.h"

/** The KR58MK2 drum machine and looper page (toolbar "Drum & Loop"): the family's page with the
    KR58MK2 table. */
class PelDrumLoopPanelKR58MK2 : public DrumLoopPanel
{
public:
    PelDrumLoopPanelKR58MK2() : DrumLoopPanel (drumloop::kr58Mk2Model()) {}
};
