// Cached impulse-response records, their folders and file operations, the WAV header and
// the exported WAV file.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include "KrFilesTestSupport.h"
#include "protocol/UserDataKR212.h"
#include "protocol/UserDataKR58.h"

namespace
{
// The value is put together from single bytes, lowest first, so the checks depend neither on the
// host's byte order nor on alignment: 24 18 00 00 gives 0x1824, which is 6180.
uint32_t le32 (const uint8_t* p)
{
    return static_cast<uint32_t> (p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24));
}

uint16_t le16 (const uint8_t* p)
{
    return static_cast<uint16_t> (p[0] | (p[1] << 8));
}

// The values rise from -0.5 * scale at element 0 through zero at 1024 to just under 0.5 * scale at
// 2047. With a scale other than zero no two elements are equal, so a reversed or shifted copy
// cannot pass for the original.
std::vector<float> ramp (float scale)
{
    std::vector<float> s (2048);
    for (int i = 0; i < 2048; ++i)
        s[static_cast<size_t> (i)] = scale * static_cast<float> (i - 1024) / 2048.0f;
    return s;
}

// The remainder keeps each value within 0 to 305. Values above 255 need both bytes, so they show a
// wrong byte order: curve (4) ends with (1797 + 4) % 306 = 271, or 0x010F.
std::vector<int16_t> curve (int seed)
{
    std::vector<int16_t> c (600);
    for (int i = 0; i < 600; ++i)
        c[static_cast<size_t> (i)] = static_cast<int16_t> ((i * 3 + seed) % 306);
    return c;
}

/** Limits the size of files this process may write while it exists (root ignores file
    permissions, so this is how a failing write is made). */
class FileSizeLimit
{
public:
    // SIGXFSZ has to be ignored first: its default action ends the process, while an ignored
    // signal lets the write past the limit return an error that the code under test can report.
    explicit FileSizeLimit (rlim_t bytes)
    {
        ::signal (SIGXFSZ, SIG_IGN);
        ::getrlimit (RLIMIT_FSIZE, &saved);
        // Only the soft limit is lowered. The hard limit stays as it was, because a process
        // without privileges could not raise it again in the destructor.
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limited);
    }
    // The file size limit comes back here, but SIGXFSZ stays ignored for the rest of the process.
    ~FileSizeLimit() { ::setrlimit (RLIMIT_FSIZE, &saved); }

private:
    rlimit saved {};
};

class IRFiles : public ::testing::Test
{
protected:
    // Storage is cleaned before each test as well as after it, since a run that was cut short
    // never reaches TearDown and leaves its records behind.
    void SetUp() override { krfiles::cleanStorage(); }
    void TearDown() override
    {
        // The instances outlive a test body, so they are deleted to keep names and the current
        // preset index from reaching the next test. Cleaning the storage comes last, so files they
        // might still leave go too.
        UserDataKR58::deleteInstance();
        UserDataKR212::deleteInstance();
        krfiles::cleanStorage();
    }
};
} // namespace

TEST_F (IRFiles, RecordLayoutAndHeaderBytes)
{
    const auto samples = ramp (1.0f);
    const auto values = curve (4);
    const auto r = IRFileRecord::make (7, "Greenback", samples.data(), values.data());

    // The size is the sum of the parts checked below: 40 bytes before the WAV header, 44 of
    // header, 2048 * 4 of float samples (from offset 84) and 600 * 2 of curve values (from offset
    // 8276).
    EXPECT_EQ (sizeof (IRFileRecord), 9476u);
    EXPECT_EQ (le32 (r.bytes), 7u);
    EXPECT_EQ (le32 (r.bytes + 4), 1u);
    EXPECT_EQ (0, std::memcmp (r.bytes + 8, "Greenback\0", 10));

    const uint8_t* h = r.bytes + 40;
    EXPECT_EQ (0, std::memcmp (h, "RIFF", 4));
    // A RIFF size leaves out its own first eight bytes: 44 + 6144 - 8 = 6180.
    EXPECT_EQ (le32 (h + 4), 6180u);
    EXPECT_EQ (0, std::memcmp (h + 8, "WAVE", 4));
    EXPECT_EQ (0, std::memcmp (h + 12, "fmt ", 4));
    EXPECT_EQ (le32 (h + 16), 16u);
    EXPECT_EQ (le16 (h + 20), 1);
    EXPECT_EQ (le16 (h + 22), 1);
    EXPECT_EQ (le32 (h + 24), 48000u);
    EXPECT_EQ (le32 (h + 28), 144000u);
    EXPECT_EQ (le16 (h + 32), 3);
    EXPECT_EQ (le16 (h + 34), 24);
    EXPECT_EQ (0, std::memcmp (h + 36, "data", 4));
    // The header describes 24-bit samples, 2048 * 3 bytes, although the record stores 4-byte
    // floats behind it. The record's bytes from offset 40 are therefore not a playable WAV file as
    // they stand.
    EXPECT_EQ (le32 (h + 40), 6144u);

    float first, last;
    std::memcpy (&first, r.bytes + 84, 4);
    std::memcpy (&last, r.bytes + 84 + 4 * 2047, 4);
    // The record keeps the samples in the order they were given and bit for bit; reversing and
    // conversion to 24 bits belong to the export.
    EXPECT_EQ (first, samples.front());
    EXPECT_EQ (last, samples.back());
    EXPECT_EQ (static_cast<int16_t> (le16 (r.bytes + 8276 + 2 * 599)), values[599]);
}

TEST_F (IRFiles, ExportedWavHoldsTheHeaderAndTwentyFourBitSamplesInTimeOrder)
{
    // Buffer order: element 2047 is the first sample of the response.
    std::vector<float> buffer (2048, 0.0f);
    // The peak is exactly full scale, so nothing is scaled. 1.0 * 8388608 is one past the largest
    // code and becomes 0x7FFFFF, while -1.0 fits as 0x800000; -0.125 gives -1048576, stored as 00
    // 00 F0.
    const float timeOrder[] = { 1.0f, -1.0f, 0.5f, -0.25f, 0.75f, -0.125f, 0.0f };
    for (int i = 0; i < 7; ++i)
        buffer[static_cast<size_t> (2047 - i)] = timeOrder[i];
    buffer[0] = 0.125f; // the last sample

    const auto file = irdata::makeWavFile (buffer.data());
    ASSERT_EQ (file.getSize(), 6188u);

    IRFileRecord reference;
    irdata::fillWavHeader (reference.header());
    EXPECT_EQ (0, std::memcmp (file.getData(), reference.header(), 44));

    const auto* s = static_cast<const uint8_t*> (file.getData()) + 44;
    const uint8_t expected[][3] = { { 0xFF, 0xFF, 0x7F }, { 0x00, 0x00, 0x80 }, { 0x00, 0x00, 0x40 }, { 0x00, 0x00, 0xE0 },
                                    { 0x00, 0x00, 0x60 }, { 0x00, 0x00, 0xF0 }, { 0x00, 0x00, 0x00 } };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (0, std::memcmp (s + 3 * i, expected[i], 3)) << "sample " << i;
    EXPECT_EQ (0, std::memcmp (s + 3 * 2047, "\x00\x00\x10", 3));

    // Any WAV reader takes it as 2,048 frames of 24-bit mono at 48 kHz.
    juce::WavAudioFormat wav;
    // The last argument makes the format delete the stream if no reader can be made; otherwise the
    // reader owns it.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (file, false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->lengthInSamples, 2048);
}

TEST_F (IRFiles, RecordsLiveInTheModelsFoldersNamedBySlot)
{
    auto& state = *UserDataKR58::getInstance();
    const auto folder = krfiles::documents().getChildFile ("PEL/KR58");
    EXPECT_EQ (state.getPresetIRFilePath (5), folder.getChildFile ("IR5.bin"));
    EXPECT_EQ (state.getCollectionIRFilePath (5), folder.getChildFile ("IRCollection/IR5.bin"));
    EXPECT_EQ (UserDataKR212::getInstance()->getCollectionIRFolder(), krfiles::documents().getChildFile ("PEL/KR212/IRCollection"));

    // Missing: an all-zero record.
    const auto empty = state.readPresetIRFile (7);
    EXPECT_EQ (empty, IRFileRecord {});
    EXPECT_FALSE (empty.getEntry().hasResponse());

    const auto samples = ramp (0.5f);
    const auto record = IRFileRecord::make (7, "Cab", samples.data(), nullptr);
    // No slot is passed: the one inside the record picks the file, here IR7.bin.
    ASSERT_TRUE (state.writePresetIRFile (&record));
    EXPECT_EQ (folder.getChildFile ("IR7.bin").getSize(), 9476);
    EXPECT_EQ (state.readPresetIRFile (7), record);

    // Slots beyond the model are refused on writing and ignored on deleting.
    auto beyond = record;
    beyond.setSlot (128);
    EXPECT_FALSE (state.writePresetIRFile (&beyond));
    // The low byte of 263 is 7, so a slot cut to eight bits would pass the range check and
    // overwrite IR7.bin.
    beyond.setSlot (256 + 7);
    EXPECT_FALSE (state.writePresetIRFile (&beyond));
    EXPECT_FALSE (state.writePresetIRFile (nullptr));
    state.deletePresetIRFile (128);
    EXPECT_TRUE (folder.getChildFile ("IR7.bin").existsAsFile());

    // The collection has a smaller range than the presets: 23 is accepted and 24 refused.
    auto collection = record;
    collection.setSlot (23);
    EXPECT_TRUE (state.writeCollectionIRFile (&collection));
    collection.setSlot (24);
    EXPECT_FALSE (state.writeCollectionIRFile (&collection));
    EXPECT_TRUE (folder.getChildFile ("IRCollection/IR23.bin").existsAsFile());

    // A shorter file is read as far as it goes.
    folder.getChildFile ("IR9.bin").replaceWithData (record.bytes, 100);
    // The 100 bytes end four floats into the samples, and the rest reads as zero. The slot inside
    // still says 7 although the file is IR9.bin, so reading does not correct it to the file's
    // name.
    const auto partial = state.readPresetIRFile (9);
    EXPECT_EQ (0, std::memcmp (partial.bytes, record.bytes, 100));
    EXPECT_EQ (partial.bytes[100], 0);
}

TEST_F (IRFiles, MoveAndSwapFollowThePresets)
{
    auto& state = *UserDataKR58::getInstance();
    const auto a = ramp (0.25f);
    const auto r3 = IRFileRecord::make (3, "Three", a.data(), nullptr);
    ASSERT_TRUE (state.writePresetIRFile (&r3));

    // The current preset (0) has no response: the target ends without a record.
    auto other = IRFileRecord::make (9, "Nine", a.data(), nullptr);
    ASSERT_TRUE (state.writePresetIRFile (&other));
    state.moveCurrentPresetIRFileTo (9);
    EXPECT_FALSE (state.getPresetIRFilePath (9).existsAsFile());

    // A record that is not the current preset's response (its entry names another) is not
    // given to the target either.
    state.setCurrentPresetIndex (3);
    // Only the name held by the state changes. The record on disk still says "Three", and this
    // mismatch is what blocks the copy.
    state.setPresetIRName (3, "Other");
    state.moveCurrentPresetIRFileTo (10);
    EXPECT_FALSE (state.getPresetIRFilePath (10).existsAsFile());

    // With its own, it is copied, not moved.
    state.setPresetIRName (3, "Three");
    state.moveCurrentPresetIRFileTo (10);
    EXPECT_TRUE (state.getPresetIRFilePath (3).existsAsFile());
    const auto copy = state.readPresetIRFile (10);
    EXPECT_EQ (copy.getSlot(), 10);
    // The first four bytes hold the slot, which becomes 10 in the copy; name, header, samples and
    // curve must match the source.
    EXPECT_EQ (0, std::memcmp (copy.bytes + 4, r3.bytes + 4, IRFileRecord::size - 4));

    // Swap where only one side has a record.
    state.swapPresetIRFiles (3, 20);
    EXPECT_FALSE (state.getPresetIRFilePath (3).existsAsFile());
    EXPECT_EQ (state.readPresetIRFile (20).getSlot(), 20);
    EXPECT_EQ (state.readPresetIRFile (20).getEntry().getName(), "Three");
}

TEST_F (IRFiles, AFailedWriteLeavesThePreviousRecord)
{
    auto& state = *UserDataKR58::getInstance();
    const auto a = ramp (0.25f);
    const auto old = IRFileRecord::make (4, "Old", a.data(), nullptr);
    ASSERT_TRUE (state.writePresetIRFile (&old));

    const auto fresh = IRFileRecord::make (4, "New", a.data(), nullptr);
    {
        // 4096 bytes is less than half a record, so the write breaks off partway. The inner scope
        // lifts the limit before the checks and writes that follow.
        FileSizeLimit limit (4096);
        EXPECT_FALSE (state.writePresetIRFile (&fresh));
    }
    // Comparing the whole record shows that the failed write did not touch the old file, which
    // writing in place would have cut short or mixed.
    EXPECT_EQ (state.readPresetIRFile (4), old);

    // A folder that cannot be made (a file stands where it would be).
    krfiles::documents().getChildFile ("PEL/KR212").deleteRecursively();
    krfiles::documents().getChildFile ("PEL").createDirectory();
    krfiles::documents().getChildFile ("PEL/KR212").replaceWithText ("in the way");
    const auto r = IRFileRecord::make (1, "X", a.data(), nullptr);
    EXPECT_FALSE (UserDataKR212::getInstance()->writePresetIRFile (&r));

    // Nothing half-written is left beside the record.
    for (const auto& entry : juce::RangedDirectoryIterator (krfiles::documents().getChildFile ("PEL/KR58"), false, "*",
                                                           juce::File::findFiles))
        EXPECT_EQ (entry.getFile().getFileName(), "IR4.bin");
}
