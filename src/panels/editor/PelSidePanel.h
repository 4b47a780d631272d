#pragma once

#include "panels/editor/KrSideList.h"

/** One row of the TVB-550 preset side list. */
class PelSidePanelCell : public KrSidePanelCell
{
public:
    PelSidePanelCell();
};

/** The scrolled rows of the TVB-550 preset side list. */
class CellRoot : public KrSideCellRoot
{
public:
    CellRoot (int width, juce::Viewport* viewport);
};

/** The preset side list of a connected TVB-550 (USER and FACTORY tabs of 36 presets); the
    main window places it at (0, 0). */
class PelSidePanel : public KrSidePanel
{
public:
    PelSidePanel();

    /** The TVB-550 table. */
    static const KrSideListModel& getModelTable();
};
