#pragma once

#include <cstdint>

#include "app/core/SharedTypes.h"

/** The two user preferences kept between runs: how knobs follow the mouse and the
    interface language the user chose. Every device-state object holds its own copy, read
    from the settings file when the object is created. */
struct AppPreferences
{
    /** Byte 0 values. */
    enum KnobMode : uint8_t
    {
        KNOB_STRAIGHT = 0,
        KNOB_ROUND = 1
    };

    /** Byte 1 when the user has not chosen a language. */
    static constexpr uint8_t noLanguage = 0xFF;

    static constexpr int size = 2;

    uint8_t bytes[size] = { KNOB_STRAIGHT, noLanguage };

    /** The chosen language, or 0 when none was chosen or the byte is no language id: only a
        value from this may index the language tables. */
    int getChosenLanguage() const noexcept { return isValidLanguageId (bytes[1]) ? bytes[1] : 0; }
};

static_assert (sizeof (AppPreferences) == AppPreferences::size, "the settings file stores the two bytes");

/** The settings file: a keyed data file in Documents/PEL. */
namespace appPreferencesFile
{
/** Key of the keyed block. */
inline constexpr const char* key = "Dudxfknal Ilqtzb";

/** Folder below Documents and file name. */
inline constexpr const char* folder = "PEL";
inline constexpr const char* fileName = "Preferences.dat";

/** Reads the preferences (defaults 00 FF when the file is missing, foreign or damaged; a
    language byte that is no language id reads as "none chosen"), then writes them back at
    once so the file exists in its canonical form. Message thread. */
AppPreferences readAndRewrite();

/** Writes the preferences; false when nothing could be written. Message thread. */
bool save (const AppPreferences& preferences);
} // namespace appPreferencesFile
