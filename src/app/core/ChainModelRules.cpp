#include "app/core/ChainModelRules.h"

#include <algorithm>

namespace chainrules
{
namespace
{
constexpr uint8_t changeFlagBit = 0x20;
constexpr uint8_t moduleOffBit = 0x40;
constexpr uint8_t firstListEntry = 1;
constexpr int bypassValue = 0;
constexpr int kr916CabinetFirstAmpType = 27;

bool contains (const std::vector<int>& v, int x)
{
    return std::find (v.begin(), v.end(), x) != v.end();
}
} // namespace

std::vector<int> chainFromOrder (const uint8_t* order, int count, const std::vector<int>& blockModules)
{
    std::vector<int> row;
    for (int i = 0; order != nullptr && i < count; ++i)
    {
        const int module = order[i];
        if (contains (blockModules, module) && ! contains (row, module))
            row.push_back (module);
    }
    for (int module : blockModules)
        if (! contains (row, module))
            row.push_back (module);
    return row;
}

std::vector<uint8_t> orderOfRow (const std::vector<int>& row, const std::vector<int>& blockModules, int length)
{
    if (row.size() != blockModules.size() || (int) row.size() > length)
        return {};
    for (int module : blockModules)
        if (std::count (row.begin(), row.end(), module) != 1)
            return {};

    std::vector<uint8_t> order ((size_t) length, 0);
    std::transform (row.begin(), row.end(), order.begin(), [] (int m) { return (uint8_t) m; });
    return order;
}

std::vector<int> kr212Chain (bool patchLevelFirst)
{
    std::vector<int> row { 5, 1, 2, 3, 9, 4, 6, 7, 8 };
    if (patchLevelFirst)
        row.insert (row.begin(), patchLevelModule);
    else
        row.push_back (patchLevelModule);
    return row;
}

int positionOf (const std::vector<int>& row, int module)
{
    const auto it = std::find (row.begin(), row.end(), module);
    return it == row.end() ? -1 : (int) (it - row.begin());
}

int moduleAt (const std::vector<int>& row, int position)
{
    return position >= 0 && position < (int) row.size() ? row[(size_t) position] : -1;
}

bool kr916CabinetComesFirst (int ampType) noexcept
{
    return ampType == kr916CabinetFirstAmpType;
}

bool cabinetNeverFirst (int) noexcept
{
    return false;
}

uint8_t flagHoldHeadByte (bool newFlag, bool moduleOn) noexcept
{
    uint8_t v = firstListEntry;
    if (newFlag)
        v |= changeFlagBit;
    if (! moduleOn)
        v |= moduleOffBit;
    return v;
}

uint8_t flagChosenHeadByte (int value, int currentType, bool flagSet) noexcept
{
    auto v = (uint8_t) (value != bypassValue ? value : (currentType | moduleOffBit));
    if (flagSet)
        v |= changeFlagBit;
    return v;
}

uint8_t flagToggledHeadByte (int type, bool moduleOn, bool flagSet) noexcept
{
    auto v = (uint8_t) (moduleOn ? type + moduleOffBit : type);
    if (flagSet)
        v |= changeFlagBit;
    return v;
}
} // namespace chainrules
