/*
 * Ties the shared preset side list to the KR212 through one table of device functions and two
 * factories. The factories create this device's cell and row classes, whose constructors pass the
 * same table back to their bases, so the panel, its rows and its cells work from one set of
 * values.
 */
#include "panels/editor/PelSidePanelKR212.h"

#include "protocol/PelMidiTransmissionKR212.h"

namespace
{
const KrSideListModel table {
    &krFamilySideDevice<UserDataKR212, PelMidiTransmissionKR212>,
    [] () -> std::unique_ptr<KrSidePanelCell> { return std::make_unique<PelSidePanelCellKR212>(); },
    [] (int width, juce::Viewport* viewport) -> std::unique_ptr<KrSideCellRoot> {
        return std::make_unique<CellRootKR212> (width, viewport);
    },
    true, // USER and FACTORY tabs
};
} // namespace

PelSidePanelCellKR212::PelSidePanelCellKR212() : KrSidePanelCell (table) {}

CellRootKR212::CellRootKR212 (int width, juce::Viewport* viewport) : KrSideCellRoot (table, width, viewport) {}

PelSidePanelKR212::PelSidePanelKR212() : KrSidePanel (table)
{
    // The shell and its tests tell the panels apart by name.
    setName ("PelSidePanelKR212");
}

const KrSideListModel& PelSidePanelKR212::getModelTable()
{
    return table;
}
