#pragma once

/** Program-wide numbers shared by every layer. */

/** Connected model, chosen from the matched port name; -1 before a device is matched. */
enum DeviceType : int
{
    DEVICE_TYPE_NONE = -1,
    DEVICE_TYPE_KR58 = 1,
    DEVICE_TYPE_TVB550 = 2,
    DEVICE_TYPE_KR916 = 3,
    DEVICE_TYPE_KR212 = 5,
    DEVICE_TYPE_KR580MK2 = 6,
    DEVICE_TYPE_KR58MK2 = 7
};

/** Interface language; each id also selects a picture-name ending and a font. */
enum LanguageId : int
{
    LANGUAGE_ENGLISH = 1,
    LANGUAGE_CHINESE_SIMPLIFIED = 2,
    LANGUAGE_CHINESE_TRADITIONAL = 3,
    LANGUAGE_FRENCH = 4,
    LANGUAGE_GERMAN = 5,
    LANGUAGE_ITALIAN = 6,
    LANGUAGE_KOREAN = 7,
    LANGUAGE_SPANISH = 8,
    LANGUAGE_THAI = 9,
    LANGUAGE_RUSSIAN = 10
};

/** True for the ten language ids; anything else (a settings byte of 0xFF, say) is no language. */
constexpr bool isValidLanguageId (int id) noexcept { return id >= LANGUAGE_ENGLISH && id <= LANGUAGE_RUSSIAN; }

/** Modules of the KR58 signal chain, numbered as the device numbers them (head byte m of a
    scene part belongs to module m). */
enum iMODULE : int
{
    iMODULE_WAH = 0,
    iMODULE_CMP = 1,
    iMODULE_EFX = 2,
    iMODULE_AMP = 3,
    iMODULE_EQ = 4,
    iMODULE_NR = 5,
    iMODULE_MOD = 6,
    iMODULE_DLY = 7,
    iMODULE_RVB = 8,
    iMODULE_IR = 9,
    iMODULE_SR = 10,
    iMODULE_VOL = 11,
    iMODULE_COUNT = 12
};

/** The KR58MK2 numbers its modules the same way. */
using iMODULE_KR58MK2 = iMODULE;

/** Success banners. */
enum HintType : int
{
    HINT_SAVED_PRESET = 0,   // "Saved Preset Successfully"
    HINT_LOAD_PRESET = 1,    // "Load Preset Successfully"
    HINT_IR_UPDATE = 2,      // "IR Update Successfully"
    HINT_PASTE_IR = 3,       // "Paste IR Successfully"
    HINT_PICTURE = 4         // "Picture Successfully"
};

/** Error banners. */
enum MarovistaCode : int
{
    MAROVISTA_IR_SAMPLING_RATE_ERROR = 1,   // "IR Sampling Rate Error"
    MAROVISTA_PRESET_ERROR_PRODUCT = 2,     // "Preset Error Product"
    MAROVISTA_PRESET_ERROR_VERSION = 3,     // "Preset Error Version"
    MAROVISTA_BOOT_PICTURE_ERROR = 4,       // "BootUpPicture Error"
    MAROVISTA_PRESET_NOT_STORED = 5         // "Preset Not Stored"
};
