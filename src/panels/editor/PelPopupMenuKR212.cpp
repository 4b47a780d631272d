/*
 * Gives the shared KrPopupMenu its KR212 values through one constant table. The table holds a
 * lambda for the device state, so building it does not touch the state singleton.
 */
#include "panels/editor/PelPopupMenuKR212.h"

#include "app/core/ChainModelRules.h"
#include "protocol/UserDataKR212.h"

namespace
{
constexpr int itemLabels = 39;
constexpr int builtInAmpItems = 26;

/** The KR212 knows a block by its place in the fixed row. */
int selectedValue (UserDataBase& state, int module)
{
    // Any non-zero layout value gives true, so just two block orders exist here. The cast is
    // unchecked: state must be a UserDataKR212.
    const bool first = static_cast<UserDataKR212&> (state).getCurrentPresetChainLayout() != 0;
    return chainrules::positionOf (chainrules::kr212Chain (first), module);
}

KrPopupModel makeTable()
{
    KrPopupModel m { itemLabels, builtInAmpItems, [] () -> UserDataBase& { return *UserDataKR212::getInstance(); } };
    m.neuralSlots = 0;
    m.menuWidthIsPanel = true;
    m.volModule = chainrules::patchLevelModule;
    m.selectedValue = selectedValue;
    return m;
}

const KrPopupModel table = makeTable();
} // namespace

PelPopupMenuKR212::PelPopupMenuKR212() : KrPopupMenu (table) {}

const KrPopupModel& PelPopupMenuKR212::getModelTable()
{
    return table;
}
