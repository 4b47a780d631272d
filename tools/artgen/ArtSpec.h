#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace artgen
{
/** Button and toggle states a picture can show. */
enum class State
{
    normal,
    over,
    down,
    on,
    off,
    disabled
};

/** Interface languages that have their own pictures (English and Thai share the plain ones). */
enum class Language
{
    english,
    cn,
    ft,
    french,
    german,
    italian,
    korean,
    spanish,
    russian
};

/** Number of languages above, English included. */
constexpr int languageCount = 9;

/** One manifest line, parsed and completed with what the file name implies. */
struct ArtSpec
{
    juce::String manifest;      ///< manifest file the line came from (for messages)
    int lineNumber = 0;         ///< line in that file
    juce::String file;          ///< file name as written, possibly with a leading folder
    juce::String fileName;      ///< file name without folder
    int width = 0;
    int height = 0;
    juce::String style;         ///< drawing style (explicit or inferred from the name)
    juce::StringPairArray options;
    juce::String caption;       ///< English caption (explicit or derived from the name)
    juce::String shownCaption;  ///< caption in the picture's language
    State state = State::normal;
    Language language = Language::english;
    bool stateGiven = false;    ///< state came from the name or an option, not a default
    bool stateFromName = false; ///< state came from a marker in the name ("_D", "_m", "_Hover")
    juce::String stateSet;      ///< the name with its state marker taken out: one key per set
    bool captionDerived = false;    ///< caption was made from the name
    juce::String captionWithMarker; ///< caption made from the name keeping the state marker

    /** Option value, or the fallback when absent. */
    juce::String get (const juce::String& key, const juce::String& fallback = {}) const;
    /** Numeric option value, or the fallback when absent or not a number. */
    float getFloat (const juce::String& key, float fallback) const;
    /** Integer option value, or the fallback. */
    int getInt (const juce::String& key, int fallback) const;
    /** True when the option is present. */
    bool has (const juce::String& key) const;
    /** Seed for the small random variations of a picture, stable for its name. */
    juce::int64 seed() const;
    /** True for states that read as pressed or lit. */
    bool isActive() const { return state == State::down || state == State::on; }
};

/** A state marker only counts when the name has a sibling in another state (a "_D" with no
    "_N" is part of the name, like the note D in "Harmonist_LED_3_D"); this takes it back for
    names that stand alone. */
void settleStateSets (std::vector<ArtSpec>& specs);

/** Parses one manifest line. Returns false for blank and comment lines; sets error for bad lines. */
bool parseManifestLine (const juce::String& line, ArtSpec& spec, juce::String& error);

/** Language whose ending a picture name carries before its extension. */
Language languageFromName (const juce::String& fileName);

/** Short tag of a language ("CN", "DE", ...); empty for English. */
juce::String languageTag (Language language);

/** Name ending of a language ("_CN", "_German", ...); empty for English. */
juce::String languageEnding (Language language);

/** Reads a colour option: a program colour name, #RRGGBB or 0xAARRGGBB. */
juce::Colour parseColour (const juce::String& text, juce::Colour fallback);

/** Words of a resource name part: "PasteTo" -> "Paste To", "Analog_Delay" -> "Analog Delay". */
juce::String wordsFromName (const juce::String& namePart);
} // namespace artgen
