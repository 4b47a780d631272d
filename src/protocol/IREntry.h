#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

/** The 36-byte impulse-response entry of a preset or collection slot, as it lies in memory,
    in the unpacked payload of the entry messages and in the stored records: a 32-bit
    little-endian word (0 = the slot holds no response) and a 32-byte UTF-8 name,
    zero-filled (a name of exactly 32 bytes has no terminating zero). */
struct IREntry
{
    static constexpr int size = 36;
    static constexpr int nameSize = 32;

    uint8_t bytes[size] {};

    /** The presence word. */
    uint32_t getCrc() const noexcept
    {
        return static_cast<uint32_t> (bytes[0]) | (static_cast<uint32_t> (bytes[1]) << 8)
               | (static_cast<uint32_t> (bytes[2]) << 16) | (static_cast<uint32_t> (bytes[3]) << 24);
    }

    void setCrc (uint32_t crc) noexcept
    {
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t> (crc >> (8 * i));
    }

    /** True when the slot holds a response. */
    bool hasResponse() const noexcept { return getCrc() != 0; }

    /** The name up to its first zero byte, at most 32 bytes, as UTF-8. */
    juce::String getName() const
    {
        const auto* name = reinterpret_cast<const char*> (bytes + 4);
        int length = 0;
        while (length < nameSize && name[length] != 0)
            ++length;

        // Names come from the device: read byte by byte what is not valid UTF-8.
        if (juce::CharPointer_UTF8::isValidString (name, length))
            return juce::String::fromUTF8 (name, length);

        juce::String text;
        for (int i = 0; i < length; ++i)
            text += static_cast<juce::juce_wchar> (static_cast<uint8_t> (name[i]));
        return text;
    }

    /** Presence word 1 and the name, cut at a character boundary to at most 32 bytes. */
    void setName (const juce::String& name)
    {
        setCrc (1);
        std::memset (bytes + 4, 0, nameSize);

        const char* utf8 = name.toRawUTF8();
        const size_t available = std::strlen (utf8);
        size_t length = std::min<size_t> (available, nameSize);

        // Never cut inside a multi-byte character: back up over continuation bytes.
        while (length > 0 && length < available && (static_cast<uint8_t> (utf8[length]) & 0xC0) == 0x80)
            --length;

        std::memcpy (bytes + 4, utf8, length);
    }

    /** All 36 bytes zero. */
    void clear() noexcept { std::memset (bytes, 0, size); }

    bool operator== (const IREntry& other) const noexcept { return std::memcmp (bytes, other.bytes, size) == 0; }
    bool operator!= (const IREntry& other) const noexcept { return ! (*this == other); }
};

static_assert (sizeof (IREntry) == IREntry::size, "IREntry is sent and stored byte for byte");
