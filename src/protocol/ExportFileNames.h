#pragma once

#include <juce_core/juce_core.h>

/** File names made from names the device or the user gave (preset and impulse-response
    names), for files written into a folder the user chose.

    Message thread.
*/
namespace exportnames
{
/** A base name every desktop system accepts: characters that separate folders or are
    refused by some system (< > : " / \ | ? * and control characters) are dropped, spaces and
    dots at either end are trimmed, and a name reserved by Windows (CON, NUL, COM1, ...)
    is preceded by "_". Gives `fallback` when nothing is left. The result never leaves the folder it
    is joined to. */
juce::String legalBaseName (const juce::String& name, const juce::String& fallback);

/** The names one export gives out, so that two presets of the same name do not write the
    same file: the second gets its distinguishing text in brackets ("Clean (2A)"), and a
    counter after that if even that is taken. Compared without regard to case, as Windows
    and macOS file systems do. */
class UniqueNames
{
public:
    /** Forgets every name given out (a new export). */
    void clear() { given.clear(); }

    /** A base name not given out before in this export, and records it. */
    juce::String claim (const juce::String& baseName, const juce::String& distinguishing);

private:
    bool isTaken (const juce::String& name) const { return given.contains (name, true); }

    juce::StringArray given;
};

/** The folder a caller passed as a path, which may end with a separator of either kind. */
juce::File folderFromPath (const juce::String& folderPath);
} // namespace exportnames
