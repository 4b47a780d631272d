/*
 * Holds the chain rules that differ by model: block orders, cabinet placement and head bytes with
 * a change flag, then the slot layouts of the TVB chain. chainFromOrder turns stored bytes into a
 * row and orderOfRow turns a row back into bytes, both measured against the model's list of
 * blocks. In tvbchain a layout number from 1 to 4 says on which side of the amplifier MOD and DLY
 * stand, and the layout functions must agree on that numbering.
 */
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
        // Bytes that name no block of this model, and repeats, are passed over. With blocks {1, 2,
        // 9}, the order {9, 1, 9} gives 9, 1 and the loop below adds 2.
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
    // Equal sizes plus exactly one of each block rule out foreign modules and repeats. An empty
    // result means the row cannot be stored.
    if (row.size() != blockModules.size() || (int) row.size() > length)
        return {};
    for (int module : blockModules)
        if (std::count (row.begin(), row.end(), module) != 1)
            return {};

    // Places past the row stay 0. chainFromOrder passes over this padding, because 0 is either no
    // block of the model or already in the row.
    std::vector<uint8_t> order ((size_t) length, 0);
    std::transform (row.begin(), row.end(), order.begin(), [] (int m) { return (uint8_t) m; });
    return order;
}

std::vector<int> kr212Chain (bool patchLevelFirst)
{
    // The nine other blocks are fixed; only the patch level moves, to the front or the end.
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

// Has the same signature as kr916CabinetComesFirst, so either can serve as a model's rule.
bool cabinetNeverFirst (int) noexcept
{
    return false;
}

uint8_t flagHoldHeadByte (bool newFlag, bool moduleOn) noexcept
{
    // Holding with the new flag set on a module that is off sends 1 | 0x20 | 0x40 = 0x61.
    uint8_t v = firstListEntry;
    if (newFlag)
        v |= changeFlagBit;
    if (! moduleOn)
        v |= moduleOffBit;
    return v;
}

uint8_t flagChosenHeadByte (int value, int currentType, bool flagSet) noexcept
{
    // The flag is or-ed in afterwards in both cases, so a bypass keeps it: type 5 with the flag
    // set sends 0x65, and choosing 5 sends 0x25.
    auto v = (uint8_t) (value != bypassValue ? value : (currentType | moduleOffBit));
    if (flagSet)
        v |= changeFlagBit;
    return v;
}

uint8_t flagToggledHeadByte (int type, bool moduleOn, bool flagSet) noexcept
{
    // type must come without the off bit, since the bit is added and would otherwise carry into
    // 0x80.
    auto v = (uint8_t) (moduleOn ? type + moduleOffBit : type);
    if (flagSet)
        v |= changeFlagBit;
    return v;
}
} // namespace chainrules

namespace tvbchain
{
namespace
{
constexpr int modFlagBase = 40;
constexpr int dlyFlagBase = 46;
constexpr int typeNibble = 0x0F;
constexpr int microphoneModule = 10;
} // namespace

std::array<Slot, slotCount> slotsOf (int layout)
{
    // The first three and last two slots are the same in each layout. A number outside 2 to 4 gets
    // layout 1, with both MOD and DLY behind the amplifier.
    switch (layout)
    {
        case 2: return { wah, cmp, efx, mod, amp, eq, nr, dly, rvb, pl };
        case 3: return { wah, cmp, efx, dly, amp, eq, nr, mod, rvb, pl };
        case 4: return { wah, cmp, efx, mod, dly, amp, eq, nr, rvb, pl };
        default: return { wah, cmp, efx, amp, eq, nr, mod, dly, rvb, pl };
    }
}

int layoutOfPositions (bool modBeforeAmp, bool dlyBeforeAmp) noexcept
{
    if (modBeforeAmp)
        return dlyBeforeAmp ? 4 : 2;
    return dlyBeforeAmp ? 3 : 1;
}

int layoutOfFlags (int modFlag, int dlyFlag, int current) noexcept
{
    // A flag of 1 means behind the amplifier and 0 in front. Any other flag value leaves the
    // current layout.
    if (modFlag == 1 && dlyFlag == 1)
        return 1;
    if (modFlag == 0 && dlyFlag == 1)
        return 2;
    if (modFlag == 1 && dlyFlag == 0)
        return 3;
    if (modFlag == 0 && dlyFlag == 0)
        return 4;
    return current;
}

bool flagsOfLayout (int layout, int& modFlag, int& dlyFlag) noexcept
{
    // On failure the two flags are left untouched. Otherwise this is the inverse of layoutOfFlags:
    // layout 3 gives 1 and 0.
    if (layout < 1 || layout > 4)
        return false;
    modFlag = layout == 1 || layout == 3 ? 1 : 0;
    dlyFlag = layout == 1 || layout == 2 ? 1 : 0;
    return true;
}

int positionFlagParameter (int typeByte, bool delay) noexcept
{
    // Only the low four bits of the type byte count: 0x43 gives 43 for MOD and 49 for DLY.
    return (typeByte & typeNibble) + (delay ? dlyFlagBase : modFlagBase);
}

std::vector<int> slotPositions (const std::vector<int>& widths, int left, int right)
{
    const int n = (int) widths.size();
    std::vector<int> xs ((size_t) n, left);
    if (n < 2)
        return xs;

    int sum = 0;
    for (int w : widths)
        sum += w;
    // Widths {50, 50, 50} between 10 and 310 give (310 - 150 - 10) / 2 = 75 and places 10, 135 and
    // 260. The last block is set from the right edge, so its gap takes the division's remainder.
    const int gap = (right - sum - left) / (n - 1);

    int before = 0;
    for (int k = 0; k < n - 1; ++k)
    {
        xs[(size_t) k] = left + before + k * gap;
        before += widths[(size_t) k];
    }
    xs[(size_t) (n - 1)] = right - widths.back();
    return xs;
}

int listChoiceValue (int module, int n) noexcept
{
    // The microphone's values start at 1, so its list entry 0 is sent as 1.
    return module == microphoneModule ? n + 1 : n;
}
} // namespace tvbchain
