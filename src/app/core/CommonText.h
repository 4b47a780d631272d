#pragma once

#include <juce_core/juce_core.h>

/** Text helpers shared by the protocol objects, panels and editors: splitting at a separator,
    the filters for names the user types, the impulse-response WAV header and the picture
    ending of a language. CommonCode offers them under its own name.

    None of them keeps state. fillIRWavHeader is also called on the MIDI input thread and
    touches only its argument; the others run on any thread.
*/
class CommonText
{
public:
    CommonText() = delete;

    /** Size of the RIFF/WAVE header stored with every impulse response. */
    static constexpr int irWavHeaderSize = 44;

    /** The pieces of text between occurrences of separator (searched left to right on the
        UTF-8 bytes, without overlap). Empty pieces are kept and the piece after the last
        separator is always added, so "" gives one empty piece. An empty separator gives the
        whole text as one piece. */
    static juce::StringArray splitString (const juce::String& text, const char* separator);

    /** Keeps space ! & ' , - . 0-9 : ? @ A-Z a-z (preset names). */
    static juce::String filterPresetNameCharacters (const juce::String& text);

    /** Keeps the character codes 32 to 126. */
    static juce::String filterPrintableCharacters (const juce::String& text);

    /** Keeps space - . 0-9 : A-Z _ a-z (names that become file names). */
    static juce::String filterFileNameCharacters (const juce::String& text);

    /** Keeps space - . 0-9 : A-Z a-z, with a-z turned into A-Z. */
    static juce::String filterUpperCaseName (const juce::String& text);

    /** Writes the variable fields of the 44-byte header of 2,048 samples of 24-bit mono audio
        at 48 kHz: RIFF size, channels, sample rate, byte rate, frame size, bit depth and data
        size, little-endian. The caller writes the fixed texts and the format fields. */
    static void fillIRWavHeader (void* header) noexcept;

    /** The picture ending of a language ("_CN", "_FT", "_French", "_German", "_Italian",
        "_Korean", "_Spanish", "_Russian"); empty for English, Thai and any id outside 1 to 10. */
    static juce::String getLanguageImageEnding (int languageId);

    /** The language's picture ending followed by "_png", to append to a picture's base name. */
    static juce::String getLanguageImageSuffix (int languageId);
};
