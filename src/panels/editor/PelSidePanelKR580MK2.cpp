/*
 * Ties the shared preset side list to the KR580MK2 through one table of device functions and two
 * factories. The factories run on demand and create this device's cell and row classes, which hand
 * the same table to their bases, so panel, rows and cells agree on the device.
 */
#include "panels/editor/PelSidePanelKR580MK2.h"

#include "protocol/PelMidiTransmissionKR580MK2.h"

namespace
{
const KrSideListModel table {
    &krFamilySideDevice<UserDataKR580MK2, PelMidiTransmissionKR580MK2>,
    [] () -> std::unique_ptr<KrSidePanelCell> { return std::make_unique<PelSidePanelCellKR580MK2>(); },
    [] (int width, juce::Viewport* viewport) -> std::unique_ptr<KrSideCellRoot> {
        return std::make_unique<CellRootKR580MK2> (width, viewport);
    },
    true, // USER and FACTORY tabs
};
} // namespace

PelSidePanelCellKR580MK2::PelSidePanelCellKR580MK2() : KrSidePanelCell (table) {}

CellRootKR580MK2::CellRootKR580MK2 (int width, juce::Viewport* viewport) : KrSideCellRoot (table, width, viewport) {}

PelSidePanelKR580MK2::PelSidePanelKR580MK2() : KrSidePanel (table)
{
    // The shell and its tests tell the panels apart by name.
    setName ("PelSidePanelKR580MK2");
}

const KrSideListModel& PelSidePanelKR580MK2::getModelTable()
{
    return table;
}
