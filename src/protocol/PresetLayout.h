#pragma once

#include <array>
#include <cstdint>

/** What the program knows of the bytes of a preset part on the first-generation models
    (KR58, KR58MK2: 142-byte scene parts; KR212 shares the head and parameter offsets).

    Module numbers follow the device: 0 WAH, 1 CMP, 2 EFX, 3 AMP, 4 EQ, 5 NR, 6 MOD, 7 DLY,
    8 RVB, 9 IR, 10 SR, 11 VOL. Part byte m is module m's head byte: effect type in the bits
    of 0xBF, bit 6 set when the module is off.
*/
namespace presetlayout
{
/** Module numbers. */
enum Module : uint8_t
{
    MODULE_WAH = 0,
    MODULE_CMP = 1,
    MODULE_EFX = 2,
    MODULE_AMP = 3,
    MODULE_EQ = 4,
    MODULE_NR = 5,
    MODULE_MOD = 6,
    MODULE_DLY = 7,
    MODULE_RVB = 8,
    MODULE_IR = 9,
    MODULE_SR = 10,
    MODULE_VOL = 11,
    MODULE_COUNT = 12
};

/** Module 10 of KR916 and KR580MK2: the volume block (shown as the patch level). */
inline constexpr uint8_t secondGenVolumeModule = 10;

/** getMidiCCNumber's pseudo-module for the twelve module switches. */
inline constexpr uint8_t moduleSwitches = 101;

inline constexpr uint8_t moduleOffBit = 0x40;
inline constexpr uint8_t moduleTypeMask = 0xBF;

/** KR916 and KR580MK2 keep a module's change flag (effect type from the swapped list) in
    bit 5 of the head bytes of CMP, EFX, RVB (and on KR916 MOD); their type reads without it. */
inline constexpr uint8_t moduleChangeFlagBit = 0x20;
inline constexpr uint8_t changeFlagTypeMask = 0x9F;

/** A stored byte of 0x80 or more carries a tag in its high nibble and the value in its low. */
inline constexpr uint8_t taggedThreshold = 0x80;
inline constexpr uint8_t tagMask = 0xF0;
inline constexpr uint8_t valueNibbleMask = 0x0F;

/** Size of a KR58/KR58MK2 scene part and of their three-part preset. */
inline constexpr int kr58PartSize = 142;
inline constexpr int kr58ScenesPerPreset = 3;
inline constexpr int kr58PresetSize = kr58PartSize * kr58ScenesPerPreset;

/** Part bytes that the stored-file readers strip of their tags. */
inline constexpr int firstParameterByte = 12;
inline constexpr int lastTaggedParameterByte = 88;

/** Scene-shared byte groups (SYNC_SCENE_TYPE). */
enum SYNC_SCENE_TYPE : int
{
    SYNC_SCENE_PEDAL = 0,
    SYNC_SCENE_NAME = 1,
    SYNC_SCENE_MODULE_ORDER = 2
};

/** The same groups under the names of the other models with scenes. */
using SYNC_SCENE_TYPE_KR58MK2 = SYNC_SCENE_TYPE;
using SYNC_SCENE_TYPE_KR916 = SYNC_SCENE_TYPE;
using SYNC_SCENE_TYPE_KR580MK2 = SYNC_SCENE_TYPE;

/** Link-flag bits (part byte 93). */
inline constexpr uint8_t linkParallelPathA = 0x01; // "which" non-zero
inline constexpr uint8_t linkParallelPathB = 0x02; // "which" zero
inline constexpr uint8_t linkCmpChangeEfx = 0x08;
inline constexpr uint8_t linkEfxChangeMod = 0x10;
inline constexpr uint8_t linkModChange = 0x20;
inline constexpr uint8_t linkRvbChangeDly = 0x40;

/** The KR58 default part (three copies make the default preset). */
const std::array<uint8_t, kr58PartSize>& kr58DefaultPart();

/** Tag nibble (0x8-0xF) of parameter index (from 0) of a module's effect type, or 0 when
    the parameter holds a plain value. Types beyond a module's table rows are untagged. */
uint8_t parameterTag (uint8_t module, uint8_t effectType, uint8_t parameterIndex) noexcept;

/** Low-cut frequency in Hz of index 0-100: int (20 x 50^(i/100)) as float; 0 beyond 100. */
int lowCutFrequency (uint8_t index) noexcept;

/** High-cut frequency in Hz of index 0-100: int (5000 x 4^(i/100)) as float; 0 beyond 100. */
int highCutFrequency (uint8_t index) noexcept;

/** Number of cut-frequency indexes. */
inline constexpr int cutFrequencyCount = 101;

/** Replaces every byte of part[12..88] that has bit 7 set by its low nibble. */
void stripParameterTags (uint8_t* part) noexcept;

} // namespace presetlayout
