#pragma once

#include "panels/editor/KrSideList.h"

/** One row of the KR58 preset side list. */
class PelSidePanelCellKR58 : public KrSidePanelCell
{
public:
    PelSidePanelCellKR58();
};

/** The scrolled rows of the KR58 preset side list. */
class CellRootKR58 : public KrSideCellRoot
{
public:
    CellRootKR58 (int width, juce::Viewport* viewport);
};

/** The preset side list of a connected KR58; the main window places it at (0, 0). */
class PelSidePanelKR58 : public KrSidePanel
{
public:
    PelSidePanelKR58();

    /** The KR58 table. */
    static const KrSideListModel& getModelTable();
};
