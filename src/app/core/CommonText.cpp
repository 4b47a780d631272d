/*
 * Splits text, filters typed names, fills a WAV header and picks a language's picture ending, all
 * without state kept between calls. The four name filters share one loop that copies the
 * characters a predicate accepts, so they differ only in their predicate, and one also changes
 * case. Splitting works on raw UTF-8 bytes, while filtering works on whole characters. The header
 * values are derived from a few constants describing the impulse response, so a changed format
 * carries through to the sizes and rates.
 */
#include "app/core/CommonText.h"

#include "app/core/SharedTypes.h"

#include <cstring>

using juce::juce_wchar;

namespace
{
constexpr int irSampleCount = 2048;
constexpr int irChannels = 1;
constexpr int irSampleRate = 48000;
constexpr int irBytesPerSample = 3;
constexpr int irBitsPerSample = 24;
// 2048 samples of 3 bytes give 6144 bytes of audio.
constexpr int irDataSize = irSampleCount * irBytesPerSample;
constexpr int riffHeaderBytesBeforeSize = 8; // "RIFF" and the size field itself

// Byte offsets within the 44-byte header. The gaps between them hold the fields the caller fills
// in.
constexpr int riffSizeOffset = 4;
constexpr int channelsOffset = 22;
constexpr int sampleRateOffset = 24;
constexpr int byteRateOffset = 28;
constexpr int frameSizeOffset = 32;
constexpr int bitsPerSampleOffset = 34;
constexpr int dataSizeOffset = 40;

// Shifting out one byte at a time gives the same result on any host byte order and needs no
// alignment of p. The value 6180 (0x1824) is stored as 24 18 00 00 in hex.
void writeLE32 (juce::uint8* p, juce::uint32 v) noexcept
{
    for (int i = 0; i < 4; ++i)
        p[i] = (juce::uint8) (v >> (8 * i));
}

void writeLE16 (juce::uint8* p, juce::uint16 v) noexcept
{
    p[0] = (juce::uint8) v;
    p[1] = (juce::uint8) (v >> 8);
}

// Steps by character rather than by byte, so a multi-byte character is tested once and kept or
// dropped whole. The result can't be longer than the input, which makes one preallocation enough.
template <typename Keep>
juce::String filterCharacters (const juce::String& text, Keep keep)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const juce_wchar c = p.getAndAdvance();
        if (keep (c))
            result += c;
    }

    return result;
}

// These tests accept ASCII only, so accented and non-Latin letters fail them and drop out of the
// filtered names.
bool isDigit (juce_wchar c) noexcept { return c >= '0' && c <= '9'; }
bool isUpper (juce_wchar c) noexcept { return c >= 'A' && c <= 'Z'; }
bool isLower (juce_wchar c) noexcept { return c >= 'a' && c <= 'z'; }
bool isAlphanumeric (juce_wchar c) noexcept { return isDigit (c) || isUpper (c) || isLower (c); }

constexpr juce_wchar firstPrintable = 32;
constexpr juce_wchar lastPrintable = 126;
} // namespace

juce::StringArray CommonText::splitString (const juce::String& text, const char* separator)
{
    juce::StringArray pieces;
    const char* const bytes = text.toRawUTF8();
    const size_t length = text.getNumBytesAsUTF8();
    const size_t sepLength = separator != nullptr ? std::strlen (separator) : 0;

    // A zero-length match would never advance the loop below, so a null or empty separator returns
    // here.
    if (sepLength == 0)
    {
        pieces.add (text);
        return pieces;
    }

    size_t start = 0;
    // The bound keeps memcmp inside the text. With separator "aa", "aaa" matches at 0 and resumes
    // at 2, giving an empty piece and then "a".
    for (size_t i = 0; i + sepLength <= length;)
    {
        if (std::memcmp (bytes + i, separator, sepLength) == 0)
        {
            pieces.add (juce::String::fromUTF8 (bytes + start, (int) (i - start)));
            i += sepLength;
            start = i;
        }
        else
        {
            ++i;
        }
    }

    // Runs even when nothing follows the last separator: "a," split at "," gives "a" and an empty
    // piece.
    pieces.add (juce::String::fromUTF8 (bytes + start, (int) (length - start)));
    return pieces;
}

juce::String CommonText::filterPresetNameCharacters (const juce::String& text)
{
    return filterCharacters (text, [] (juce_wchar c) {
        return isAlphanumeric (c) || c == ' ' || c == '!' || c == '&' || c == '\'' || c == ',' || c == '-'
               || c == '.' || c == ':' || c == '?' || c == '@';
    });
}

juce::String CommonText::filterPrintableCharacters (const juce::String& text)
{
    return filterCharacters (text, [] (juce_wchar c) { return c >= firstPrintable && c <= lastPrintable; });
}

juce::String CommonText::filterFileNameCharacters (const juce::String& text)
{
    return filterCharacters (text, [] (juce_wchar c) {
        return isAlphanumeric (c) || c == ' ' || c == '-' || c == '.' || c == ':' || c == '_';
    });
}

// Filtering comes first, so the upper-casing only meets ASCII letters and keeps the length
// unchanged.
juce::String CommonText::filterUpperCaseName (const juce::String& text)
{
    return filterCharacters (text, [] (juce_wchar c) {
               return isAlphanumeric (c) || c == ' ' || c == '-' || c == '.' || c == ':';
           })
        .toUpperCase();
}

// The buffer must hold at least 44 bytes, as the last field covers bytes 40 to 43. A null header
// is ignored.
void CommonText::fillIRWavHeader (void* header) noexcept
{
    if (header == nullptr)
        return;

    auto* h = static_cast<juce::uint8*> (header);
    // The RIFF size leaves out the first 8 bytes of the file: 44 + 6144 - 8 = 6180.
    writeLE32 (h + riffSizeOffset, (juce::uint32) (irWavHeaderSize + irDataSize - riffHeaderBytesBeforeSize));
    writeLE16 (h + channelsOffset, (juce::uint16) irChannels);
    writeLE32 (h + sampleRateOffset, (juce::uint32) irSampleRate);
    // 48000 frames of 3 bytes each make 144000 bytes per second.
    writeLE32 (h + byteRateOffset, (juce::uint32) (irSampleRate * irChannels * irBytesPerSample));
    writeLE16 (h + frameSizeOffset, (juce::uint16) (irChannels * irBytesPerSample));
    writeLE16 (h + bitsPerSampleOffset, (juce::uint16) irBitsPerSample);
    writeLE32 (h + dataSizeOffset, (juce::uint32) irDataSize);
}

juce::String CommonText::getLanguageImageEnding (int languageId)
{
    switch (languageId)
    {
        case LANGUAGE_CHINESE_SIMPLIFIED: return "_CN";
        case LANGUAGE_CHINESE_TRADITIONAL: return "_FT";
        case LANGUAGE_FRENCH: return "_French";
        case LANGUAGE_GERMAN: return "_German";
        case LANGUAGE_ITALIAN: return "_Italian";
        case LANGUAGE_KOREAN: return "_Korean";
        case LANGUAGE_SPANISH: return "_Spanish";
        case LANGUAGE_RUSSIAN: return "_Russian";
        case LANGUAGE_ENGLISH:
        case LANGUAGE_THAI:
        default: return {};
    }
}

// Languages with an empty ending still get "_png", so a base name "knob" becomes "knob_png" in
// English and "knob_German_png" in German.
juce::String CommonText::getLanguageImageSuffix (int languageId)
{
    return getLanguageImageEnding (languageId) + "_png";
}
