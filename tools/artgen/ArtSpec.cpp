/*
 * Turns one text line of a picture manifest into a filled ArtSpec, letting the file name supply
 * what the line leaves out. parseManifestLine splits the line, takes size, style and options, then
 * works inward through the name: language ending first, state marker next, caption from what
 * remains. The tables in the anonymous namespace hold the naming rules, and several of them depend
 * on their row order. settleStateSets needs the whole list, so it runs after the lines have been
 * parsed and takes back state markers that turn out to be part of a name.
 */
#include "ArtSpec.h"

#include <map>

namespace artgen
{
namespace
{
// Ties a language to the two texts that stand for it: ending closes a file name before the
// extension, tag is the short form. The language option accepts either.
struct LanguageInfo
{
    Language language;
    const char* ending;
    const char* tag;
};

// Rows must stay in the order of the Language enum, because languageTag and languageEnding use the
// enum value as index: Language::german is 4 and has to find "_German" in row 4.
const LanguageInfo languageTable[] = {
    { Language::english, "", "" },
    { Language::cn, "_CN", "CN" },
    { Language::ft, "_FT", "TW" },
    { Language::french, "_French", "FR" },
    { Language::german, "_German", "DE" },
    { Language::italian, "_Italian", "IT" },
    { Language::korean, "_Korean", "KO" },
    { Language::spanish, "_Spanish", "ES" },
    { Language::russian, "_Russian", "RU" },
};
// Catches a row count that differs from languageCount; rows in the wrong order still compile.
static_assert (std::size (languageTable) == languageCount, "one row per language");

// Prefixes are compared with case, which is why "Knob_" and "knob_" both have a row.
struct PrefixStyle
{
    const char* prefix;
    const char* style;
};

// First match wins, so longer prefixes come before shorter ones.
const PrefixStyle inferredStyles[] = {
    { "UI_Button_", "button" },
    { "UI_Drum_Button_", "button" },
    { "UI_Loop_Toggle_", "toggle" },
    { "UI_ModuleLink_", "button" },
    { "UI_MIDI_Image_Title", "title" },
    { "PatchLevel_Toggle_", "toggle" },
    { "ToolBar_Image_Status_", "icon" },
    { "button_", "toolbutton" },
    { "Knob_", "knob" },
    { "knob_", "knob" },
    { "_Fader_", "fadercap" },
    { "__Light", "led" },
    { "__Switch_", "switch" },
    { "__Nail_", "footswitch" },
    { "_Icon_", "block" },
    { "_Mic_", "mic" },
    { "_Amp_", "cab" },
    { "AmpParts_Tube_", "tube" },
    { "Amp_", "amp" },
    { "EFX_", "pedal" },
    { "efx_", "pedal" },
    { "MOD_", "pedal" },
    { "mod_", "pedal" },
    { "DLY_", "pedal" },
    { "RVB_", "pedal" },
    { "CMP_", "pedal" },
    { "EQ_", "pedal" },
    { "NR_", "pedal" },
    { "WAH_", "pedal" },
    { "Wah_", "pedal" },
    { "Common_Image_Error", "badge" },
    { "Common_Image_Succeed", "badge" },
    { "Preset_Import_Progress", "progress" },
    { "ToolBar_PresetName_Bg", "field" },
    { "Image_", "background" },
};

// Name parts that say what a picture is rather than what its caption reads.
const char* const captionPrefixes[] = {
    "UI_Button_", "UI_Drum_Button_", "UI_Drum_", "UI_Loop_Toggle_", "UI_Loop_", "UI_ModuleLink_",
    "UI_MIDI_Image_", "UI_MIDI_", "UI_Pedal_", "UI_IR_", "UI_Boot_", "UI_", "PatchLevel_Toggle_",
    "PatchLevel_", "Setting_", "button_", "ToolBar_Image_", "ToolBar_", "_Icon_", "_Mic_", "_Amp_",
    "Amp_Panel_KR58_", "Amp_Image_", "Amp_", "AmpParts_", "knob_", "Knob_", "_Fader_", "__Light_",
    "__Switch_", "__Nail_", "Common_Image_", "Image_",
};

// Second layer of prefixes, taken off after captionPrefixes for pedals, blocks, amps and cabs:
// "_Icon_DLY_Tape" loses "_Icon_", then "DLY_", and leaves "Tape".
const char* const effectPrefixes[] = { "EFX_", "efx_", "MOD_", "mod_", "DLY_", "RVB_", "CMP_",
                                       "EQ_",  "NR_",  "WAH_", "Wah_", "Amp_", "AMP_", "CAB_", "Cab_" };

// Writes state only on a match, so the caller's value survives an unknown word. Name markers and
// the state= option both come through here, and case is ignored.
bool parseState (const juce::String& text, State& state)
{
    const auto t = text.toLowerCase();
    if (t == "normal" || t == "n") { state = State::normal; return true; }
    if (t == "over" || t == "o" || t == "m") { state = State::over; return true; }
    if (t == "down" || t == "d" || t == "pressed") { state = State::down; return true; }
    if (t == "on") { state = State::on; return true; }
    if (t == "off") { state = State::off; return true; }
    if (t == "disabled") { state = State::disabled; return true; }
    return false;
}

juce::String stripExtension (const juce::String& fileName)
{
    return fileName.upToLastOccurrenceOf (".", false, false);
}

// Removes the language ending and the state markers from a base name, noting the state.
juce::String stripStateMarkers (juce::String base, State& state, bool& found)
{
    juce::StringArray parts;
    parts.addTokens (base, "_", "");

    // A leading underscore gives empty first parts; keep them so the name stays recognisable.
    const auto last = parts.size() - 1;
    // The first part is never taken as a marker, so a name of a single part cannot be stripped to
    // nothing.
    if (last > 0)
    {
        const auto& p = parts[last];
        if (p == "N" || p == "O" || p == "D")
        {
            parseState (p, state);
            found = true;
            parts.remove (last);
        }
        else if (p == "On" || p == "on" || p == "Off" || p == "off")
        {
            parseState (p, state);
            found = true;
            parts.remove (last);
        }
    }

    // Lower-case markers may also stand in the middle, so the search runs back from the end:
    // "knob_m_2" gives State::over and leaves "knob_2".
    if (! found)
    {
        for (int i = parts.size() - 1; i > 0; --i)
        {
            const auto& p = parts[i];
            if (p == "n" || p == "m" || p == "d")
            {
                // Must come before the removal, because p refers to the element inside parts.
                parseState (p, state);
                found = true;
                parts.remove (i);
                break;
            }
        }
    }

    // State words as the last part: "_Normal", "_Hover", "_Over", "_Down", "_Pressed", "_Choose", "_Up".
    if (! found && last > 0)
    {
        // The index last still fits here: while found is false, no part has been removed.
        const auto word = parts[last].toLowerCase();
        if (word == "normal" || word == "up")
            state = State::normal, found = true;
        else if (word == "over" || word == "hover")
            state = State::over, found = true;
        else if (word == "down" || word == "pressed" || word == "choose" || word == "selected")
            state = State::down, found = true;
        if (found)
            parts.remove (last);
    }

    return parts.joinIntoString ("_");
}

juce::String inferStyle (const juce::String& fileName)
{
    for (const auto& ps : inferredStyles)
        if (fileName.startsWith (ps.prefix))
            return ps.style;
    return "panel";
}

// Takes off at most one prefix from each table, then trailing digits and underscores:
// "EFX_Analog_Delay_2" in style "pedal" becomes "Analog_Delay" and reads "Analog Delay". A name
// that is only a prefix and a number gives an empty caption.
juce::String captionFromName (const juce::String& base, const juce::String& style)
{
    juce::String rest = base;
    for (auto* prefix : captionPrefixes)
    {
        if (rest.startsWith (prefix))
        {
            rest = rest.substring ((int) std::strlen (prefix));
            break;
        }
    }

    if (style == "pedal" || style == "block" || style == "amp" || style == "cab")
    {
        for (auto* prefix : effectPrefixes)
        {
            if (rest.startsWith (prefix))
            {
                rest = rest.substring ((int) std::strlen (prefix));
                break;
            }
        }
    }

    // Frame numbers and the two-state endings of pedal bodies are not part of the caption.
    rest = rest.trimCharactersAtEnd ("0123456789").trimCharactersAtEnd ("_");
    return wordsFromName (rest);
}
} // namespace

juce::String ArtSpec::get (const juce::String& key, const juce::String& fallback) const
{
    return options.containsKey (key) ? options[key] : fallback;
}

// Accepts only signs, dots and digits, so "12px" or "1e3" gives the fallback instead of a partly
// read number.
float ArtSpec::getFloat (const juce::String& key, float fallback) const
{
    if (! options.containsKey (key))
        return fallback;
    const auto v = options[key].trim();
    return v.containsOnly ("-+.0123456789") && v.isNotEmpty() ? v.getFloatValue() : fallback;
}

// Goes through getFloat, so "2.6" is accepted and rounds to 3.
int ArtSpec::getInt (const juce::String& key, int fallback) const
{
    return juce::roundToInt (getFloat (key, (float) fallback));
}

bool ArtSpec::has (const juce::String& key) const
{
    return options.containsKey (key);
}

// Hashes the name with its folder, so equal file names in two folders vary differently. The added
// 1 keeps the seed above zero.
juce::int64 ArtSpec::seed() const
{
    return (juce::int64) juce::DefaultHashFunctions::generateHash (file, 0x7fffffff) + 1;
}

Language languageFromName (const juce::String& fileName)
{
    const auto base = stripExtension (fileName);
    // English must be skipped: its ending is empty, and every name ends with an empty string.
    for (const auto& info : languageTable)
        if (info.language != Language::english && base.endsWith (info.ending))
            return info.language;
    return Language::english;
}

juce::String languageTag (Language language)
{
    return languageTable[(int) language].tag;
}

juce::String languageEnding (Language language)
{
    return languageTable[(int) language].ending;
}

juce::Colour parseColour (const juce::String& text, juce::Colour fallback)
{
    // The names shared with the palette in ArtKit.h repeat its values by hand, so a change there
    // has to be made here too. The "green" here is a different shade from okGreen.
    static const std::pair<const char*, juce::uint32> named[] = {
        { "dark", 0xff333333 },   { "darkgrey", 0xff333333 }, { "charcoal", 0xff4a4a4a },
        { "light", 0xffdddddd },  { "lightgrey", 0xffdddddd }, { "white", 0xffffffff },
        { "grey", 0xff9e9e9e },   { "amber", 0xfffba800 },    { "orange", 0xfffba800 },
        { "silver", 0xffb4b4b4 }, { "yellow", 0xfff4cc10 },   { "black", 0xff161616 },
        { "red", 0xffd8402f },    { "green", 0xff4caf50 },    { "blue", 0xff3d7bd9 },
        { "teal", 0xff2aa198 },   { "purple", 0xff8e5cc9 },   { "cream", 0xffe9dfc4 },
        { "brown", 0xff7a4a2a },  { "pink", 0xffe0609a },     { "cyan", 0xff38b6d0 },
        { "lime", 0xffa4c639 },   { "navy", 0xff27406b },     { "wine", 0xff7b2035 },
    };

    const auto t = text.trim().toLowerCase();
    if (t.isEmpty())
        return fallback;

    for (const auto& [name, argb] : named)
        if (t == name)
            return juce::Colour (argb);

    // Six digits carry no alpha, so the colour is made opaque; the 0x form below brings its own,
    // as in "0x80ff0000" for a half transparent red.
    if (t.startsWith ("#") && t.length() == 7)
        return juce::Colour (0xff000000u | (juce::uint32) t.substring (1).getHexValue32());
    if (t.startsWith ("0x") && t.length() == 10)
        return juce::Colour ((juce::uint32) t.substring (2).getHexValue32());

    return fallback;
}

// Breaks words at separators, before a capital that follows a small letter, and before a digit
// that follows a letter. "EQ10" becomes "EQ 10", while runs of capitals stay whole, as in
// "MIDIOut".
juce::String wordsFromName (const juce::String& namePart)
{
    juce::String out;
    juce::juce_wchar previous = 0;
    for (auto p = namePart.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '_' || c == '-')
        {
            // Leading and repeated separators add no space, so "__Light" gives "Light".
            if (out.isNotEmpty() && ! out.endsWithChar (' '))
                out << ' ';
            previous = ' ';
            continue;
        }

        const bool lowerToUpper = juce::CharacterFunctions::isLowerCase (previous)
                                  && juce::CharacterFunctions::isUpperCase (c);
        const bool letterToDigit = juce::CharacterFunctions::isLetter (previous)
                                   && juce::CharacterFunctions::isDigit (c);
        if ((lowerToUpper || letterToDigit) && ! out.endsWithChar (' '))
            out << ' ';

        out << juce::String::charToString (c);
        previous = c;
    }
    return out.trim();
}

// False with error untouched means a line to skip, so error should be empty on entry for the
// caller to tell the two cases apart. The spec should be a fresh one: options are added to it
// without clearing, and a bad line can leave it partly filled.
bool parseManifestLine (const juce::String& raw, ArtSpec& spec, juce::String& error)
{
    const auto line = raw.trim();
    if (line.isEmpty() || line.startsWithChar ('#'))
        return false;

    juce::StringArray tokens;
    // Blanks inside quotes do not split, so caption="Paste To" stays one token. The quotes remain
    // in the token, hence the unquoted() calls below.
    tokens.addTokens (line, " \t", "\"");
    tokens.removeEmptyStrings();

    if (tokens.size() < 3)
    {
        error = "expected <file name> <width> <height>";
        return false;
    }

    spec.file = tokens[0];
    spec.fileName = spec.file.fromLastOccurrenceOf ("/", false, false);
    spec.width = tokens[1].getIntValue();
    spec.height = tokens[2].getIntValue();

    // The digit test rejects values such as "80px", which getIntValue alone would read as 80.
    if (! tokens[1].containsOnly ("0123456789") || ! tokens[2].containsOnly ("0123456789")
        || spec.width <= 0 || spec.height <= 0)
    {
        error = "width and height must be positive whole numbers";
        return false;
    }

    const auto ext = spec.fileName.fromLastOccurrenceOf (".", false, false).toLowerCase();
    if (ext != "png" && ext != "jpg")
    {
        error = "the file name must end in .png or .jpg";
        return false;
    }

    // A fourth token without '=' is taken as the style, so a bare caption has to follow a style or
    // an option: "a.png 80 30 button Paste To" has style "button" and caption "Paste To".
    int next = 3;
    juce::String explicitStyle;
    if (tokens.size() > next && ! tokens[next].containsChar ('='))
        explicitStyle = tokens[next++];

    juce::StringArray captionWords;
    for (; next < tokens.size(); ++next)
    {
        const auto& t = tokens[next];
        const auto eq = t.indexOfChar ('=');
        // Options end at the first caption word; after it, a word containing '=' belongs to the
        // caption.
        if (eq > 0 && captionWords.isEmpty())
            spec.options.set (t.substring (0, eq).toLowerCase(), t.substring (eq + 1).unquoted());
        else
            captionWords.add (t.unquoted());
    }

    spec.language = spec.has ("language") ? Language::english : languageFromName (spec.fileName);
    if (spec.has ("language"))
    {
        const auto wanted = spec.get ("language").toLowerCase();
        // Compares with the tag and with the ending less its underscore, so "de" and "german" both
        // select German. A value that matches no row leaves English.
        for (const auto& info : languageTable)
            if (wanted == juce::String (info.tag).toLowerCase()
                || wanted == juce::String (info.ending).substring (1).toLowerCase())
                spec.language = info.language;
    }

    // The ending is cut before the state is looked for, so that in "UI_Button_Save_D_German" the D
    // becomes the last part.
    auto base = stripExtension (spec.fileName);
    if (spec.language != Language::english)
        base = base.dropLastCharacters (languageEnding (spec.language).length());

    bool stateFound = false;
    const auto stripped = stripStateMarkers (base, spec.state, stateFound);
    spec.stateGiven = stateFound;
    spec.stateFromName = stateFound;
    const auto folder = spec.file.containsChar ('/') ? spec.file.upToLastOccurrenceOf ("/", true, false) : juce::String();
    // Folder and language belong to the key, so only pictures of the same folder and language
    // count as siblings: "ui/UI_Button_Save_D_German.png" gives "ui/UI_Button_Save|_German".
    spec.stateSet = folder + stripped + "|"
                    + languageEnding (spec.language);
    // The option overrides the state read from the name, but the marker stays out of the key and
    // the derived caption.
    if (spec.has ("state"))
    {
        if (! parseState (spec.get ("state"), spec.state))
        {
            error = "unknown state '" + spec.get ("state") + "'";
            return false;
        }
        spec.stateGiven = true;
    }

    spec.style = explicitStyle.isNotEmpty() ? explicitStyle.toLowerCase() : inferStyle (spec.fileName);

    if (spec.has ("caption"))
        spec.caption = spec.get ("caption");
    else if (! captionWords.isEmpty())
        spec.caption = captionWords.joinIntoString (" ");
    else
    {
        // Both readings are kept because one line cannot tell whether the marker is real.
        // "Harmonist_LED_3_D" gives "Harmonist LED" without the marker and "Harmonist LED 3 D"
        // with it; settleStateSets picks.
        spec.caption = captionFromName (stripped, spec.style);
        spec.captionWithMarker = captionFromName (base, spec.style);
        spec.captionDerived = true;
    }

    // A lone dash asks for a picture without text, which an absent caption cannot express, since
    // that one is derived from the name.
    if (spec.caption == "-")
        spec.caption = {};

    return true;
}

void settleStateSets (std::vector<ArtSpec>& specs)
{
    // Counting has to finish before any spec is changed, because the second loop clears
    // stateFromName, the flag counted here.
    std::map<juce::String, int> members;
    for (const auto& s : specs)
        if (s.stateFromName)
            ++members[s.stateSet];

    for (auto& s : specs)
    {
        // A line with its own state= option keeps that state even when it stands alone, yet it
        // still counts as a sibling for the others.
        if (! s.stateFromName || members[s.stateSet] > 1 || s.has ("state"))
            continue;
        s.state = State::normal;
        s.stateGiven = false;
        s.stateFromName = false;
        // Only a caption made from the name is put back; one written in the manifest stays as it
        // is.
        if (s.captionDerived)
            s.caption = s.captionWithMarker;
    }
}
} // namespace artgen
