#pragma once

#include "panels/editor/KrSideList.h"

/** One row of the KR212 preset side list. */
class PelSidePanelCellKR212 : public KrSidePanelCell
{
public:
    PelSidePanelCellKR212();
};

/** The scrolled rows of the KR212 preset side list. */
class CellRootKR212 : public KrSideCellRoot
{
public:
    CellRootKR212 (int width, juce::Viewport* viewport);
};

/** The preset side list of a connected KR212; the main window places it at (0, 0). */
class PelSidePanelKR212 : public KrSidePanel
{
public:
    PelSidePanelKR212();

    /** The KR212 table. */
    static const KrSideListModel& getModelTable();
};
