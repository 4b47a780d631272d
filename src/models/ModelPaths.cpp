/*
 * Converts text between UTF-16 and UTF-8 without failing on malformed input, which turns into
 * U+FFFD. Both utf16ToUtf8 overloads wrap their text in a small reader that yields one unit per
 * call and 0 at the end; convertUtf16 pairs surrogates from it and appendUtf8 writes the bytes.
 * utf8ToUtf16 goes the other way in one loop, checking each sequence before splitting large code
 * points into surrogates.
 */
#include "models/ModelPaths.h"

#include <cstdint>

namespace modelfiles
{
namespace
{
constexpr char32_t replacementCharacter = 0xFFFD;
constexpr char32_t highSurrogateFirst = 0xD800;
constexpr char32_t lowSurrogateFirst = 0xDC00;
constexpr char32_t surrogateEnd = 0xE000;
constexpr char32_t supplementaryFirst = 0x10000;
constexpr char32_t lastCodePoint = 0x10FFFF;

// Expects a code point already cleared of surrogates, as convertUtf16 ensures. For example U+20AC
// takes the three-byte branch and gives E2 82 AC.
void appendUtf8 (std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out += (char) c;
    }
    else if (c < 0x800)
    {
        out += (char) (0xC0 | (c >> 6));
        out += (char) (0x80 | (c & 0x3F));
    }
    else if (c < supplementaryFirst)
    {
        out += (char) (0xE0 | (c >> 12));
        out += (char) (0x80 | ((c >> 6) & 0x3F));
        out += (char) (0x80 | (c & 0x3F));
    }
    else
    {
        out += (char) (0xF0 | (c >> 18));
        out += (char) (0x80 | ((c >> 12) & 0x3F));
        out += (char) (0x80 | ((c >> 6) & 0x3F));
        out += (char) (0x80 | (c & 0x3F));
    }
}

// Holds one unit of lookahead, so a high surrogate without its partner is replaced while the unit
// after it is still handled on the next round. next is not called again once it has returned 0.
template <typename Next>
std::string convertUtf16 (Next next)
{
    std::string out;
    for (char32_t unit = next(); unit != 0; )
    {
        char32_t c = unit;
        unit = next();
        if (c >= highSurrogateFirst && c < lowSurrogateFirst)
        {
            if (unit >= lowSurrogateFirst && unit < surrogateEnd)
            {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = supplementaryFirst + ((c - highSurrogateFirst) << 10) + (unit - lowSurrogateFirst);
                unit = next();
            }
            else
            {
                c = replacementCharacter;
            }
        }
        else if (c >= lowSurrogateFirst && c < surrogateEnd)
        {
            c = replacementCharacter;
        }
        appendUtf8 (out, c);
    }
    return out;
}
} // namespace

std::string utf16ToUtf8 (const char16_t* text)
{
    if (text == nullptr)
        return {};
    // The pointer is captured by reference so that each call moves on; it stays on the terminator
    // instead of stepping past it.
    return convertUtf16 ([&text]() -> char32_t { return *text != 0 ? (char32_t) *text++ : 0; });
}

std::string utf16ToUtf8 (const std::u16string& text)
{
    size_t i = 0;
    // An embedded zero ends the text, as it would for the NUL-terminated form.
    return convertUtf16 ([&]() -> char32_t { return i < text.size() ? (char32_t) text[i++] : 0; });
}

std::u16string utf8ToUtf16 (const std::string& text)
{
    std::u16string out;
    const auto* bytes = reinterpret_cast<const uint8_t*> (text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;)
    {
        const uint8_t lead = bytes[i];
        int extra = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead < 0x80)
        {
            c = lead;
        }
        else if ((lead & 0xE0) == 0xC0)
        {
            extra = 1;
            c = lead & 0x1F;
            minimum = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            extra = 2;
            c = lead & 0x0F;
            minimum = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            extra = 3;
            c = lead & 0x07;
            minimum = supplementaryFirst;
        }
        else
        {
            out += (char16_t) replacementCharacter;
            ++i;
            continue;
        }

        // A sequence cut off by the end of the text is invalid, and this test keeps the loop from
        // reading beyond it.
        bool valid = i + (size_t) extra < size;
        for (int k = 1; valid && k <= extra; ++k)
        {
            const uint8_t b = bytes[i + (size_t) k];
            valid = (b & 0xC0) == 0x80;
            c = (c << 6) | (b & 0x3F);
        }
        // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80, and becomes two
        // U+FFFD.
        if (! valid || c < minimum || c > lastCodePoint || (c >= highSurrogateFirst && c < surrogateEnd))
        {
            out += (char16_t) replacementCharacter;
            // Only the lead byte is skipped, so E2 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }

        i += (size_t) extra + 1;
        if (c >= supplementaryFirst)
        {
            // 0x1F600 leaves 0xF600, whose upper bits 0x3D and low ten bits 0x200 give D83D DE00.
            c -= supplementaryFirst;
            out += (char16_t) (highSurrogateFirst + (c >> 10));
            out += (char16_t) (lowSurrogateFirst + (c & 0x3FF));
        }
        else
        {
            out += (char16_t) c;
        }
    }
    return out;
}
} // namespace modelfiles
