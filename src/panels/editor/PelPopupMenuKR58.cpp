/*
 * Gives the shared KrPopupMenu its KR58 values: two item counts and a lambda that fetches the
 * device state on demand.
 */
#include "panels/editor/PelPopupMenuKR58.h"

#include "protocol/UserDataKR58.h"

namespace
{
constexpr int itemLabels = 49;
constexpr int builtInAmpItems = 39;

const KrPopupModel table { itemLabels, builtInAmpItems, [] () -> UserDataBase& { return *UserDataKR58::getInstance(); } };
} // namespace

PelPopupMenuKR58::PelPopupMenuKR58() : KrPopupMenu (table) {}

const KrPopupModel& PelPopupMenuKR58::getModelTable()
{
    return table;
}
