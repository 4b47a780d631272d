/*
 * Gives the shared KrPopupMenu its KR58MK2 values: two item counts and a lambda that fetches the
 * device state when it is called.
 */
#include "panels/editor/PelPopupMenuKR58MK2.h"

#include "protocol/UserDataKR58MK2.h"

namespace
{
constexpr int itemLabels = 55;
constexpr int builtInAmpItems = 45;

const KrPopupModel table { itemLabels, builtInAmpItems, [] () -> UserDataBase& { return *UserDataKR58MK2::getInstance(); } };
} // namespace

PelPopupMenuKR58MK2::PelPopupMenuKR58MK2() : KrPopupMenu (table) {}

const KrPopupModel& PelPopupMenuKR58MK2::getModelTable()
{
    return table;
}
