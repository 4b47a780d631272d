#include "panels/editor/PelPopupMenuKR580MK2.h"

#include "app/core/ChainModelRules.h"
#include "panels/editor/KrEditorState.h"
#include "protocol/UserDataKR580MK2.h"

namespace
{
constexpr int itemLabels = 41;
constexpr int builtInAmpItems = 31;

KrPopupModel makeTable()
{
    KrPopupModel m { itemLabels, builtInAmpItems, [] () -> UserDataBase& { return *UserDataKR580MK2::getInstance(); } };
    m.neuralTypeBase = builtInAmpItems;
    m.ampColumnRows = builtInAmpItems;   // the built-in amplifiers left, the neural models right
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
