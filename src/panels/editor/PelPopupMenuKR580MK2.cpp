/*
 * Builds the constant table of KR580MK2 values that the shared KrPopupMenu works from, with a
 * second amplifier column and its own cabinet settings. The state is reached through a lambda, so
 * building the table does not touch the singleton.
 */
#include "panels/editor/PelPopupMenuKR580MK2.h"

#include "app/core/ChainModelRules.h"
#include "panels/editor/KrEditorState.h"
#include "protocol/UserDataKR580MK2.h"

namespace
{
constexpr int itemLabels = 41;
constexpr int ampColumnWidth = 125;
constexpr int neuralNameLength = 16;
constexpr int ampBackgroundWidth = 259;
constexpr int cabinetRows = 39;
constexpr int cabinetPanelShift = 9;
constexpr int builtInAmpItems = 31;

KrPopupModel makeTable()
{
    KrPopupModel m { itemLabels, builtInAmpItems, [] () -> UserDataBase& { return *UserDataKR580MK2::getInstance(); } };
    // The type base and the column length both come from builtInAmpItems and must change together;
    // 31 of the 41 labels leave 10 for neural models.
    m.neuralTypeBase = builtInAmpItems;
    m.ampColumnRows = builtInAmpItems;   // the built-in amplifiers left, the neural models right
    m.ampColumnWidth = ampColumnWidth;
    m.ampNameLength = neuralNameLength;
    m.ampBackgroundWidth = ampBackgroundWidth;
    m.cabinetRows = cabinetRows;
    m.cabinetPanelShift = cabinetPanelShift;
    m.menuWidthIsPanel = false;         // the editor keeps lists inside with one item's width
    m.selectedModuleEntry = 78;
    m.volModule = chainrules::patchLevelModule;
    m.selectedValue = krstate::orderPositionOf;
    return m;
}

const KrPopupModel table = makeTable();
} // namespace

PelPopupMenuKR580MK2::PelPopupMenuKR580MK2() : KrPopupMenu (table) {}

const KrPopupModel& PelPopupMenuKR580MK2::getModelTable()
{
    return table;
}
