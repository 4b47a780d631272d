#pragma once

#include "panels/editor/KrSideList.h"

/** One row of the KR916 preset side list. */
class PelSidePanelCellKR916 : public KrSidePanelCell
{
public:
    PelSidePanelCellKR916();
};

/** The scrolled rows of the KR916 preset side list. */
class CellRootKR916 : public KrSideCellRoot
{
public:
    CellRootKR916 (int width, juce::Viewport* viewport);
};

/** The preset side list of a connected KR916; the main window places it at (0, 0). */
class PelSidePanelKR916 : public KrSidePanel
{
public:
    PelSidePanelKR916();

    /** The KR916 table. */
    static const KrSideListModel& getModelTable();
};
