#pragma once

#include "panels/editor/KrSideList.h"

/** One row of the KR580MK2 preset side list. */
class PelSidePanelCellKR580MK2 : public KrSidePanelCell
{
public:
    PelSidePanelCellKR580MK2();
};

/** The scrolled rows of the KR580MK2 preset side list. */
class CellRootKR580MK2 : public KrSideCellRoot
{
public:
    CellRootKR580MK2 (int width, juce::Viewport* viewport);
};

/** The preset side list of a connected KR580MK2; the main window places it at (0, 0). */
class PelSidePanelKR580MK2 : public KrSidePanel
{
public:
    PelSidePanelKR580MK2();

    /** The KR580MK2 table. */
    static const KrSideListModel& getModelTable();
};
