#pragma once

#include "panels/drumloop/DrumLoopModels.h"
#include "panels/drumloop/DrumLoopPanel.h"

/** The KR916 drum machine and looper page (toolbar "Drum & Loop"): the family's page with the
    KR916 table. */
class PelDrumLoopPanelKR916 : public DrumLoopPanel
{
public:
    PelDrumLoopPanelKR916() : DrumLoopPanel (drumloop::kr916Model()) {}
};
