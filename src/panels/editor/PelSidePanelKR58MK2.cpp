/*
 * Ties the shared preset side list to the KR58MK2 through one table. Its factories create this
 * device's cell and row classes, and these hand the same table to their base classes. The last
 * field, set for tabs on some other devices, keeps its default here.
 */
#include "panels/editor/PelSidePanelKR58MK2.h"

#include "protocol/PelMidiTransmissionKR58MK2.h"

namespace
{
const KrSideListModel table {
    &krFamilySideDevice<UserDataKR58MK2, PelMidiTransmissionKR58MK2>,
    [] () -> std::unique_ptr<KrSidePanelCell> { return std::make_unique<PelSidePanelCellKR58MK2>(); },
    [] (int width, juce::Viewport* viewport) -> std::unique_ptr<KrSideCellRoot> {
        return std::make_unique<CellRootKR58MK2> (width, viewport);
    },
};
} // namespace

PelSidePanelCellKR58MK2::PelSidePanelCellKR58MK2() : KrSidePanelCell (table) {}

CellRootKR58MK2::CellRootKR58MK2 (int width, juce::Viewport* viewport) : KrSideCellRoot (table, width, viewport) {}

PelSidePanelKR58MK2::PelSidePanelKR58MK2() : KrSidePanel (table)
{
    // The shell and its tests tell the panels apart by name.
    setName ("PelSidePanelKR58MK2");
}

const KrSideListModel& PelSidePanelKR58MK2::getModelTable()
{
    return table;
}
