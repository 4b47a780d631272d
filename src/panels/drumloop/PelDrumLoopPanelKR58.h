#pragma once

#include "panels/drumloop/DrumLoopModels.h"
#include "panels/drumloop/DrumLoopPanel.h"

/** The KR58 drum machine and looper page (toolbar "Drum & Loop"): the family's page with the
    KR58 table. */
class PelDrumLoopPanelKR58 : public DrumLoopPanel
{
public:
    PelDrumLoopPanelKR58() : DrumLoopPanel (drumloop::kr58Model()) {}
};
