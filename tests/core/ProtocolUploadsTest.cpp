// Neural-model slots and the boot-up picture against the simulated device.

#include <gtest/gtest.h>

#include "KrFilesTestSupport.h"

using namespace sysex;
using krfiles::sentWith;

namespace
{
// The name must fit in the first 32 bytes, which are zeroed so that a shorter one ends in zeros.
// Bytes 32 to 111 get a nonzero pattern, and the last 16 stay zero.
std::array<uint8_t, 128> infoRecord (const char* name)
{
    std::array<uint8_t, 128> info {};
    for (int i = 0; i < 112; ++i)
        info[static_cast<size_t> (i)] = static_cast<uint8_t> (0x30 + i % 40);
    std::fill_n (info.begin(), 32, uint8_t { 0 });
    std::memcpy (info.data(), name, std::strlen (name));
    return info;
}

// The header starts after the six plain bytes F0 43 58 70, command and sub-command. Nothing checks
// the length here, so pass only messages that hold a whole packed header.
ChunkHeader headerOf (const Bytes& m)
{
    uint8_t header[ChunkHeader::size];
    bytesFrom7Bit (m.data() + 6, header, ChunkHeader::size);
    return ChunkHeader::read (header);
}

juce::MidiMessage message (const Bytes& b)
{
    return juce::MidiMessage (b.data(), static_cast<int> (b.size()));
}

/** Slots the simulated devices report. */
constexpr int deviceSlots = sim::KrFamilyProfile::neuralSlotsOfADevice;

/** The names of every slot: the given ones first, the rest empty. */
juce::StringArray slotNames (juce::StringArray named)
{
    while (named.size() < deviceSlots)
        named.add ({});
    return named;
}

class ProtocolUploads : public ::testing::Test
{
protected:
    void TearDown() override { krfiles::cleanStorage(); }
};
} // namespace

TEST_F (ProtocolUploads, NeuralSlotsAreListedAtStartUp)
{
    for (const auto& model : { sim::krKr58(), sim::krKr58Mk2(), sim::krKr916(), sim::krKr580Mk2() })
    {
        auto h = std::make_unique<sim::KrHarness> (model);
        ASSERT_TRUE (h->runStartUp());
        // One notification per slot is awaited, because the list of names is complete only after
        // the last of them.
        ASSERT_TRUE (h->bus.waitPosted (NOTIFY_BLACKBOX_INFO, deviceSlots)) << model.name;
        EXPECT_EQ (h->state().getBlackBoxNames(), slotNames ({ "Tweed", "Plexi", "Recto" }));
        EXPECT_EQ (h->bus.count (NOTIFY_BLACKBOX_GENERATION), 1);
    }
}

TEST_F (ProtocolUploads, ModelUploadIsAnInfoChunkAndSixtyOneDataChunks)
{
    auto h = krfiles::startDevice (sim::krKr58());

    std::vector<uint8_t> first (4096), second (4096);
    for (int i = 0; i < 4096; ++i)
    {
        // The halves get different patterns, so swapped halves or a chunk stored at a wrong offset
        // would fail the payload comparison below.
        first[static_cast<size_t> (i)] = static_cast<uint8_t> (i * 7);
        second[static_cast<size_t> (i)] = static_cast<uint8_t> (255 - i % 251);
    }

    constexpr uint8_t slot = 1;
    h->state().setBlackBoxSelection (slot);
    h->protocol().setBlackBoxInfo (0, slot, infoRecord ("Brown Sound"), false);
    h->protocol().loadBlackBox (0, slot, 3, first.data(), second.data());
    h->protocol().getAllBlackBoxInfo();
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_BLACKBOX_LOADED));
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_BLACKBOX_INFO, deviceSlots));
    ASSERT_TRUE (h->engine.sentAndAnswered());

    const auto sets = sentWith (*h, CMD_NEURAL_SLOT, SUB_SET);
    ASSERT_EQ (sets.size(), 62u);
    // The 12 header bytes and 128 info bytes make 140, which pack into 160 wire bytes; six in
    // front and the closing F7 give 167.
    EXPECT_EQ (sets[0].size(), 167u);
    const auto info = headerOf (sets[0]);
    EXPECT_EQ (info.kind, 3);
    EXPECT_EQ (info.offset, 0u);
    EXPECT_EQ (info.total, 128u);

    // The two halves travel as one payload of 8192 bytes. At 136 bytes a chunk, 60 chunks cover
    // 8160 and the 61st carries the last 32: 12 + 32 bytes pack into 51, plus 7 is 58.
    for (size_t i = 1; i < sets.size(); ++i)
    {
        const auto h1 = headerOf (sets[i]);
        EXPECT_EQ (h1.kind, 1);
        EXPECT_EQ (h1.subKind, 3);
        EXPECT_EQ (h1.slot, slot);
        EXPECT_EQ (h1.total, 8192u);
        EXPECT_EQ (h1.offset, static_cast<uint32_t> ((i - 1) * 136));
        EXPECT_EQ (sets[i].size(), i < 61 ? 177u : 58u) << i;
    }
    EXPECT_EQ (headerOf (sets.back()).offset, 8160u);

    EXPECT_EQ (h->bus.count (NOTIFY_BLACKBOX_LOADED), 1);
    EXPECT_EQ (sentWith (*h, CMD_NEURAL_SLOT, SUB_GET).size(), (size_t) deviceSlots);
    EXPECT_EQ (h->state().getBlackBoxName (1), "Brown Sound");

    // The simulated device's profile is read under its lock, which is declared after the harness
    // and so released before the harness is destroyed.
    const auto lock = h->device->lockState();
    std::vector<uint8_t> payload (first);
    payload.insert (payload.end(), second.begin(), second.end());
    EXPECT_EQ (h->profile().neuralModels[slot], payload);
    EXPECT_EQ (h->profile().neuralModelKinds[slot], 3);
    const auto stored = h->profile().neuralInfo[slot];
    ASSERT_EQ (stored.size(), 128u);
    EXPECT_TRUE (std::equal (stored.begin() + 112, stored.end(), std::vector<uint8_t> (16, 0).begin()));
}

TEST_F (ProtocolUploads, DeleteEmptiesTheSlotAndReadsTheNamesAgain)
{
    auto h = krfiles::startDevice (sim::krKr58Mk2());

    // The test itself asks for no names, so the notifications awaited next come from the delete.
    h->protocol().deleteBlackBox (0, 2);
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_BLACKBOX_INFO, deviceSlots));
    ASSERT_TRUE (h->engine.waitQueueEmpty());

    const auto sets = sentWith (*h, CMD_NEURAL_SLOT, SUB_SET);
    ASSERT_EQ (sets.size(), 1u);
    // A delete is as long as a full data chunk: 12 + 136 bytes pack into 170, plus 7.
    EXPECT_EQ (sets[0].size(), 177u);
    EXPECT_EQ (headerOf (sets[0]).kind, 6);
    EXPECT_EQ (headerOf (sets[0]).slot, 2);
    EXPECT_EQ (h->state().getBlackBoxNames(), slotNames ({ "Tweed", "Plexi" }));
}

TEST_F (ProtocolUploads, OnlyTheAcknowledgementOfTheWaitingChunkCountsAndReleasesIt)
{
    // The checks are called directly, without a harness; 0 means that the reply is accepted and -1
    // that it is not.
    auto& protocol = *PelMidiTransmissionKR58::getInstance();

    // Only the header is packed, with no data behind it: 12 bytes become 14, so the message is 21
    // bytes long.
    const auto chunk = [] (uint8_t kind, uint32_t offset, uint8_t sub) {
        ChunkHeader h;
        h.slot = 1;
        h.kind = kind;
        h.offset = offset;
        h.total = 8192;
        uint8_t block[ChunkHeader::size];
        h.write (block);
        Bytes m { 0xF0, 0x43, 0x58, 0x70, 0x58, sub };
        m.resize (6 + packedLength (ChunkHeader::size));
        bytesTo7Bit (block, m.data() + 6, ChunkHeader::size);
        m.push_back (0xF7);
        return m;
    };

    PelMidiTransmissionBase::SendData waiting;
    waiting.message = message (chunk (1, 8160, SUB_SET));

    // 8024 is 8160 - 136, so slot, kind and total all match and the offset alone decides.
    EXPECT_EQ (protocol.loadBlackBox_Check (message (chunk (1, 8024, SUB_ACK)), &waiting), -1); // late, for the one before
    EXPECT_EQ (protocol.loadBlackBox_Check (message (chunk (1, 8160, SUB_ACK)), &waiting), 0);
    // A single byte after the sub-command cannot hold a packed header.
    EXPECT_EQ (protocol.loadBlackBox_Check (message ({ 0xF0, 0x43, 0x58, 0x70, 0x58, 0x03, 0x00, 0xF7 }), &waiting), -1); // short
    EXPECT_EQ (protocol.loadBlackBox_Check (message (chunk (1, 8160, SUB_DATA)), &waiting), -1);
    EXPECT_EQ (protocol.setBlackBoxInfo_Check (message (chunk (3, 0, SUB_ACK)), nullptr), 0);
    EXPECT_EQ (protocol.deleteBlackBox_Check (message (chunk (6, 0, SUB_ACK)), nullptr), 0);

    PelMidiTransmissionKR58::deleteInstance();
    UserDataKR58::deleteInstance();
}

TEST_F (ProtocolUploads, Kr212SendsNoNeuralRequests)
{
    auto h = krfiles::startDevice (sim::krKr212());
    std::vector<uint8_t> half (4096, 1);
    h->protocol().setBlackBoxInfo (0, 0, infoRecord ("X"), false);
    h->protocol().loadBlackBox (0, 0, 0, half.data(), half.data());
    h->protocol().deleteBlackBox (0, 0);
    // The wait has to come first: a request still in the queue would leave the log empty and hide
    // the failure.
    ASSERT_TRUE (h->engine.waitQueueEmpty());
    EXPECT_TRUE (h->device->received().empty());
}

//==============================================================================
TEST_F (ProtocolUploads, BootPictureTravelsInSixThousandPiecesWithTheirOffsets)
{
    auto h = krfiles::startDevice (sim::krKr58());

    std::vector<uint8_t> picture (768000);
    // i * 31 alone repeats every 256 bytes; i / 1600 shifts the pattern by one after each 1600
    // bytes.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint8_t> ((i * 31 + i / 1600) & 0xFF);
    picture[0] = 0x1F; // a pixel of 0xF81F, low byte first
    picture[1] = 0xF8;

    h->protocol().loadBootUpPicture (picture.data(), static_cast<int> (picture.size()));
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_BOOT_PICTURE_UPLOAD_DONE));
    ASSERT_TRUE (h->engine.sentAndAnswered());

    const auto pieces = sentWith (*h, CMD_BOOT_PICTURE, SUB_SET);
    // 768000 / 128 = 6000. Each block is 4 offset bytes and 128 picture bytes, or 66 words of
    // three wire bytes: 198 + 7 = 205.
    ASSERT_EQ (pieces.size(), 6000u);
    for (const auto& p : pieces)
        ASSERT_EQ (p.size(), 205u);

    const auto offsetBytes = [&pieces] (size_t i) { return Bytes (pieces[i].begin() + 6, pieces[i].begin() + 12); };
    EXPECT_EQ (offsetBytes (0), (Bytes { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 }));
    EXPECT_EQ (offsetBytes (1), (Bytes { 0x02, 0x00, 0x00, 0x00, 0x00, 0x00 }));
    EXPECT_EQ (offsetBytes (2), (Bytes { 0x00, 0x00, 0x01, 0x00, 0x00, 0x00 }));
    // 5999 * 128 = 767872, which is 80 B7 0B 00 low byte first. The pairs 80B7 and 0B00 each split
    // into 2, 7 and 7 bits: 02 01 37 and 00 16 00.
    EXPECT_EQ (offsetBytes (5999), (Bytes { 0x02, 0x01, 0x37, 0x00, 0x16, 0x00 }));
    // The first two picture bytes pair up as 1FF8, which gives 00, 3F and 78.
    EXPECT_EQ (Bytes (pieces[0].begin() + 12, pieces[0].begin() + 15), (Bytes { 0x00, 0x3F, 0x78 }));

    const auto entries = h->bus.entries();
    ASSERT_FALSE (entries.empty());
    EXPECT_EQ (entries.front().id, NOTIFY_BOOT_PICTURE_UPLOAD_START);
    EXPECT_EQ (entries.front().intPayload(), 768000);
    EXPECT_EQ (entries.front().size, 4);
    EXPECT_GE (h->bus.count (NOTIFY_BOOT_PICTURE_UPLOAD_PROGRESS), 1);
    for (const auto& e : entries)
        if (e.id == NOTIFY_BOOT_PICTURE_UPLOAD_DONE)
        {
            EXPECT_EQ (e.intPayload(), 768000);
        }

    const auto lock = h->device->lockState();
    EXPECT_EQ (h->profile().bootPicture, picture);
}

TEST_F (ProtocolUploads, AShortPictureEndsInAZeroFilledPiece)
{
    auto h = krfiles::startDevice (sim::krKr58());
    std::vector<uint8_t> picture (300, 0xAB);

    h->protocol().loadBootUpPicture (picture.data(), static_cast<int> (picture.size()));
    ASSERT_TRUE (h->engine.sentAndAnswered());

    const auto pieces = sentWith (*h, CMD_BOOT_PICTURE, SUB_SET);
    // 300 bytes fill two pieces of 128 and leave 44 for the third, at block bytes 4 to 47; the
    // rest is zero.
    ASSERT_EQ (pieces.size(), 3u);
    uint8_t block[blockSize];
    wordsFrom7Bit (pieces[2].data() + 6, block, blockSize);
    EXPECT_EQ (block[4 + 43], 0xAB);
    EXPECT_EQ (block[4 + 44], 0x00);
    // The size announced is the padded one, 3 * 128, not the 300 bytes passed in.
    EXPECT_EQ (h->bus.entries().front().intPayload(), 384);
}
