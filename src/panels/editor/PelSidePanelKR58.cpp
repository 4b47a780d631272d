/*
 * Ties the shared preset side list to the KR58 through one table. Its factories create this
 * device's cell and row classes, and these hand the same table to their base classes. The last
 * field, set for tabs on some other devices, keeps its default.
 */
#include "panels/editor/PelSidePanelKR58.h"

#include "protocol/PelMidiTransmissionKR58.h"

namespace
{
const KrSideListModel table {
    &krFamilySideDevice<UserDataKR58, PelMidiTransmissionKR58>,
    [] () -> std::unique_ptr<KrSidePanelCell> { return std::make_unique<PelSidePanelCellKR58>(); },
    [] (int width, juce::Viewport* viewport) -> std::unique_ptr<KrSideCellRoot> {
        return std::make_unique<CellRootKR58> (width, viewport);
    },
};
} // namespace

PelSidePanelCellKR58::PelSidePanelCellKR58() : KrSidePanelCell (table) {}

CellRootKR58::CellRootKR58 (int width, juce::Viewport* viewport) : KrSideCellRoot (table, width, viewport) {}

PelSidePanelKR58::PelSidePanelKR58() : KrSidePanel (table)
{
    // The shell and its tests tell the panels apart by name.
    setName ("PelSidePanelKR58");
}

const KrSideListModel& PelSidePanelKR58::getModelTable()
{
    return table;
}
