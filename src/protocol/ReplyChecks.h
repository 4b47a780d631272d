#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <initializer_list>

#include "protocol/SysexCodec.h"
#include "transport/PEL_MIDI_IO.h"

/** Small tests every reply checker of the impulse-response, file and upload members makes
    before it reads a reply. */
namespace replychecks
{
/** Byte positions in replies (byte 0 is F0). */
inline constexpr int b6 = 6;
inline constexpr int b7 = 7;

/** A reply must hold every byte up to index last and then its F7. */
constexpr int lengthFor (int lastIndexRead) noexcept { return lastIndexRead + 2; }

inline const uint8_t* bytesOf (const juce::MidiMessage& m) noexcept { return m.getRawData(); }
inline int sizeOf (const juce::MidiMessage& m) noexcept { return m.getRawDataSize(); }

/** Command and sub-command match and the reply is at least minLength bytes. */
inline bool isReply (const juce::MidiMessage& m, uint8_t command, uint8_t sub, int minLength)
{
    return sysex::isMessage (bytesOf (m), sizeOf (m), command, sub, minLength);
}

/** True when reply and request both hold position at before their F7 and agree there. */
inline bool sameByteAt (const juce::MidiMessage& reply, const juce::MidiMessage& request, int at)
{
    return at < sizeOf (request) - 1 && at < sizeOf (reply) - 1 && bytesOf (request)[at] == bytesOf (reply)[at];
}

/** True when the bytes at the given positions of the reply equal those of the waiting
    request (or when there is no request to compare with): a reply to a resent or duplicated
    request must not be taken for the reply of the next request of the same command. */
inline bool sameIndexes (const juce::MidiMessage& reply, const juce::PEL_MIDI_IO::SendData* request,
                         std::initializer_list<int> positions)
{
    if (request == nullptr)
        return true;

    for (int at : positions)
        if (! sameByteAt (reply, request->message, at))
            return false;
    return true;
}

/** sameIndexes over count positions from first on. */
inline bool sameIndexRange (const juce::MidiMessage& reply, const juce::PEL_MIDI_IO::SendData* request, int first, int count)
{
    if (request == nullptr)
        return true;

    for (int at = first; at < first + count; ++at)
        if (! sameByteAt (reply, request->message, at))
            return false;
    return true;
}
} // namespace replychecks
