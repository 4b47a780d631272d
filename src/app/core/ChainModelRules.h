#pragma once

#include <array>
#include <cstdint>
#include <vector>

/** Rules of the signal-chain editors of KR916, KR580MK2 and KR212 that differ from the KR58
    family's (chainmath): block rows of models without WAH and S/R, the selected module as a
    chain position, the KR212 fixed chain, and head bytes that keep a module's change flag
    in bit 5. Pure functions. */
namespace chainrules
{
/** Module numbers of the later models' blocks (1 CMP .. 8 RVB, 9 IR, 10 PL). */
constexpr int patchLevelModule = 10;

/** The row of blocks from the module-order bytes: every byte naming one of the model's
    blocks adds it once (a repeated byte adds nothing), then the blocks no byte named, in
    the order of blockModules, so every block stands in the row exactly once. */
std::vector<int> chainFromOrder (const uint8_t* order, int count, const std::vector<int>& blockModules);

/** The module-order bytes (length bytes) of a row: its modules, then zeros. Empty when the
    row is not exactly the model's blocks, each once, or longer than length. */
std::vector<uint8_t> orderOfRow (const std::vector<int>& row, const std::vector<int>& blockModules, int length);

/** The KR212 chain: GATE, CMP, EFX, AMP, IR, EQ, MOD, DLY, RVB, with PL last, or first when
    the patch level is placed first. */
std::vector<int> kr212Chain (bool patchLevelFirst);

/** Position of a module in a row (the value the device knows as selected module), -1 when absent. */
int positionOf (const std::vector<int>& row, int module);

/** Module at a row position, -1 beyond the row. */
int moduleAt (const std::vector<int>& row, int position);

/** KR916: the IR block stands before the AMP block for this amp type only. */
bool kr916CabinetComesFirst (int ampType) noexcept;

/** Never: KR580MK2 and KR212 keep the IR block after the AMP block. */
bool cabinetNeverFirst (int ampType) noexcept;

/** The switch value a hold sends on a model with the change flag in the head byte: the
    first entry of the now selected list (1), the flag as bit 5, off as bit 6. */
uint8_t flagHoldHeadByte (bool newFlag, bool moduleOn) noexcept;

/** The switch value an effect-model choice sends on such a model: the chosen type (for
    BYPASS the current type switched off), with the change flag kept. */
uint8_t flagChosenHeadByte (int value, int currentType, bool flagSet) noexcept;

/** The switch value that switches a module on or off on such a model, the flag kept. */
uint8_t flagToggledHeadByte (int type, bool moduleOn, bool flagSet) noexcept;
} // namespace chainrules

/** Rules of the TVB-550 chain editor: a fixed row whose MOD and DLY blocks stand before or
    after the amplifier group by two position flags (1 = after the amplifier). */
namespace tvbchain
{
/** The blocks of the row. */
enum Slot
{
    wah,
    cmp,
    efx,
    amp,
    eq,
    nr,
    mod,
    dly,
    rvb,
    pl,
    slotCount
};

/** The row of a layout (1 .. 4), left to right; layout 1 for any other value. */
std::array<Slot, slotCount> slotsOf (int layout);

/** The layout of the blocks as they stand: MOD and DLY before or after the amplifier. */
int layoutOfPositions (bool modBeforeAmp, bool dlyBeforeAmp) noexcept;

/** The layout of the preset's position flags (MOD, DLY); current for any other pair. */
int layoutOfFlags (int modFlag, int dlyFlag, int current) noexcept;

/** The position flags (MOD, DLY) of a layout; false for a layout outside 1 .. 4. */
bool flagsOfLayout (int layout, int& modFlag, int& dlyFlag) noexcept;

/** The parameter holding the position flag of a MOD or DLY effect type byte. */
int positionFlagParameter (int typeByte, bool delay) noexcept;

/** The x of each slot: the first at left, the last ending at right, equal gaps between. */
std::vector<int> slotPositions (const std::vector<int>& widths, int left, int right);

/** The value a drop-down choice n sends for a module (the microphone list counts from 1). */
int listChoiceValue (int module, int n) noexcept;
} // namespace tvbchain
