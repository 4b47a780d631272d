#pragma once

// Shared pieces of the bad-reply tests: well-formed replies to spoil, a cut, a snapshot of
// everything a reply could change, and a table row of checker, reply and verdict.

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <initializer_list>
#include <vector>

#include "protocol/IREntry.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "protocol/SysexCodec.h"
#include "protocol/UserDataBase.h"
#include "support/Waits.h"

namespace badreplies
{
inline juce::MidiMessage message (const sysex::Bytes& b)
{
    return juce::MidiMessage (b.data(), static_cast<int> (b.size()));
}

/** A well-formed part reply cmd 02 n p with a pair-coded part of partSize bytes of fill. */
inline sysex::Bytes partReply (uint8_t command, uint8_t n, uint8_t part, int partSize, uint8_t fill)
{
    constexpr size_t dataAt = 8;
    std::vector<uint8_t> data (static_cast<size_t> (partSize), fill);
    sysex::Bytes m { 0xF0, 0x43, 0x58, 0x70, command, 0x02, n, part };
    m.resize (dataAt + static_cast<size_t> (sysex::wordsWireLength (partSize)));
    sysex::wordsTo7Bit (data.data(), m.data() + dataAt, partSize);
    m.push_back (0xF7);
    return m;
}

/** A well-formed impulse-response entry reply cmd 02 n named "Stray". */
inline sysex::Bytes entryReply (uint8_t command, uint8_t n)
{
    constexpr size_t dataAt = 7;
    IREntry e;
    e.setName ("Stray");
    sysex::Bytes m { 0xF0, 0x43, 0x58, 0x70, command, 0x02, n };
    m.resize (dataAt + static_cast<size_t> (sysex::wordsWireLength (IREntry::size)));
    sysex::wordsTo7Bit (e.bytes, m.data() + dataAt, IREntry::size);
    m.push_back (0xF7);
    return m;
}

/** The message cut to length bytes, its last byte made F7. */
inline sysex::Bytes cut (sysex::Bytes b, size_t length)
{
    b.resize (length);
    b.back() = 0xF7;
    return b;
}

/** Everything a reply could change, for "nothing changed" comparisons. */
inline std::vector<std::vector<uint8_t>> snapshot (UserDataBase& s)
{
    std::vector<std::vector<uint8_t>> all { s.getCurrentPresetCopy(), s.getSystemSetCopy(), s.getMidiCCTableCopy(),
                                            s.getDeviceStateBlock(), s.getDrumBlockCopy(), s.getLooperBlockCopy() };
    for (uint32_t n = 0; n < static_cast<uint32_t> (s.getModel().presetCount); ++n)
        all.push_back (s.getPresetCopy (n));
    for (int n = 0; n < s.getModel().presetCount; ++n)
    {
        const auto e = s.getPresetIREntryCopy (static_cast<uint8_t> (n));
        all.emplace_back (e.bytes, e.bytes + IREntry::size);
    }
    for (int n = 0; n < s.getModel().collectionSlots; ++n)
    {
        const auto e = s.getCollectionIREntryCopy (static_cast<uint8_t> (n));
        all.emplace_back (e.bytes, e.bytes + IREntry::size);
    }
    return all;
}

using CheckerMember = int (PelMidiTransmissionBase::*) (const juce::MidiMessage&, const PelMidiTransmissionBase::SendData*);

/** One row: what is wrong, the checker that gets the reply, the reply and its verdict. */
struct BadReply
{
    const char* what;
    CheckerMember checker;
    sysex::Bytes reply;
    int expected;
};

/** Hands every row's reply to its checker (with no waiting request) and checks the verdict. */
inline void expectVerdicts (PelMidiTransmissionBase& protocol, std::initializer_list<BadReply> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ ((protocol.*c.checker) (message (c.reply), nullptr), c.expected) << protocol.getModel().name << ": " << c.what;
}

/** A test whose singletons are deleted before it and, after pending hand-overs ran, after it. */
template <typename... Singletons>
class FreshSingletonsTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override
    {
        EXPECT_TRUE (waits::handOversRan());
        reset();
    }

    static void reset() { (Singletons::deleteInstance(), ...); }
};
} // namespace badreplies
