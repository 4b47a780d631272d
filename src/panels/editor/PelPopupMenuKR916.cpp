#include "panels/editor/PelPopupMenuKR916.h"

#include "app/core/ChainModelRules.h"
#include "panels/editor/KrEditorState.h"
#include "protocol/UserDataKR916.h"

namespace
{
constexpr int itemLabels = 43;
constexpr int builtInAmpItems = 33;

KrPopupModel makeTable()
{
    KrPopupModel m { itemLabels, builtInAmpItems, [] () -> UserDataBase& { return *UserDataKR916::getInstance(); } };
    m.neuralTypeBase = builtInAmpItems;
    m.ampColumnRows = builtInAmpItems;   // the built-in amplifiers left, the neural models right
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
