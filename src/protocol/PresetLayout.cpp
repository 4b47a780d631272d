/*
 * Answers lookups on the bytes of a preset part from fixed tables: the default part, the tag that
 * belongs to a parameter and the frequency behind a cut index. A tag lookup first checks module
 * and type against the row counts, then treats IR by rule and searches one list for the rest.
 * Stripping clears tags from a part in place by looking only at bit 7, without consulting that
 * list. The tables do not change once built, so calls may come in any order.
 */
#include "protocol/PresetLayout.h"

#include <cmath>

namespace presetlayout
{
namespace
{
/** One tagged parameter: module, effect type, parameter index from 0, tag nibble. */
struct TagEntry
{
    uint8_t module;
    uint8_t type;
    uint8_t parameter;
    // Held in the low half here, while a stored byte carries it in the high half: tag 0xD with
    // value 6 is stored as 0xD6. Entries are 0x8 or more, so a tagged byte reaches taggedThreshold
    // and 0 is free to mean untagged.
    uint8_t tag;
};

/** Rows per module in the device's parameter table; types at or beyond them carry no tags. */
constexpr std::array<uint8_t, MODULE_COUNT> effectTypeRows { 6, 23, 36, 46, 5, 2, 36, 9, 14, 26, 2, 2 };

/** Parameters (index from 0) whose default carries a tag; everything else is plain. */
constexpr TagEntry tagTable[] = {
    // WAH
    { MODULE_WAH, 4, 1, 0xE },
    { MODULE_WAH, 5, 0, 0x8 },
    // CMP
    { MODULE_CMP, 15, 0, 0x8 },
    // EFX
    { MODULE_EFX, 12, 0, 0x8 },
    { MODULE_EFX, 15, 0, 0xF },
    { MODULE_EFX, 21, 3, 0xD },
    { MODULE_EFX, 23, 3, 0xD },
    { MODULE_EFX, 34, 3, 0xD },
    { MODULE_EFX, 22, 2, 0xD },
    { MODULE_EFX, 24, 2, 0xD },
    { MODULE_EFX, 28, 2, 0xD },
    { MODULE_EFX, 31, 2, 0xD },
    { MODULE_EFX, 32, 2, 0xD },
    { MODULE_EFX, 26, 4, 0xD },
    { MODULE_EFX, 27, 1, 0xD },
    { MODULE_EFX, 29, 2, 0x9 },
    { MODULE_EFX, 29, 4, 0xD },
    { MODULE_EFX, 30, 3, 0x8 },
    { MODULE_EFX, 30, 4, 0xD },
    { MODULE_EFX, 33, 0, 0xC },
    { MODULE_EFX, 33, 1, 0x8 },
    { MODULE_EFX, 33, 2, 0xB },
    // MOD
    { MODULE_MOD, 1, 3, 0xD },
    { MODULE_MOD, 3, 3, 0xD },
    { MODULE_MOD, 14, 3, 0xD },
    { MODULE_MOD, 2, 2, 0xD },
    { MODULE_MOD, 4, 2, 0xD },
    { MODULE_MOD, 8, 2, 0xD },
    { MODULE_MOD, 11, 2, 0xD },
    { MODULE_MOD, 12, 2, 0xD },
    { MODULE_MOD, 6, 4, 0xD },
    { MODULE_MOD, 7, 1, 0xD },
    { MODULE_MOD, 9, 2, 0x9 },
    { MODULE_MOD, 9, 4, 0xD },
    { MODULE_MOD, 10, 3, 0x8 },
    { MODULE_MOD, 10, 4, 0xD },
    { MODULE_MOD, 13, 0, 0xC },
    { MODULE_MOD, 13, 1, 0x8 },
    { MODULE_MOD, 13, 2, 0xB },
    { MODULE_MOD, 27, 0, 0x8 },
    { MODULE_MOD, 30, 0, 0xF },
    // DLY
    { MODULE_DLY, 1, 3, 0xD },
    { MODULE_DLY, 2, 3, 0xD },
    { MODULE_DLY, 4, 3, 0xD },
    { MODULE_DLY, 5, 3, 0xD },
    { MODULE_DLY, 6, 3, 0xD },
    { MODULE_DLY, 8, 3, 0xD },
    { MODULE_DLY, 3, 4, 0xD },
    { MODULE_DLY, 7, 2, 0xD },
    { MODULE_DLY, 7, 5, 0xD },
    // RVB
    { MODULE_RVB, 7, 3, 0xD },
    { MODULE_RVB, 8, 3, 0xD },
    { MODULE_RVB, 10, 3, 0xD },
    { MODULE_RVB, 11, 3, 0xD },
    { MODULE_RVB, 12, 3, 0xD },
    { MODULE_RVB, 13, 3, 0xD },
    // AMP
    { MODULE_AMP, 0, 5, 0x8 },
    { MODULE_AMP, 1, 5, 0x8 },
    { MODULE_AMP, 5, 5, 0x8 },
    { MODULE_AMP, 21, 5, 0x8 },
    { MODULE_AMP, 31, 2, 0x9 },
    { MODULE_AMP, 31, 5, 0x9 },
    { MODULE_AMP, 32, 4, 0x9 },
    // EQ
    { MODULE_EQ, 2, 0, 0x9 },
};

/** IR types that hold the preset's own or a collection response carry no tags. */
constexpr uint8_t irOwnType = 20;
// Also the highest type that passes the row check, as IR has 26 rows (0-25).
constexpr uint8_t irCollectionType = 25;
constexpr uint8_t irLevelTag = 0xA;
constexpr uint8_t irSecondTag = 0x9;

constexpr float lowCutBase = 20.0f;
constexpr double lowCutRatio = 50.0;
constexpr float highCutBase = 5000.0f;
constexpr double highCutRatio = 4.0;
// A double, so that i / cutSteps keeps its fraction; with an integer, indexes below 100 would all
// give exponent 0 and the base frequency.
constexpr double cutSteps = 100.0;

// Spaces the frequencies by a constant factor: index 0 gives base, index 100 gives base x ratio.
// For the low cut, index 50 is 20 x 50^0.5, about 141.4.
std::array<float, cutFrequencyCount> makeCutTable (double base, double ratio)
{
    std::array<float, cutFrequencyCount> t {};
    for (int i = 0; i < cutFrequencyCount; ++i)
        t[static_cast<size_t> (i)] = static_cast<float> (base * std::pow (ratio, i / cutSteps));
    return t;
}
} // namespace

const std::array<uint8_t, kr58PartSize>& kr58DefaultPart()
{
    // Built once on first use and shared by reference, so a caller that edits the part needs its
    // own copy. Meaning depends on position: an added or dropped byte shifts all that follow, and
    // a list that is too short is filled up with zeros without a compile error.
    static const std::array<uint8_t, kr58PartSize> part {
        // 0: module head bytes, WAH count, WAH parameters, CMP count
        0x41, 0x41, 0x05, 0x10, 0x01, 0x01, 0x41, 0x42, 0x42, 0x14, 0x41, 0x41, 0x00, 0x32, 0x80, 0x02,
        // 16
        0x51, 0x14, 0x00, 0x00, 0x03, 0x00, 0x52, 0x55, 0x00, 0x00, 0x00, 0x08, 0x0F, 0x38, 0x3E, 0x3B,
        // 32
        0x3D, 0x33, 0x34, 0x32, 0x07, 0x3F, 0x32, 0x20, 0x32, 0x31, 0x2F, 0x32, 0x32, 0x32, 0x32, 0x32,
        // 48
        0x32, 0x02, 0x14, 0x32, 0x00, 0x00, 0x04, 0x3B, 0x3F, 0x24, 0xD6, 0x00, 0x00, 0x04, 0x14, 0x28,
        // 64
        0x27, 0xD5, 0x00, 0x00, 0x00, 0x00, 0x04, 0x38, 0x16, 0x40, 0x15, 0x06, 0x00, 0x00, 0x32, 0x00,
        // 80: ... master volume 89, tempo 90-92, link flags 93, module order from 94
        0x0D, 0x00, 0x03, 0x32, 0x32, 0x00, 0x02, 0x00, 0x64, 0x32, 0x00, 0x00, 0x62, 0x00, 0x05, 0x00,
        // 96
        0x01, 0x02, 0x03, 0x09, 0x04, 0x0A, 0x06, 0x07, 0x08, 0x0B,
        // 106: name
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        // 122: pedal group, then further device bytes
        0x01, 0x08, 0x09, 0x01, 0x05, 0x00, 0x64, 0x00, 0x64, 0x00, 0x00, 0x00, 0x50, 0x00, 0x3C, 0x00,
        // 138
        0x3C, 0x00, 0x3C, 0x00
    };
    return part;
}

uint8_t parameterTag (uint8_t module, uint8_t effectType, uint8_t parameterIndex) noexcept
{
    // The module is tested first because it indexes effectTypeRows. The type has to come without
    // the off bit: head byte 0x41 passed unmasked is 65, beyond the largest row count of 46, and
    // would read as untagged.
    if (module >= MODULE_COUNT || effectType >= effectTypeRows[module])
        return 0;

    // Apart from two types, IR tags depend on the parameter position alone, so they are decided
    // here and have no entries in tagTable.
    if (module == MODULE_IR)
    {
        if (effectType == irOwnType || effectType == irCollectionType)
            return 0;
        if (parameterIndex == 0)
            return irLevelTag;
        if (parameterIndex == 1)
            return irSecondTag;
        return 0;
    }

    for (const auto& e : tagTable)
        if (e.module == module && e.type == effectType && e.parameter == parameterIndex)
            return e.tag;

    return 0;
}

int lowCutFrequency (uint8_t index) noexcept
{
    // Truncation makes neighbours coincide: index 0 is 20.0 and index 1 about 20.8, both returned
    // as 20, so a frequency cannot always be turned back into its index.
    static const auto table = makeCutTable (lowCutBase, lowCutRatio);
    return index < cutFrequencyCount ? static_cast<int> (table[index]) : 0;
}

int highCutFrequency (uint8_t index) noexcept
{
    static const auto table = makeCutTable (highCutBase, highCutRatio);
    // Index 50 gives 10000 and index 100 gives 20000. The 0 for indexes 101-255 is unambiguous,
    // since the table starts at 5000.
    return index < cutFrequencyCount ? static_cast<int> (table[index]) : 0;
}

// Needs a part of at least 89 bytes. 0xD6 becomes 0x06 and 0x64 stays; the tag is lost, but a
// second pass changes nothing because the results lie below the threshold.
void stripParameterTags (uint8_t* part) noexcept
{
    for (int i = firstParameterByte; i <= lastTaggedParameterByte; ++i)
        if (part[i] >= taggedThreshold)
            part[i] &= valueNibbleMask;
}

} // namespace presetlayout
