/*
 * Builds the constant table of KR916 values that the shared KrPopupMenu works from, with a second
 * amplifier column and its own cabinet settings. The lambda puts off fetching the device state
 * until it is called.
 */
#include "panels/editor/PelPopupMenuKR916.h"

#include "app/core/ChainModelRules.h"
#include "panels/editor/KrEditorState.h"
#include "protocol/UserDataKR916.h"

namespace
{
constexpr int itemLabels = 43;
constexpr int ampColumnWidth = 125;
constexpr int neuralNameLength = 16;
constexpr int ampBackgroundWidth = 259;
constexpr int cabinetRows = 39;
constexpr int cabinetPanelShift = 9;
constexpr int builtInAmpItems = 33;

KrPopupModel makeTable()
{
    KrPopupModel m { itemLabels, builtInAmpItems, [] () -> UserDataBase& { return *UserDataKR916::getInstance(); } };
    // The type base and the column length share builtInAmpItems so that they cannot drift apart;
    // 33 of the 43 labels leave 10 for neural models.
    m.neuralTypeBase = builtInAmpItems;
    m.ampColumnRows = builtInAmpItems;   // the built-in amplifiers left, the neural models right
    m.ampColumnWidth = ampColumnWidth;
    m.ampNameLength = neuralNameLength;
    m.ampBackgroundWidth = ampBackgroundWidth;
    m.cabinetRows = cabinetRows;
    m.cabinetPanelShift = cabinetPanelShift;
    m.menuWidthIsPanel = true;
    m.selectedModuleEntry = 77;
    m.volModule = chainrules::patchLevelModule;
    m.selectedValue = krstate::orderPositionOf;
    return m;
}

const KrPopupModel table = makeTable();
} // namespace

PelPopupMenuKR916::PelPopupMenuKR916() : KrPopupMenu (table) {}

const KrPopupModel& PelPopupMenuKR916::getModelTable()
{
    return table;
}
