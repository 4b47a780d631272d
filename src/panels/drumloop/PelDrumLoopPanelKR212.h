#pragma once

#include "panels/drumloop/DrumLoopModels.h"
#include "panels/drumloop/DrumLoopPanel.h"

/** The KR212 drum machine and looper page (toolbar "Drum & Loop"): the family's page with the
    KR212 table. */
class PelDrumLoopPanelKR212 : public DrumLoopPanel
{
public:
    PelDrumLoopPanelKR212() : DrumLoopPanel (drumloop::kr212Model()) {}
};
