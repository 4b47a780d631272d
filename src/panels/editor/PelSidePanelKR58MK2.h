#pragma once

#include "panels/editor/KrSideList.h"

/** One row of the KR58MK2 preset side list. */
class PelSidePanelCellKR58MK2 : public KrSidePanelCell
{
public:
    PelSidePanelCellKR58MK2();
};

/** The scrolled rows of the KR58MK2 preset side list. */
class CellRootKR58MK2 : public KrSideCellRoot
{
public:
    CellRootKR58MK2 (int width, juce::Viewport* viewport);
};

/** The preset side list of a connected KR58MK2; the main window places it at (0, 0). */
class PelSidePanelKR58MK2 : public KrSidePanel
{
public:
    PelSidePanelKR58MK2();

    /** The KR58MK2 table. */
    static const KrSideListModel& getModelTable();
};
