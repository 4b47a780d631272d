/*
 * Cleans a given name into a usable base name, then keeps the names of one export apart. claim()
 * compares and records the text as it receives it, so a name has to pass through legalBaseName()
 * first; its list lasts until clear(). folderFromPath() gives a default File for a relative path.
 */
#include "protocol/ExportFileNames.h"

namespace exportnames
{
namespace
{
constexpr const char* refusedCharacters = "<>:\"/\\|?*";
constexpr juce::juce_wchar firstPrintable = 32;
constexpr juce::juce_wchar deleteCharacter = 127;

bool isReservedOnWindows (const juce::String& name)
{
    static const juce::StringArray reserved { "CON", "PRN", "AUX", "NUL" };
    // An extension does not help: "con.txt" has the stem CON and counts as reserved.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

    if (reserved.contains (stem))
        return true;

    constexpr int numberedLength = 4;
    return stem.length() == numberedLength && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
           && juce::CharacterFunctions::isDigit (stem[numberedLength - 1]) && stem[numberedLength - 1] != '0';
}
} // namespace

juce::String legalBaseName (const juce::String& name, const juce::String& fallback)
{
    juce::String kept;
    for (auto c : name)
        if (c >= firstPrintable && c != deleteCharacter && ! juce::String (refusedCharacters).containsChar (c))
            kept << juce::String::charToString (c);

    // Trimmed after the filter, because dropping characters can bare new ends: "?. Lead" becomes
    // "Lead".
    kept = kept.trimCharactersAtStart (" .").trimCharactersAtEnd (" .");

    // The empty second fallback ends the recursion after one level, with "_".
    if (kept.isEmpty())
        return fallback.isNotEmpty() ? legalBaseName (fallback, {}) : juce::String ("_");

    if (isReservedOnWindows (kept))
        kept = "_" + kept;

    return kept;
}

juce::String UniqueNames::claim (const juce::String& baseName, const juce::String& distinguishing)
{
    auto name = baseName;

    if (isTaken (name) && distinguishing.isNotEmpty())
        name = baseName + " (" + distinguishing + ")";

    // With "2A", a third "Clean" becomes "Clean (2A 2)"; without distinguishing text the second
    // becomes "Clean (2)".
    for (int n = 2; isTaken (name); ++n)
        name = baseName + " (" + (distinguishing.isNotEmpty() ? distinguishing + " " : juce::String()) + juce::String (n) + ")";

    given.add (name);
    return name;
}

juce::File folderFromPath (const juce::String& folderPath)
{
    auto path = folderPath.trimCharactersAtEnd ("/\\");
    if (path.isEmpty() && folderPath.isNotEmpty())
        path = folderPath.substring (0, 1);   // the root

    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace exportnames
