/*
 * Exercises DataFile::save and DataFile::load on real files, partly by round trips and partly with
 * files assembled byte by byte. The layout checked is a little-endian 32-bit total, the key
 * length, the key bytes, the data length and the data, so a file takes 12 bytes plus key plus
 * data. A successful load returns a byte count, which may be 0, and a failed one returns -1. The
 * fixture gives each test a fresh temporary folder and deletes it afterwards; the default file
 * test works in the documents folder instead and tidies up by itself.
 */
#include <gtest/gtest.h>

#include "transport/DataFile.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

namespace
{
// Sixteen ASCII characters, hence sixteen key bytes: with 12 bytes of length fields and 2 data
// bytes a settings file comes to 30.
const juce::String settingsKey ("Dudxfknal Ilqtzb");

/** A private folder under the test HOME, removed afterwards. */
class DataFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An unused name is picked, so leftovers of an earlier run cannot disturb the file counts.
        // If the folder cannot be made, the fatal assertion keeps the test body from running.
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile ("datafile-test", {}, false);
        ASSERT_TRUE (dir.createDirectory().wasOk());
    }

    void TearDown() override
    {
        // Files cannot be removed from a folder without write permission, which one test takes
        // away, so permission is given back before the deletion.
        dir.setReadOnly (false, true);
        dir.deleteRecursively();
    }

    juce::File fileNamed (const char* name) const { return dir.getChildFile (name); }

    static juce::MemoryBlock bytesOf (const juce::File& f)
    {
        // A missing file is not reported here; it simply yields an empty block, which the caller's
        // comparison has to catch.
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return block;
    }

    static void writeBytes (const juce::File& f, const std::vector<juce::uint8>& bytes)
    {
        // ASSERT_TRUE leaves only this helper, not the calling test, which goes on with the
        // failure recorded.
        ASSERT_TRUE (f.replaceWithData (bytes.data(), bytes.size()));
    }

    /** Header fields as a test writes them by hand. */
    static void appendLE32 (std::vector<juce::uint8>& out, juce::uint32 v)
    {
        // Lowest byte first, whatever the host's byte order: 30 becomes 1E 00 00 00.
        for (int i = 0; i < 4; ++i)
            out.push_back ((juce::uint8) (v >> (8 * i)));
    }

    // Lengths are written as passed and never compared with the key or data, so a test can state a
    // wrong length on purpose.
    static std::vector<juce::uint8> handMade (juce::uint32 total, juce::uint32 keyLength, const std::string& key,
                                              juce::uint32 dataLength, const std::vector<juce::uint8>& data)
    {
        std::vector<juce::uint8> out;
        appendLE32 (out, total);
        appendLE32 (out, keyLength);
        out.insert (out.end(), key.begin(), key.end());
        appendLE32 (out, dataLength);
        out.insert (out.end(), data.begin(), data.end());
        return out;
    }

    juce::File dir;
};
} // namespace

TEST_F (DataFileTest, TwoBytesUnderTheSettingsKeyMakeA30ByteFile)
{
    const auto file = fileNamed ("settings.bin");
    const juce::uint8 prefs[] = { 0x00, 0xFF };
    ASSERT_TRUE (DataFile::save (settingsKey, prefs, 2, file.getFullPathName()));

    const auto expected = handMade (30, 16, "Dudxfknal Ilqtzb", 2, { 0x00, 0xFF });
    const auto block = bytesOf (file);
    // The size must be settled first, because memcmp reads 30 bytes from the block.
    ASSERT_EQ (block.getSize(), (size_t) 30);
    EXPECT_EQ (std::memcmp (block.getData(), expected.data(), expected.size()), 0);

    // Filled with 7 so that a load which reports 2 but writes nothing is noticed; zeros would
    // already match the first byte.
    juce::uint8 back[2] = { 7, 7 };
    EXPECT_EQ (DataFile::load (settingsKey, back, 2, file.getFullPathName()), 2);
    EXPECT_EQ (back[0], 0x00);
    EXPECT_EQ (back[1], 0xFF);
}

TEST_F (DataFileTest, KeyComparisonIsExactAndCaseSensitive)
{
    const auto path = fileNamed ("settings.bin").getFullPathName();
    const juce::uint8 prefs[] = { 1, 2 };
    ASSERT_TRUE (DataFile::save (settingsKey, prefs, 2, path));

    juce::uint8 back[2] {};
    // Besides changes of case, the list has the key one byte short and one byte long, so a match
    // on a common prefix is not enough in either direction.
    for (const char* wrong : { "Dudxfknal ilqtzb", "dudxfknal Ilqtzb", "DUDXFKNAL ILQTZB", "Dudxfknal Ilqtz",
                               "Dudxfknal Ilqtzbx", "" })
        EXPECT_EQ (DataFile::load (wrong, back, 2, path), -1) << wrong;
}

TEST_F (DataFileTest, SizeDecidesWhatIsRead)
{
    const auto path = fileNamed ("settings.bin").getFullPathName();
    const juce::uint8 prefs[] = { 0x11, 0x22 };
    ASSERT_TRUE (DataFile::save (settingsKey, prefs, 2, path));

    juce::uint8 buffer[10];
    // 0xEE marks the bytes that load has not touched.
    std::memset (buffer, 0xEE, sizeof (buffer));

    // A size of zero or less asks for the stored length only, so a caller may pass null, learn the
    // length and then provide a buffer.
    EXPECT_EQ (DataFile::load (settingsKey, buffer, 0, path), 2);  // length only
    EXPECT_EQ (DataFile::load (settingsKey, buffer, -5, path), 2);
    EXPECT_EQ (buffer[0], 0xEE) << "nothing read when only the length is asked for";
    EXPECT_EQ (DataFile::load (settingsKey, nullptr, 0, path), 2);

    // The result is the smaller of buffer size and stored length: 1 of 2 here, then 2 for a buffer
    // of 10, whose remaining bytes stay as they were.
    EXPECT_EQ (DataFile::load (settingsKey, buffer, 1, path), 1);  // short read
    EXPECT_EQ (buffer[0], 0x11);
    EXPECT_EQ (buffer[1], 0xEE);

    EXPECT_EQ (DataFile::load (settingsKey, buffer, 10, path), 2); // oversized buffer
    EXPECT_EQ (buffer[1], 0x22);
    EXPECT_EQ (buffer[2], 0xEE);
}

TEST_F (DataFileTest, FilesWhoseFieldsLieAreRejected)
{
    const std::string key = "Dudxfknal Ilqtzb";
    struct Case
    {
        const char* what;
        std::vector<juce::uint8> bytes;
    };
    // The handMade rows start from the valid 30-byte file and falsify one length. With 0x7fffffff,
    // adding the 28 bytes before the data would overflow a signed 32-bit sum. The row cut inside
    // the header states its true size of 6, so the total alone cannot expose it.
    const Case cases[] = {
        { "total above the file size", handMade (31, 16, key, 2, { 1, 2 }) },
        { "total below the file size", handMade (29, 16, key, 2, { 1, 2 }) },
        { "data length above what follows", handMade (30, 16, key, 3, { 1, 2 }) },
        { "data length far above what follows", handMade (30, 16, key, 0x7fffffff, { 1, 2 }) },
        { "data length below what follows", handMade (30, 16, key, 1, { 1, 2 }) },
        { "key length past the end", handMade (30, 200, key, 2, { 1, 2 }) },
        { "key length above 255", handMade (30, 256, key, 2, { 1, 2 }) },
        { "cut inside the header", { 6, 0, 0, 0, 16, 0 } },
        { "empty", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto f = fileNamed ("lying.bin");
        writeBytes (f, c.bytes);
        juce::uint8 buffer[4] {};
        // Asking for the length must fail as well, so the fields have to be checked before the
        // size argument matters.
        EXPECT_EQ (DataFile::load (settingsKey, buffer, 0, f.getFullPathName()), -1);
        EXPECT_EQ (DataFile::load (settingsKey, buffer, 4, f.getFullPathName()), -1);
    }
}

TEST_F (DataFileTest, MissingFileOrUnusablePathGivesMinusOne)
{
    juce::uint8 buffer[2] {};
    EXPECT_EQ (DataFile::load (settingsKey, buffer, 2, fileNamed ("absent.bin").getFullPathName()), -1);
    EXPECT_EQ (DataFile::load (settingsKey, buffer, 2, juce::String ("relative/settings.bin")), -1);
    EXPECT_FALSE (DataFile::save (settingsKey, buffer, 2, juce::String ("relative/settings.bin")));
    EXPECT_EQ (DataFile::load (settingsKey, buffer, 2, dir.getFullPathName()), -1); // a folder
}

TEST_F (DataFileTest, OverlongKeyIsRefusedInsteadOfWrittenUnreadable)
{
    const auto f = fileNamed ("long.bin");
    const juce::uint8 data[] = { 1 };
    // The letter k takes one byte in UTF-8, so the number of characters equals the number of key
    // bytes.
    const juce::String longest = juce::String::repeatedString ("k", DataFile::maxKeyBytes);
    const juce::String tooLong = longest + "k";

    EXPECT_FALSE (DataFile::save (tooLong, data, 1, f));
    EXPECT_FALSE (f.exists());

    ASSERT_TRUE (DataFile::save (longest, data, 1, f));
    EXPECT_EQ (DataFile::load (longest, nullptr, 0, f), 1);

    // A file written elsewhere with a 256-byte key is still rejected on reading.
    const std::string key256 (256, 'k');
    // The total of 269 and both lengths agree with the contents, which leaves the key length limit
    // as the reason for refusal.
    writeBytes (f, handMade ((juce::uint32) (12 + 256 + 1), 256, key256, 1, { 9 }));
    EXPECT_EQ (DataFile::load (juce::String (key256), nullptr, 0, f), -1);
}

TEST_F (DataFileTest, Utf8KeysCountBytesAndRoundTrip)
{
    // Eleven characters but 16 bytes (3 + 3 + 8 + 2), so the file takes 12 + 16 + 3 = 31 bytes;
    // counting characters would give 26.
    const auto key = juce::String::fromUTF8 ("\xe9\x9f\xb3\xe8\x89\xb2 Preset \xc3\xa9");
    const auto f = fileNamed ("utf8.bin");
    const juce::uint8 data[] = { 5, 6, 7 };
    ASSERT_TRUE (DataFile::save (key, data, 3, f));
    EXPECT_EQ (f.getSize(), 12 + (juce::int64) key.getNumBytesAsUTF8() + 3);

    juce::uint8 back[3] {};
    EXPECT_EQ (DataFile::load (key, back, 3, f), 3);
    EXPECT_EQ (back[2], 7);
}

TEST_F (DataFileTest, SaveReplacesALongerFileAndLeavesNoTemporaryFiles)
{
    const auto f = fileNamed ("preset.pelpreset");
    std::vector<juce::uint8> big (5000, 0x5A);
    ASSERT_TRUE (DataFile::save ("MZ922 Qzuwda Hylw", big.data(), (int) big.size(), f));
    const juce::uint8 small[] = { 1 };
    ASSERT_TRUE (DataFile::save ("MZ922 Qzuwda Hylw", small, 1, f));

    // The first save made 5,029 bytes; 30 now shows that nothing of its tail survived.
    EXPECT_EQ (f.getSize(), 12 + 17 + 1);
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // Hidden entries count this time, so a temporary file with a leading dot would show up.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (DataFileTest, EmptyDataAndBadArguments)
{
    const auto f = fileNamed ("empty.bin");
    // Null is accepted together with size 0: the file is 12 + 16 bytes, and its load gives 0,
    // which differs from the -1 of a failure.
    ASSERT_TRUE (DataFile::save (settingsKey, nullptr, 0, f));
    EXPECT_EQ (f.getSize(), 28);
    EXPECT_EQ (DataFile::load (settingsKey, nullptr, 0, f), 0);

    juce::uint8 buffer[4] {};
    EXPECT_EQ (DataFile::load (settingsKey, buffer, 4, f), 0);

    EXPECT_FALSE (DataFile::save (settingsKey, nullptr, 4, fileNamed ("x.bin")));
    EXPECT_FALSE (DataFile::save (settingsKey, buffer, -1, fileNamed ("x.bin")));
    EXPECT_FALSE (fileNamed ("x.bin").exists());
    EXPECT_FALSE (DataFile::save (settingsKey, buffer, 4, dir)) << "a folder is not replaced";
    EXPECT_TRUE (dir.isDirectory());
}

TEST_F (DataFileTest, DefaultFileLivesInDocumentsAndServesEmptyNames)
{
    // Both kinds of slash separate folders, and the folders exist before anything is saved.
    DataFile::setDefaultFile ("PEL/Sub\\Deeper", "prefs.bin");
    const auto docs = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto expected = docs.getChildFile ("PEL").getChildFile ("Sub").getChildFile ("Deeper").getChildFile ("prefs.bin");
    EXPECT_EQ (DataFile::getDefaultFile(), expected);
    EXPECT_TRUE (expected.getParentDirectory().isDirectory());

    const juce::uint8 prefs[] = { 0x01, 0x07 };
    ASSERT_TRUE (DataFile::save (settingsKey, prefs, 2));
    EXPECT_EQ (expected.getSize(), 30);

    juce::uint8 back[2] {};
    EXPECT_EQ (DataFile::load (settingsKey, back, 2), 2);
    EXPECT_EQ (back[1], 0x07);

    // The default file outlives the test, so it is moved out of the folder that is about to be
    // deleted.
    DataFile::setDefaultFile ("PEL", "prefs.bin");
    EXPECT_EQ (DataFile::getDefaultFile(), docs.getChildFile ("PEL").getChildFile ("prefs.bin"));
    expected.getParentDirectory().getParentDirectory().deleteRecursively();
}

TEST_F (DataFileTest, FailedWriteLeavesTheOldFileIntact)
{
    const auto f = fileNamed ("settings.bin");
    const juce::uint8 prefs[] = { 0x00, 0x03 };
    ASSERT_TRUE (DataFile::save (settingsKey, prefs, 2, f));
    const auto before = bytesOf (f);

    // Writes beyond 1 KiB fail for this process, even for root.
    constexpr rlim_t limitBytes = 1024;
    rlimit old {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process; once ignored, the write beyond the limit returns an
    // error instead.
    auto* previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, because raising it again up to the untouched hard limit
    // needs no privilege.
    small.rlim_cur = limitBytes;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    std::vector<juce::uint8> big (4 * limitBytes, 0x42);
    const bool saved = DataFile::save (settingsKey, big.data(), (int) big.size(), f);

    // Limit and handler apply to the whole process, so both are put back before anything else can
    // write or fail.
    setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (saved);
    EXPECT_EQ (bytesOf (f), before);
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "temporary file left";

    juce::uint8 back[2] {};
    EXPECT_EQ (DataFile::load (settingsKey, back, 2, f), 2);
    EXPECT_EQ (back[1], 0x03);
}

TEST_F (DataFileTest, UnwritableFolderFailsTheSaveAndKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root; the file size limit test covers the failure";

    const auto f = fileNamed ("settings.bin");
    const juce::uint8 prefs[] = { 0x00, 0x04 };
    ASSERT_TRUE (DataFile::save (settingsKey, prefs, 2, f));
    const auto before = bytesOf (f);

    // Only the folder loses write permission, settings.bin itself stays writable. A save that
    // overwrote the file in place would therefore succeed and be caught here.
    ASSERT_TRUE (dir.setReadOnly (true));
    const juce::uint8 other[] = { 0x01, 0x05 };
    EXPECT_FALSE (DataFile::save (settingsKey, other, 2, f));
    dir.setReadOnly (false);

    EXPECT_EQ (bytesOf (f), before);
}
