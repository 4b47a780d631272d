// TVB-550 ".pelpreset" files: record and file layouts, exports and imports through the
// simulated device (with their impulse responses), older forms, and hostile files.

#include <gtest/gtest.h>

#include <cstring>

#include "protocol/tvb550/PelPresetFile.h"
#include "support/sim/Tvb550Harness.h"
#include "transport/DataFile.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// The bytes are copied because the integers can stand at odd addresses: behind a 17-byte key the
// data length starts at byte 25. Reading through a cast pointer would be undefined there. The
// value is taken in the machine's own byte order.
int32_t intAt (const uint8_t* p)
{
    int32_t v = 0;
    std::memcpy (&v, p, 4);
    return v;
}

void putInt (uint8_t* p, int32_t v) { std::memcpy (p, &v, 4); }

/** A keyed file taken apart. */
struct Keyed
{
    // The layout is total size, key length, key, data length, data, with 4-byte integers. Three
    // integers and the 17-byte key give 29 bytes before the data.
    int64_t fileSize = 0;
    uint32_t total = 0, keyLength = 0, dataLength = 0;
    std::string key;
    Bytes data;
};

Keyed readKeyed (const juce::File& file)
{
    Keyed k;
    juce::MemoryBlock all;
    // A file that is missing or too short for three integers gives an empty result, and the size
    // checks in the tests then fail. The key length is used as read, so this helper is meant for
    // files the program has just written.
    if (! file.loadFileAsData (all) || all.getSize() < 12)
        return k;

    const auto* b = static_cast<const uint8_t*> (all.getData());
    k.fileSize = (int64_t) all.getSize();
    k.total = (uint32_t) intAt (b);
    k.keyLength = (uint32_t) intAt (b + 4);
    k.key.assign (reinterpret_cast<const char*> (b + 8), k.keyLength);
    k.dataLength = (uint32_t) intAt (b + 8 + k.keyLength);
    // The data runs to the end of the file, not to the stated length, so a wrong length field
    // shows up as a mismatch between the two.
    k.data.assign (b + 12 + k.keyLength, b + all.getSize());
    return k;
}

juce::File freshFolder (const juce::String& name)
{
    auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tvb550-presets").getChildFile (name);
    // The old folder goes with its content, because files from an earlier run would change the
    // names the exports choose.
    f.deleteRecursively();
    f.createDirectory();
    return f;
}

/** Folder path as the export dialog passes it: with a trailing separator. */
juce::String pathOf (const juce::File& folder) { return folder.getFullPathName() + juce::File::getSeparatorString(); }

//==============================================================================
TEST (Tvb550PresetFormat, RecordLayout)
{
    Bytes preset (103);
    // The values 1 to 103 are all different and none is zero, so a shifted or missing byte cannot
    // go unseen.
    for (size_t i = 0; i < preset.size(); ++i)
        preset[i] = (uint8_t) (i + 1);
    Bytes samples (8192, 0x5A);

    const auto r = pelpreset::makeRecord (7, preset.data(), samples.data());
    // 13 bytes of head, 103 of preset, 44 of header area and 8192 of samples add up to 8352, so
    // the preset starts at 13, the area at 116 and the samples at 160.
    ASSERT_EQ (r.size(), 8352u);
    EXPECT_EQ (intAt (r.data()), 1);
    EXPECT_EQ (intAt (r.data() + 4), 7);
    EXPECT_EQ (intAt (r.data() + 8), 102);
    EXPECT_EQ (r[12], 1);
    EXPECT_TRUE (std::equal (preset.begin(), preset.end(), r.begin() + 13));

    // The header area holds its variable fields only.
    Bytes area (r.begin() + 116, r.begin() + 160);
    Bytes expected (44, 0);
    // The offsets are those of a 44-byte WAV header, with the fixed texts left at zero. The sizes
    // describe a 24-bit mono file: 2048 * 3 = 6144 data bytes, 6144 + 36 = 6180 after the first
    // two fields, and 48000 * 3 = 144000 bytes a second.
    putInt (expected.data() + 4, 6180);
    expected[22] = 1;
    putInt (expected.data() + 24, 48000);
    putInt (expected.data() + 28, 144000);
    expected[32] = 3;
    expected[34] = 24;
    putInt (expected.data() + 40, 6144);
    EXPECT_EQ (area, expected);
    EXPECT_TRUE (std::equal (samples.begin(), samples.end(), r.begin() + 160));

    const auto plain = pelpreset::makeRecord (8, preset.data(), nullptr);
    EXPECT_EQ (plain[12], 0);
    // Without samples the flag is 0, and the header area stays empty as well as the sample block.
    EXPECT_TRUE (std::all_of (plain.begin() + 116, plain.end(), [] (uint8_t b) { return b == 0; }));
}

TEST (Tvb550PresetFormat, OlderRecordsAreConverted)
{
    // Cabinet number 26 is translated to 100, while 5 stands for the numbers that are kept.
    for (const auto& [cabinet, expected] : { std::pair<uint8_t, uint8_t> { 26, 100 }, { 5, 5 } })
    {
        // An older record is one byte shorter because its preset has 102 bytes, not 103. What
        // follows the preset therefore starts at 115 and moves to 116 in the new form.
        Bytes older (8351, 0);
        putInt (older.data(), 1);
        putInt (older.data() + 4, 3);
        putInt (older.data() + 8, 102);
        older[12] = 1;
        for (int i = 0; i < 102; ++i)
            older[(size_t) (13 + i)] = (uint8_t) (i + 1);
        older[13 + 9] = cabinet;
        // The pattern changes from byte to byte, so a tail moved by the wrong distance would not
        // match.
        for (size_t i = 115; i < older.size(); ++i)
            older[i] = (uint8_t) (i * 3);

        const auto r = pelpreset::convertOlderRecord (older.data());
        EXPECT_EQ (r[13 + 9], expected);
        // The byte the older preset lacks is filled with 50, behind the old last byte, which keeps
        // its value 102.
        EXPECT_EQ (r[13 + 102], 50);
        EXPECT_EQ (r[13 + 101], 102);
        EXPECT_TRUE (std::equal (older.begin() + 115, older.end(), r.begin() + 116));
        EXPECT_TRUE (std::equal (older.begin(), older.begin() + 13, r.begin()));
    }
}

TEST (Tvb550PresetFormat, FilesAreKeyedDataFilesOfExactSizes)
{
    const auto folder = freshFolder ("format");
    std::array<pelpreset::Record, 36> records;
    for (int i = 0; i < 36; ++i)
        records[(size_t) i] = pelpreset::makeRecord (i, Bytes (103, (uint8_t) i).data(), nullptr);

    const auto single = folder.getChildFile ("one.pelpreset");
    ASSERT_TRUE (pelpreset::writeSingleFile (single, records[4]));
    const auto all = folder.getChildFile ("KR580AllPreset.pelpreset");
    ASSERT_TRUE (pelpreset::writeAllPresetFile (all, pelpreset::makeAllPresetData (records)));

    const auto k1 = readKeyed (single);
    // 12 bytes of integers, the 17-byte key and the 8352-byte record make 8381. The total field
    // counts the whole file, itself included.
    EXPECT_EQ (k1.fileSize, 8381);
    EXPECT_EQ (k1.total, 8381u);
    EXPECT_EQ (k1.keyLength, 17u);
    EXPECT_EQ (k1.key, "MZ922 Qzuwda Hylw");
    EXPECT_EQ (k1.dataLength, 8352u);

    const auto k2 = readKeyed (all);
    // The data is 8 + 36 * 8352 = 300,680 bytes: two integers of its own before the records. With
    // the 29 bytes in front of it the file has 300,709.
    EXPECT_EQ (k2.fileSize, 300709);
    EXPECT_EQ (k2.dataLength, 300680u);
    EXPECT_EQ (intAt (k2.data.data()), 1);
    EXPECT_EQ (intAt (k2.data.data() + 4), 102);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ (intAt (k2.data.data() + 8 + i * 8352 + 4), i);

    const auto read = pelpreset::readAllPresetFile (all);
    EXPECT_EQ (read.status, pelpreset::Status::ok);
    EXPECT_EQ (read.data, k2.data);
    EXPECT_EQ (pelpreset::readSingleFile (single).status, pelpreset::Status::ok);

    // Each form is read only by its own reader.
    EXPECT_EQ (pelpreset::readSingleFile (all).status, pelpreset::Status::notAPresetFile);
    EXPECT_EQ (pelpreset::readAllPresetFile (single).status, pelpreset::Status::notAPresetFile);
}

//==============================================================================
class Tvb550PresetFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (h.startAndSettle()); }

    Bytes devicePreset (int n)
    {
        // The preset is copied while the lock is held, so callers can compare it at leisure while
        // the device goes on working.
        const auto lock = h.device->lockState();
        const auto& p = h.profile().presets[(size_t) n];
        return Bytes (p.begin(), p.end());
    }

    Bytes deviceBlock (int slot)
    {
        const auto lock = h.device->lockState();
        auto found = h.profile().irBlocks.find (slot);
        // An empty result means that nothing is stored, which differs from a stored block of 8192
        // zeros.
        return found != h.profile().irBlocks.end() ? found->second : Bytes();
    }

    /** An all-preset import takes 36 acknowledgement steps: the common deadline beyond them. */
    static constexpr int importWaitMs = 36 * PelMidiTransmission::loadAckStepDelayMs + waits::deadlineMs;

    bool waitProgress (int steps, int timeoutMs = waits::deadlineMs)
    {
        // The test is for at least this many steps, since more may arrive between two looks at the
        // counter.
        return waits::until ([&] { return ui.progressSteps >= steps; }, timeoutMs);
    }

    /** Waits for an import's last step, 300 ms after the last acknowledgement, and what it sends. */
    bool waitImportEnded()
    {
        // The order counts: first no slot is active and no step waits, then delayed work gets one
        // more acknowledgement delay to run, and only then is the queue checked, because that work
        // may still send something.
        return waits::until ([&] { return h.protocol().getCurrentSlot() == -1 && ! h.protocol().hasPendingStep(); })
               && waits::handOversRan (PelMidiTransmission::loadAckStepDelayMs) && h.engine.sentAndAnswered();
    }

    /** Sets stored preset n in the program (not on the device). */
    void renameInProgram (int n, const juce::String& name)
    {
        auto& state = h.state();
        // The preset is copied, renamed and written back as a whole. n must be a stored preset,
        // since the result is used without a check. As the device keeps its old name, a new file
        // name shows that exports take names from the program.
        auto p = *state.getPresetDataCopy (n);
        UserData::encodePresetName (name, p.data() + UserData::NAME_COUNT);
        state.setPresetData (n, p.data());
    }

    /** Writes an all-preset file whose records come from the device's presets. */
    juce::File allPresetFile (const juce::File& folder, const std::function<void (int, pelpreset::Record&)>& edit = {})
    {
        std::array<pelpreset::Record, 36> records;
        for (int i = 0; i < 36; ++i)
        {
            records[(size_t) i] = pelpreset::makeRecord (i, devicePreset (i).data(), nullptr);
            // The edit runs on the finished record before it is written, so a test can spoil
            // single fields while the file around them stays well-formed. An empty function is
            // skipped.
            if (edit)
                edit (i, records[(size_t) i]);
        }
        const auto file = folder.getChildFile ("KR580AllPreset.pelpreset");
        EXPECT_TRUE (pelpreset::writeAllPresetFile (file, pelpreset::makeAllPresetData (records)));
        return file;
    }

    void wipeDeviceUserPresets()
    {
        const auto lock = h.device->lockState();
        // Only presets 0 to 35 are cleared; the factory presets behind them stay and can serve as
        // a reference.
        for (int n = 0; n < 36; ++n)
        {
            h.profile().presets[(size_t) n].fill (0);
            h.profile().irBlocks.erase (n);
        }
    }

    sim::Tvb550Harness h;
    sim::Tvb550RecordingUi ui;
};

TEST_F (Tvb550PresetFiles, SinglePresetsAreWrittenLastChosenFirstWithTheirImpulseResponse)
{
    const auto folder = freshFolder ("single");
    // The list is worked through from its end, so preset 5 is written before preset 3.
    h.protocol().exportPreset (pathOf (folder), { 3, 5 });
    ASSERT_TRUE (waitProgress (2));

    const auto five = folder.getChildFile ("Funk Wah.pelpreset");
    const auto three = folder.getChildFile ("Hi-Gain Chug.pelpreset");
    // The progress count can reach its number before the export has closed its last step, so the
    // test also waits for the idle state before it looks at the files.
    ASSERT_TRUE (waits::until ([&] { return h.protocol().getCurrentSlot() == -1 && ! h.protocol().hasPendingStep(); }));
    ASSERT_TRUE (h.engine.sentAndAnswered());
    ASSERT_TRUE (five.existsAsFile());
    ASSERT_TRUE (three.existsAsFile());
    // Equal times are allowed, since both files can be created within one tick of the file
    // system's clock.
    EXPECT_LE (five.getCreationTime(), three.getCreationTime());
    EXPECT_TRUE (ui.writeErrors.isEmpty());

    const auto k = readKeyed (five);
    EXPECT_EQ (k.fileSize, 8381);
    EXPECT_EQ (k.key, "MZ922 Qzuwda Hylw");
    ASSERT_EQ (k.data.size(), 8352u);
    EXPECT_EQ (intAt (k.data.data() + 4), 5);
    // Slot 5 has a stored response on the device and slot 3 has none, so the two files cover both
    // values of the flag.
    EXPECT_EQ (k.data[12], 1);
    EXPECT_EQ (Bytes (k.data.begin() + 13, k.data.begin() + 116), devicePreset (5));
    EXPECT_EQ (Bytes (k.data.begin() + 160, k.data.end()), deviceBlock (5));

    const auto k3 = readKeyed (three);
    EXPECT_EQ (k3.data[12], 0);
    EXPECT_EQ (Bytes (k3.data.begin() + 13, k3.data.begin() + 116), devicePreset (3));
    EXPECT_EQ (h.protocol().getCurrentSlot(), -1);
}

TEST_F (Tvb550PresetFiles, PresetsOfTheSameNameDoNotOverwriteEachOther)
{
    renameInProgram (10, "Twin");
    renameInProgram (11, "Twin");
    const auto folder = freshFolder ("twins");
    h.protocol().exportPreset (pathOf (folder), { 10, 11 });
    ASSERT_TRUE (waitProgress (2));

    const auto first = readKeyed (folder.getChildFile ("Twin.pelpreset"));
    // Preset 11 is written first and gets the plain name. Preset 10 then finds it taken and adds
    // its own place: four presets to a bank, so 10 = 2 * 4 + 2 is bank 3, letter C.
    const auto second = readKeyed (folder.getChildFile ("Twin (3C).pelpreset"));
    ASSERT_EQ (first.data.size(), 8352u);
    ASSERT_EQ (second.data.size(), 8352u);
    EXPECT_EQ (intAt (first.data.data() + 4), 11);
    EXPECT_EQ (intAt (second.data.data() + 4), 10);
}

TEST_F (Tvb550PresetFiles, FileNamesStayLegalAndInsideTheFolder)
{
    // The four names cover forbidden characters, an empty name, the parent folder and a name of
    // blanks and a dot. The first only loses its bad characters; the others leave nothing usable
    // and fall back to the place, so 3 becomes 1D, 4 becomes 2A and 6 becomes 2C.
    renameInProgram (2, "A?B:C");
    renameInProgram (3, "");
    renameInProgram (4, "..");
    renameInProgram (6, " . ");

    const auto folder = freshFolder ("names");
    h.protocol().exportPreset (pathOf (folder), { 2, 3, 4, 6 });
    ASSERT_TRUE (waitProgress (4));

    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        names.add (f.getFileName());
    names.sort (false);

    EXPECT_EQ (names, (juce::StringArray { "1D.pelpreset", "2A.pelpreset", "2C.pelpreset", "ABC.pelpreset" }));
    // A name like ".." taken literally would put a file into the parent folder, so that one must
    // hold none.
    EXPECT_EQ (folder.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (Tvb550PresetFiles, ExportToAFolderThatCannotBeUsedIsReported)
{
    const auto folder = freshFolder ("blocked");
    const auto notAFolder = folder.getChildFile ("file");
    notAFolder.replaceWithText ("x");

    h.protocol().exportPreset (pathOf (notAFolder), { 3 });
    // Nothing is waited for: an unusable folder is reported within the call, once for the whole
    // export.
    EXPECT_EQ (ui.writeErrors.size(), 1);
    EXPECT_TRUE (ui.calls.contains ("closeOverlay"));

    // A preset file whose name is taken by a folder: that one is reported, the others written.
    folder.getChildFile ("Ambient Swell.pelpreset").createDirectory();
    ui.writeErrors.clear();
    h.protocol().exportPreset (pathOf (folder), { 3, 4 });
    // The preset that cannot be written still counts as a step, so the progress reaches 2 and the
    // export does not stall.
    ASSERT_TRUE (waitProgress (2));
    EXPECT_EQ (ui.writeErrors, juce::StringArray (folder.getChildFile ("Ambient Swell.pelpreset").getFullPathName()));
    EXPECT_TRUE (folder.getChildFile ("Hi-Gain Chug.pelpreset").existsAsFile());
}

TEST_F (Tvb550PresetFiles, AllPresetsRoundTripThroughTheDevice)
{
    const auto folder = freshFolder ("all");
    // The presets are copied now because the device is wiped further down; these copies are what
    // the import has to bring back.
    const auto originals = [&] {
        std::vector<Bytes> p;
        for (int n = 0; n < 36; ++n)
            p.push_back (devicePreset (n));
        return p;
    }();
    const auto blocks = std::vector<Bytes> { deviceBlock (1), deviceBlock (5), deviceBlock (9) };

    h.protocol().exportAllPreset (pathOf (folder));
    const auto file = folder.getChildFile ("KR580AllPreset.pelpreset");
    ASSERT_TRUE (waits::until ([&] { return file.existsAsFile(); }));
    ASSERT_TRUE (waitProgress (36));
    EXPECT_EQ (file.getSize(), 300709);
    EXPECT_FALSE (ui.calls.contains ("choose Save As IR File")); // every download ran the export's step

    const auto k = readKeyed (file);
    for (int n = 0; n < 36; ++n)
    {
        const auto* r = k.data.data() + 8 + n * 8352;
        EXPECT_EQ (intAt (r + 4), n);
        EXPECT_EQ (r[12], (n == 1 || n == 5 || n == 9) ? 1 : 0) << n;
    }

    // The device is emptied first, so a preset that matches afterwards must have come from the
    // file.
    wipeDeviceUserPresets();
    // The export has already counted 36 steps. Without the reset the wait for the import would end
    // at once.
    ui.progressSteps = 0;
    h.bus.clear();

    h.protocol().importAllPreset (file);
    EXPECT_TRUE (ui.calls.contains ("progress 36 1"));
    ASSERT_TRUE (waitProgress (36, importWaitMs));
    ASSERT_TRUE (waitImportEnded());

    for (int n = 0; n < 36; ++n)
        EXPECT_EQ (devicePreset (n), originals[(size_t) n]) << n;
    EXPECT_EQ (deviceBlock (1), blocks[0]);
    EXPECT_EQ (deviceBlock (5), blocks[1]);
    EXPECT_EQ (deviceBlock (9), blocks[2]);
    {
        const auto lock = h.device->lockState();
        // The list shows that just the three records with a response caused an upload, each one
        // once and in slot order.
        EXPECT_EQ (h.profile().uploadedSlots, (std::vector<int> { 1, 5, 9 }));
    }

    // The import has ended: nothing stays armed, and the current preset is the record of
    // its own slot, not the last one.
    EXPECT_FALSE (h.protocol().hasPendingStep());
    EXPECT_EQ (h.protocol().getCurrentSlot(), -1);
    const int currentSlot = h.state().getCurrentPresetIndex();
    // If the current slot were 35, its own record would also be the last one imported, and the
    // comparison below could not tell the two apart.
    ASSERT_NE (currentSlot, 35);
    const auto current = h.state().getCurrentPresetCopy();
    EXPECT_TRUE (std::equal (current.begin(), current.end(), originals[(size_t) currentSlot].begin()));
    EXPECT_EQ (ui.progressSteps, 36);
    EXPECT_FALSE (ui.calls.contains ("hint 1"));
}

TEST_F (Tvb550PresetFiles, SingleImportGoesToTheChosenSlotWithItsImpulseResponse)
{
    const auto folder = freshFolder ("import");
    h.protocol().exportPreset (pathOf (folder), { 5 });
    ASSERT_TRUE (waitProgress (1));
    const auto file = folder.getChildFile ("Funk Wah.pelpreset");
    ASSERT_TRUE (waits::until ([&] { return file.existsAsFile(); }));

    const int currentBefore = h.state().getCurrentPresetIndex();
    h.bus.clear();
    // The record names slot 5, but a single import follows the slot it is given, so the preset has
    // to arrive in 20.
    h.protocol().importPreset (20, file);
    // This call marks the end of a single import, after the preset and its response have been
    // sent.
    ASSERT_TRUE (waits::until ([&] { return ui.calls.contains ("hint 1"); }));

    EXPECT_EQ (devicePreset (20), devicePreset (5));
    EXPECT_EQ (deviceBlock (20), deviceBlock (5));
    const auto inProgram = *h.state().getPresetDataCopy (20);
    EXPECT_EQ (Bytes (inProgram.begin(), inProgram.end()), devicePreset (5));
    // The imported preset becomes the current content, while the index still points to the slot
    // chosen before.
    EXPECT_EQ (h.state().getCurrentPresetIndex(), currentBefore);
    const auto current = h.state().getCurrentPresetCopy();
    EXPECT_EQ (Bytes (current.begin(), current.end()), devicePreset (5));

    std::vector<int> posts;
    // Upload notices are left out so that the comparison covers just the order of the preset
    // notices.
    for (int id : h.bus.ids())
        if (id != NOTIFY_IR_UPLOADED)
            posts.push_back (id);
    EXPECT_EQ (posts, (std::vector<int> { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_CURRENT_PRESET_CHANGED,
                                           NOTIFY_PRESET_LIST_SCROLL, NOTIFY_PRESET_REFRESH }));
}

TEST_F (Tvb550PresetFiles, RecordWithoutImpulseResponseSendsNoPacket)
{
    const auto folder = freshFolder ("plain");
    const auto file = folder.getChildFile ("plain.pelpreset");
    ASSERT_TRUE (pelpreset::writeSingleFile (file, pelpreset::makeRecord (30, devicePreset (3).data(), nullptr)));

    h.protocol().importPreset (7, file);
    ASSERT_TRUE (waits::until ([&] { return ui.calls.contains ("hint 1"); }));

    const auto sent = h.sentWithoutResends();
    ASSERT_EQ (sent.size(), 1u);
    // The message is a 7-byte head, the type, the slot in byte 8, 103 preset bytes and 0xF7, 113
    // in all. The slot is 7 although the record says 30.
    EXPECT_EQ (sent[0].size(), 113u);
    EXPECT_EQ (sent[0][8], 7);
    EXPECT_EQ (devicePreset (7), devicePreset (3));
}

TEST_F (Tvb550PresetFiles, OlderFilesImportConverted)
{
    const auto folder = freshFolder ("older");

    Bytes older (8351, 0);
    putInt (older.data(), 1);
    putInt (older.data() + 4, 2);
    putInt (older.data() + 8, 102);
    const auto preset = devicePreset (2);
    // Only 102 bytes are copied, as in the older form. The device preset's last byte is lost here,
    // and the import puts 50 in its place.
    std::copy (preset.begin(), preset.begin() + 102, older.begin() + 13);
    older[13 + 9] = 26;
    const auto file = folder.getChildFile ("older.pelpreset");
    ASSERT_TRUE (DataFile::save ("MZ922 Qzuwda Hylw", older.data(), (int) older.size(), file));

    h.protocol().importPreset (12, file);
    ASSERT_TRUE (waits::until ([&] { return ui.calls.contains ("hint 1"); }));
    const auto stored = devicePreset (12);
    EXPECT_EQ (stored[9], 100);
    EXPECT_EQ (stored[102], 50);
    EXPECT_TRUE (std::equal (preset.begin(), preset.begin() + 9, stored.begin()));

    // Older all-preset data: 36 older records.
    Bytes olderAll (300644, 0);
    putInt (olderAll.data(), 1);
    putInt (olderAll.data() + 4, 102);
    for (int i = 0; i < 36; ++i)
    {
        auto* r = olderAll.data() + 8 + i * 8351;
        putInt (r, 1);
        // The slots run backwards through the file, so the import passes only if it goes by the
        // number in each record, not by its position.
        putInt (r + 4, 35 - i);
        putInt (r + 8, 102);
        const auto p = devicePreset (i);
        std::copy (p.begin(), p.begin() + 102, r + 13);
        r[13 + 9] = 26;
    }
    const auto allFile = folder.getChildFile ("KR580AllPreset.pelpreset");
    ASSERT_TRUE (DataFile::save ("MZ922 Qzuwda Hylw", olderAll.data(), (int) olderAll.size(), allFile));

    // The copies are needed because the import overwrites its own source: record 0 goes to slot 35
    // and record 35 to slot 0.
    const auto originals = [&] {
        std::vector<Bytes> p;
        for (int n = 0; n < 36; ++n)
            p.push_back (devicePreset (n));
        return p;
    }();

    ui.progressSteps = 0;
    h.protocol().importAllPreset (allFile);
    ASSERT_TRUE (waitProgress (36, importWaitMs));
    ASSERT_TRUE (h.engine.waitQueueEmpty());

    for (int i = 0; i < 36; ++i)
    {
        const auto d = devicePreset (35 - i);
        // The comparison starts behind byte 9, which the conversion changes, and stops before byte
        // 102, which the older form does not have.
        EXPECT_TRUE (std::equal (originals[(size_t) i].begin() + 10, originals[(size_t) i].begin() + 102, d.begin() + 10)) << i;
        EXPECT_EQ (d[9], 100);
        EXPECT_EQ (d[102], 50);
    }
}

TEST_F (Tvb550PresetFiles, WrongProductOrVersionIsShownAndNothingSent)
{
    const auto folder = freshFolder ("wrong");
    const auto before = *h.state().getPresetDataCopy (8);

    struct Case
    {
        int at;
        int32_t value;
        const char* banner;
    };
    // Each row changes one integer of a record: 101 in place of the product code 102 at byte 8, or
    // 2 in place of the version 1 at byte 0.
    const Case cases[] = { { 8, 101, "error 2" }, { 0, 2, "error 3" } };

    for (const auto& c : cases)
    {
        auto record = pelpreset::makeRecord (1, devicePreset (1).data(), nullptr);
        putInt (record.data() + c.at, c.value);
        const auto file = folder.getChildFile ("wrong.pelpreset");
        ASSERT_TRUE (pelpreset::writeSingleFile (file, record));

        ui.calls.clear();
        h.protocol().importPreset (8, file);
        // The whole list of calls is compared, so the banner must be the only thing shown, with no
        // progress or hint beside it.
        EXPECT_EQ (ui.calls, juce::StringArray (c.banner));

        const auto all = allPresetFile (folder, [&] (int, pelpreset::Record&) {});
        {
            juce::MemoryBlock bytes;
            all.loadFileAsData (bytes);
            // The data starts at byte 29. An all-preset file has the version first and the product
            // code right behind it at 4, whereas a record has its slot in between and the code at
            // 8. The 36 records stay correct, so the file's own head alone must cause the refusal.
            auto* head = static_cast<uint8_t*> (bytes.getData()) + 12 + 17 + (c.at == 8 ? 4 : 0);
            putInt (head, c.value);
            all.replaceWithData (bytes.getData(), bytes.getSize());
        }
        ui.calls.clear();
        h.protocol().importAllPreset (all);
        EXPECT_EQ (ui.calls, juce::StringArray (c.banner));
    }

    ASSERT_TRUE (h.engine.sentAndAnswered());   // the hand-over that would start an import ran
    EXPECT_EQ (h.device->receivedCount(), 0);
    EXPECT_EQ (*h.state().getPresetDataCopy (8), before);
}

TEST_F (Tvb550PresetFiles, AllPresetRecordsNamingOtherThanUserSlotsAreSkipped)
{
    const auto folder = freshFolder ("slots");
    const auto file = allPresetFile (folder, [] (int i, pelpreset::Record& r) {
        if (i == 0)
            putInt (r.data() + 4, 40);          // a factory slot
        else if (i == 1)
            putInt (r.data() + 4, -1);
        else if (i == 2)
            putInt (r.data() + 4, 1000000);
        else if (i == 3)
            putInt (r.data() + 8, 55);          // a record's own product code is not looked at
    });

    wipeDeviceUserPresets();
    // The wipe leaves slot 40 alone, so this is the untouched factory preset that record 0 would
    // overwrite if its slot were accepted.
    Bytes factory40 = devicePreset (40);
    h.protocol().importAllPreset (file);
    // A skipped record counts as a step too, so the progress still reaches 36 although three
    // records send nothing.
    ASSERT_TRUE (waitProgress (36, importWaitMs));
    ASSERT_TRUE (h.engine.waitQueueEmpty());

    EXPECT_EQ (devicePreset (40), factory40);
    EXPECT_EQ (devicePreset (0), Bytes (103, 0));
    EXPECT_EQ (devicePreset (1), Bytes (103, 0));
    EXPECT_EQ (devicePreset (2), Bytes (103, 0));
    EXPECT_NE (devicePreset (3), Bytes (103, 0));
    EXPECT_NE (devicePreset (35), Bytes (103, 0));

    int writes = 0;
    for (const auto& m : h.sentWithoutResends())
        writes += (m.size() == 113 && m[7] == 0x0E) ? 1 : 0;
    // 36 records less the three with unusable slots give 33. Counting by length and type 0x0E
    // leaves the other messages out.
    EXPECT_EQ (writes, 33);
    EXPECT_FALSE (h.protocol().hasPendingStep());
}

TEST_F (Tvb550PresetFiles, ALateAcknowledgementAfterTheImportDoesNothing)
{
    const auto folder = freshFolder ("late");
    const auto file = allPresetFile (folder);
    h.protocol().importAllPreset (file);
    ASSERT_TRUE (waitProgress (36, importWaitMs));
    ASSERT_TRUE (waitImportEnded());

    const int steps = ui.progressSteps;
    // The logs are emptied after the import, so the counts below, one message taken in and none
    // received, start from zero.
    h.device->clearLogs();

    // A stray end packet and a stray acknowledgement of a preset write.
    h.device->sendUnsolicited (sim::makeMessage (sim::Tvb550Profile::endPacket()));
    EXPECT_EQ (h.protocol().sendLoadPresetCheck (sim::makeMessage ({ 0xF0, 0x00, 0x11, 0x22, 0x66, 0x00, 0x70, 0x0E, 0x00, 0xF7 }),
                                                 nullptr),
               0);
    ASSERT_TRUE (waits::deviceMessagesTakenIn (*h.device, 1));
    ASSERT_TRUE (waitProgress (steps + 1));   // the acknowledgement's step, an acknowledgement step on
    // The end packet's hand-over, and any step either would take an acknowledgement step later, ran.
    ASSERT_TRUE (waits::handOversRan (PelMidiTransmission::loadAckStepDelayMs));
    ASSERT_TRUE (h.engine.sentAndAnswered());

    EXPECT_EQ (h.device->receivedCount(), 0);
    // The count grows by exactly one, from the acknowledgement; the end packet must not add a step
    // of its own.
    EXPECT_EQ (ui.progressSteps, steps + 1);
    EXPECT_EQ (h.protocol().getCurrentSlot(), -1);
}

TEST_F (Tvb550PresetFiles, HostileFilesAreIgnoredQuietly)
{
    const auto folder = freshFolder ("hostile");
    juce::Random r (5);

    std::vector<juce::File> files;
    auto add = [&] (const juce::String& name, const Bytes& content) {
        auto f = folder.getChildFile (name);
        f.replaceWithData (content.data(), content.size());
        files.push_back (f);
    };

    add ("empty.pelpreset", {});
    add ("short.pelpreset", { 1, 2, 3 });

    Bytes noise (9000);
    for (auto& b : noise)
        b = (uint8_t) r.nextInt (256);
    add ("noise.pelpreset", noise);

    // Right key, lying lengths.
    for (int dataLength : { 8352, 8351, 300680, -1, 0x7FFFFFFF })
    {
        Bytes m (12 + 17 + 100, 0);
        putInt (m.data(), (int32_t) m.size());
        putInt (m.data() + 4, 17);
        std::memcpy (m.data() + 8, "MZ922 Qzuwda Hylw", 17);
        putInt (m.data() + 8 + 17, dataLength);
        add ("lying" + juce::String (dataLength) + ".pelpreset", m);
    }

    // A sound record under another key, and one record length too long.
    auto other = folder.getChildFile ("otherkey.pelpreset");
    const auto record = pelpreset::makeRecord (1, devicePreset (1).data(), nullptr);
    // Everything but the key is right here, the framing included, so a reader that skipped the key
    // check would import the record.
    ASSERT_TRUE (DataFile::save ("Dudxfknal Ilqtzb", record.data(), (int) record.size(), other));
    files.push_back (other);
    auto longer = folder.getChildFile ("longer.pelpreset");
    Bytes padded (record.begin(), record.end());
    // One byte more gives 8353, which is neither the present record size nor the older 8351.
    padded.push_back (0);
    ASSERT_TRUE (DataFile::save ("MZ922 Qzuwda Hylw", padded.data(), (int) padded.size(), longer));
    files.push_back (longer);
    files.push_back (folder.getChildFile ("missing.pelpreset"));
    files.push_back (folder);

    // Each file goes through both importers, since each of them has its own size and head checks.
    // The list ends with a path that does not exist and a folder.
    for (const auto& f : files)
    {
        h.protocol().importPreset (4, f);
        h.protocol().importAllPreset (f);
    }

    ASSERT_TRUE (h.engine.sentAndAnswered());   // the hand-over that would start an import ran
    // Files that are not preset files produce no call to the user interface at all, unlike a wrong
    // product or version, which shows a banner.
    EXPECT_TRUE (ui.calls.isEmpty()) << ui.calls.joinIntoString (", ");
    EXPECT_EQ (h.device->receivedCount(), 0);
}
} // namespace
