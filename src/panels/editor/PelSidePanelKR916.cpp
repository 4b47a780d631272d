/*
 * Ties the shared preset side list to the KR916 through one table of device functions and two
 * factories. The factories run on demand and create this device's cell and row classes, which hand
 * the same table to their bases, so panel, rows and cells agree on the device.
 */
#include "panels/editor/PelSidePanelKR916.h"

#include "protocol/PelMidiTransmissionKR916.h"

namespace
{
const KrSideListModel table {
    &krFamilySideDevice<UserDataKR916, PelMidiTransmissionKR916>,
    [] () -> std::unique_ptr<KrSidePanelCell> { return std::make_unique<PelSidePanelCellKR916>(); },
    [] (int width, juce::Viewport* viewport) -> std::unique_ptr<KrSideCellRoot> {
        return std::make_unique<CellRootKR916> (width, viewport);
    },
    true, // USER and FACTORY tabs
};
} // namespace

PelSidePanelCellKR916::PelSidePanelCellKR916() : KrSidePanelCell (table) {}

CellRootKR916::CellRootKR916 (int width, juce::Viewport* viewport) : KrSideCellRoot (table, width, viewport) {}

PelSidePanelKR916::PelSidePanelKR916() : KrSidePanel (table)
{
    // The shell and its tests tell the panels apart by name.
    setName ("PelSidePanelKR916");
}

const KrSideListModel& PelSidePanelKR916::getModelTable()
{
    return table;
}
