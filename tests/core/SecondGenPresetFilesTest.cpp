// Preset files of KR916 and KR580MK2 as their descriptions make them: record and file
// sizes, the older one-part KR916 record, the clean-up of tagged bytes, the header fields of
// empty record places, file names, and what an import sends.

#include <gtest/gtest.h>

#include "protocol/PresetFile.h"
#include "protocol/UserDataKR580MK2.h"
#include "protocol/UserDataKR916.h"
#include "support/sim/KrHarness.h"
#include "support/sim/StartedDevice.h"

using namespace sysex;

namespace
{
// Whatever lies under this name in the documents folder is deleted first, so files left from an
// earlier run cannot make a test pass. The folder itself stays after the test.
juce::File folderFor (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

// Writes the low byte first whatever the host's own order is; get32 reads the same form back.
void putLe32 (uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t> (v >> (8 * i));
}

uint32_t get32 (const uint8_t* p)
{
    return static_cast<uint32_t> (p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24));
}

// Compares exactly four bytes and no terminator, so the text needs at least four characters: "fmt
// " counts its space.
bool isText (const uint8_t* p, const char* text)
{
    return std::memcmp (p, text, 4) == 0;
}

class SecondGenPresetFiles : public ::testing::Test
{
protected:
    // The user data objects are shared instances, deleted before and after each test so that no
    // state carries over.
    void SetUp() override { reset(); }
    void TearDown() override
    {
        EXPECT_TRUE (waits::handOversRan());
        reset();
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("PEL").deleteRecursively();
    }

    static void reset()
    {
        UserDataKR916::deleteInstance();
        UserDataKR580MK2::deleteInstance();
    }
};

TEST_F (SecondGenPresetFiles, RecordAndFileSizesPerModel)
{
    struct Case
    {
        const DeviceModel& model;
        int record, all, old, oldAll;
    };

    // A record is 4 number bytes, three parts, a 36-byte entry, a 44-byte header and 2048
    // four-byte samples: 4 + 420 + 36 + 44 + 8192 = 8696 on KR916, and 128 places make 1113088.
    // KR580MK2 has 378 preset bytes, so 8654, and 36 places make 311544. The older 8416 has a
    // single part of 140 bytes. Zero stands for a layout the model does not have.
    for (const auto& c : { Case { kr916Model(), 8696, 1113088, 8416, 0 }, Case { kr580mk2Model(), 8654, 311544, 0, 0 } })
    {
        SCOPED_TRACE (c.model.name);
        EXPECT_EQ (presetfiles::recordSize (c.model), c.record);
        EXPECT_EQ (presetfiles::allFileSize (c.model), c.all);
        EXPECT_EQ (presetfiles::oldRecordSize (c.model), c.old);
        EXPECT_EQ (presetfiles::oldAllFileSize (c.model), c.oldAll);
        EXPECT_EQ (presetfiles::classify (c.model, c.record), presetfiles::Kind::single);
        EXPECT_EQ (presetfiles::classify (c.model, c.all), presetfiles::Kind::all);
        // Classification goes by size and model, so the same 8416 bytes are a single preset on one
        // model and nothing on the other.
        EXPECT_EQ (presetfiles::classify (c.model, 8416), c.old > 0 ? presetfiles::Kind::single : presetfiles::Kind::none);
        EXPECT_EQ (presetfiles::classify (c.model, c.record + 1), presetfiles::Kind::none);

        const auto layout = PresetRecordLayout::current (c.model);
        EXPECT_EQ (layout.presetOffset, 4);
        EXPECT_EQ (layout.entryOffset, 4 + c.model.presetSize());
        EXPECT_EQ (layout.headerOffset, layout.entryOffset + 36);
        EXPECT_EQ (layout.samplesOffset, layout.headerOffset + 44);
        // -1 means that the record has no curve.
        EXPECT_EQ (layout.curveOffset, -1);
    }
}

TEST_F (SecondGenPresetFiles, EmptyRecordPlacesCarryOnlyTheHeaderFields)
{
    const auto buffer = presetfiles::newAllFileBuffer (kr916Model());
    ASSERT_EQ (buffer.size(), 1113088u);
    // The step of 127 visits just the first and the last place.
    for (int r = 0; r < 128; r += 127)
    {
        // With 420 preset bytes the entry starts at 424, the WAVE header at 460 and the samples at
        // 504. The header's two size fields, at 464 and 500, stay zero.
        const auto* record = buffer.data() + r * 8696;
        EXPECT_TRUE (isText (record + 460, "RIFF"));
        EXPECT_TRUE (isText (record + 468, "WAVE"));
        EXPECT_TRUE (isText (record + 472, "fmt "));
        EXPECT_EQ (get32 (record + 476), 16u);
        EXPECT_EQ (record[480] | (record[481] << 8), 1);
        EXPECT_TRUE (isText (record + 496, "data"));
        EXPECT_EQ (get32 (record + 464), 0u); // the variable fields stay zero
        EXPECT_EQ (get32 (record + 500), 0u);
        EXPECT_EQ (get32 (record + 424), 0u);
    }
}

TEST_F (SecondGenPresetFiles, OlderKR916RecordBecomesThreeEqualCleanedScenes)
{
    // int32 number, one 140-byte part, entry, header, samples.
    std::vector<uint8_t> old (8416, 0);
    putLe32 (old.data(), 7);
    for (int i = 0; i < 140; ++i)
        old[static_cast<size_t> (4 + i)] = static_cast<uint8_t> (i % 100);
    old[4 + 20] = 0x93; // a tagged CMP byte: cleaned
    old[4 + 40] = 0x93; // an EQ byte: kept
    // 4 + 140 puts the entry at 144, its name at 148, the header at 180 and the samples at 224.
    putLe32 (old.data() + 144, 1);
    std::memcpy (old.data() + 148, "Old cab", 7);
    std::memcpy (old.data() + 180, "RIFF", 4);
    const float sample = 0.25f;
    // Sample 100 lies at 224 + 400 = 624. 0.25 has an exact binary form, so the check below can
    // ask for equality.
    std::memcpy (old.data() + 224 + 4 * 100, &sample, 4);

    const auto file = folderFor ("Older").getChildFile ("old.kr916patch");
    ASSERT_TRUE (file.replaceWithData (old.data(), old.size()));

    // Starts at a value that a successful read must overwrite, so the check for ok proves that the
    // status was set.
    FileStatus status = FileStatus::missing;
    const auto record = UserDataKR916::getInstance()->readPresetFile (file, &status);
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (status, FileStatus::ok);
    EXPECT_EQ (record->size(), 8696);
    EXPECT_EQ (record->getIndex(), 7);

    const auto* preset = record->preset();
    // Parts 1 and 2 are compared with part 0, so the checks of bytes 20 and 40 that follow hold
    // for all three.
    for (int p = 1; p < 3; ++p)
        EXPECT_TRUE (std::equal (preset, preset + 140, preset + 140 * p)) << p;
    EXPECT_EQ (preset[20], 0x03);
    EXPECT_EQ (preset[40], 0x93);
    EXPECT_EQ (record->getEntry().getName(), "Old cab");
    std::vector<float> samples (2048);
    record->getSamples (samples.data());
    EXPECT_EQ (samples[100], 0.25f);

    // KR580MK2 knows no older layout: the same file is refused.
    EXPECT_EQ (UserDataKR580MK2::getInstance()->readPresetFile (file, &status), nullptr);
    EXPECT_EQ (status, FileStatus::wrongSize);
}

TEST_F (SecondGenPresetFiles, CurrentFilesAreCleanedOnKR916Only)
{
    for (const auto* model : { &kr916Model(), &kr580mk2Model() })
    {
        PresetFileRecord record (*model);
        for (int p = 0; p < 3; ++p)
        {
            record.preset()[p * model->partSize + 20] = 0x93;
            record.preset()[p * model->partSize + 40] = 0x93;
            record.preset()[p * model->partSize + 88] = 0x93;
        }
        // folderFor empties the folder on each round, so the second model cannot read the first
        // one's file.
        const auto file = folderFor ("Clean").getChildFile (juce::String ("x") + model->presetFiles.extension);
        ASSERT_TRUE (presetfiles::writePresetFile (record, file));
        EXPECT_EQ (file.getSize(), presetfiles::recordSize (*model));

        const auto read = presetfiles::readPresetFile (*model, file);
        ASSERT_NE (read, nullptr);
        const bool cleaned = model == &kr916Model();
        for (int p = 0; p < 3; ++p)
        {
            EXPECT_EQ (read->preset()[p * model->partSize + 20], cleaned ? 0x03 : 0x93) << model->name;
            EXPECT_EQ (read->preset()[p * model->partSize + 40], 0x93) << model->name;
            EXPECT_EQ (read->preset()[p * model->partSize + 88], 0x93) << model->name; // beyond byte 87
        }
    }
}

TEST_F (SecondGenPresetFiles, SinglePresetFileIsNamedByNumberTextAndName)
{
    const auto folder = folderFor ("Named");
    EXPECT_EQ (presetfiles::singleFile (kr916Model(), folder, "2A", "CLEAN"), folder.getChildFile ("2A CLEAN.kr916patch"));
    EXPECT_EQ (presetfiles::singleFile (kr580mk2Model(), folder, "9D", "LEAD"), folder.getChildFile ("9D LEAD.kr580MK2patch"));
    EXPECT_EQ (presetfiles::allFile (kr916Model(), folder), folder.getChildFile ("KR916AllPatch.kr916patch"));
    EXPECT_EQ (presetfiles::allFile (kr580mk2Model(), folder), folder.getChildFile ("KR580MK2AllPatch.kr580MK2patch"));

    // A device name cannot leave the folder.
    const auto odd = presetfiles::singleFile (kr916Model(), folder, "1A", "../../x/y");
    // The dots and slashes in the name must not act as a path: the file has to lie directly in the
    // folder.
    EXPECT_EQ (odd.getParentDirectory(), folder);
}

//==============================================================================
/** Against the simulated device. */
class ProtocolSecondGenPresetFiles : public ::testing::Test
{
protected:
    // The delay is a static setting that outlives the test, so TearDown has to put the default
    // back.
    void SetUp() override { PelMidiTransmissionBase::setImportStepDelayMs (fastStepMs); }
    void TearDown() override
    {
        PelMidiTransmissionBase::setImportStepDelayMs (PelMidiTransmissionBase::defaultImportStepDelayMs);
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("PEL").deleteRecursively();
    }

    static constexpr int fastStepMs = 2;

    static std::unique_ptr<sim::KrHarness> start (const sim::KrModelCase& c) { return sim::startedDevice (c); }

    static std::vector<Bytes> sent (sim::KrHarness& h, uint8_t command, int sub)
    {
        std::vector<Bytes> result;
        // The length test comes first because bytes 3 to 5 are read after it. Whole messages are
        // kept, so the first data byte of a result is at index 6.
        for (const auto& m : sim::requestsWithoutResends (*h.device))
            if (m.getRawDataSize() > 5 && m.getRawData()[3] == commandFrame && m.getRawData()[4] == command && m.getRawData()[5] == sub)
                result.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
        return result;
    }
};

class CountingUi : public UiServices
{
public:
    // Installs itself for its lifetime and leaves no services installed afterwards. The tests
    // declare it before the harness, so it outlives the harness and is still there for late
    // progress and hints.
    CountingUi() { UiServices::install (this); }
    ~CountingUi() override { UiServices::install (nullptr); }
    // Kept as the text of the hint's number, so a test looks for "1".
    void showHints (HintType h) override { hints.add (juce::String (static_cast<int> (h))); }
    void progressAdd() override { ++progress; }
    juce::StringArray hints;
    int progress = 0;
};

TEST_F (ProtocolSecondGenPresetFiles, KR916AllPresetFileHoldsTheUserPresetsAndEmptyPlaces)
{
    CountingUi ui;
    auto h = start (sim::krKr916());
    const auto folder = folderFor ("All");
    ASSERT_EQ (h->protocol().exportAllPreset (folder), FileStatus::ok);
    // An ok from the call is not taken as the end: the file is read only after 64 progress steps,
    // one per user preset.
    ASSERT_TRUE (waits::until ([&] { return ui.progress == 64; }));

    juce::MemoryBlock data;
    ASSERT_TRUE (folder.getChildFile ("KR916AllPatch.kr916patch").loadFileAsData (data));
    ASSERT_EQ (data.getSize(), 1113088u);
    const auto* bytes = static_cast<const uint8_t*> (data.getData());

    const auto lock = h->device->lockState();
    // Places 0 to 63 hold the preset's number, its 420 bytes and then the entry. Without a
    // response, as for preset 1, the entry starts with 0 and even the RIFF mark is absent.
    for (int r = 0; r < 64; ++r)
    {
        const auto* record = bytes + r * 8696;
        ASSERT_EQ (get32 (record), static_cast<uint32_t> (r));
        ASSERT_TRUE (std::equal (record + 4, record + 424, h->profile().preset (r))) << r;
        // Every third preset has a response on the simulated device (and so a record).
        EXPECT_EQ (get32 (record + 424), r % 3 == 0 ? 1u : 0u) << r;
        EXPECT_EQ (isText (record + 460, "RIFF"), r % 3 == 0) << r;
    }
    // Unused places differ from presets without a response: they carry the RIFF mark, with number
    // 0, a zero size and zero samples.
    for (int r = 64; r < 128; ++r)
    {
        const auto* record = bytes + r * 8696;
        ASSERT_EQ (get32 (record), 0u);
        ASSERT_TRUE (isText (record + 460, "RIFF"));
        ASSERT_EQ (get32 (record + 464), 0u);
        ASSERT_TRUE (std::all_of (record + 504, record + 8696, [] (uint8_t b) { return b == 0; }));
    }
}

TEST_F (ProtocolSecondGenPresetFiles, SingleImportGoesToTheChosenSlotAndSendsTheResponseFirst)
{
    for (const auto& model : { sim::krKr916(), sim::krKr580Mk2() })
    {
        CountingUi ui;
        auto h = start (model);
        const auto& m = h->state().getModel();

        // A record exported from preset 40 (slot number kept in the file) with a response.
        PresetFileRecord record (m);
        // 40 differs from the target slot 3, so the checks below would fail if the number in the
        // file decided where the preset goes.
        record.setIndex (40);
        // Values stay below 97, so none is a tagged byte like 0x93 (147), and the KR916 clean-up
        // must leave the preset unchanged.
        for (int i = 0; i < m.presetSize(); ++i)
            record.preset()[i] = static_cast<uint8_t> (i % 97);
        IRFileRecord response = IRFileRecord::make (0, "Imported cab", std::vector<float> (2048, 0.125f).data(), nullptr);
        record.setImpulseResponse (response);
        const auto file = folderFor ("Single").getChildFile (juce::String ("x") + m.presetFiles.extension);
        ASSERT_TRUE (presetfiles::writePresetFile (record, file));

        ASSERT_EQ (h->protocol().importPreset (3, file), FileStatus::ok) << model.name;
        // The import goes on after the call returns. The hint with number 1 is awaited as its end,
        // and the queue must then drain before sent messages are counted.
        ASSERT_TRUE (waits::until ([&] { return ui.hints.contains ("1"); })) << model.name;
        ASSERT_TRUE (h->engine.waitQueueEmpty());

        const auto entries = sent (*h, CMD_IR_ENTRY, SUB_SET);
        ASSERT_EQ (entries.size(), 1u);
        EXPECT_EQ (entries[0][6], 3);
        // 2048 samples of four bytes are 8192 bytes, sent in blocks of 128: 64 messages.
        EXPECT_EQ (sent (*h, CMD_IR_SAMPLES, SUB_SET).size(), 64u);
        EXPECT_TRUE (sent (*h, CMD_IR_CURVE, SUB_SET).empty()) << model.name; // files carry no curve here
        EXPECT_EQ (sent (*h, CMD_PRESET, SUB_SET).size(), 3u);

        const auto lock = h->device->lockState();
        EXPECT_TRUE (std::equal (record.preset(), record.preset() + m.presetSize(), h->profile().preset (3))) << model.name;
        EXPECT_EQ (h->profile().irSamples[3], std::vector<float> (2048, 0.125f));
        EXPECT_EQ (h->state().readPresetIRFile (3).getEntry().getName(), "Imported cab");
        EXPECT_EQ (h->state().getCurrentPresetIndex(), 3);
    }
}

TEST_F (ProtocolSecondGenPresetFiles, AllPresetImportEndsWithImportStateZeroAndNoStepLeftArmed)
{
    CountingUi ui;
    auto h = start (sim::krKr580Mk2());
    const auto folder = folderFor ("Round");
    ASSERT_EQ (h->protocol().exportAllPreset (folder), FileStatus::ok);
    ASSERT_TRUE (waits::until ([&] { return ui.progress == 36; }));
    // Reset so that the next wait counts the steps of the import and not those of the export.
    ui.progress = 0;

    ASSERT_EQ (h->protocol().importAllPreset (folder.getChildFile ("KR580MK2AllPatch.kr580MK2patch")), FileStatus::ok);
    ASSERT_TRUE (waits::until ([&] { return ui.progress == 36; })) << ui.progress;
    ASSERT_TRUE (h->engine.sentAndAnswered());

    const auto states = sent (*h, CMD_IMPORT_STATE, SUB_SET);
    // The import state is sent just twice, 1 first and 0 last, and not once per preset.
    ASSERT_EQ (states.size(), 2u);
    EXPECT_EQ (states.front()[6], 1);
    EXPECT_EQ (states.back()[6], 0);
    EXPECT_EQ (sent (*h, CMD_PRESET, SUB_SET).size(), 36u * 3u);

    // A later acknowledged preset write runs no import step: nothing more is sent.
    h->device->clearLogs();
    // 378 bytes are three parts of 126, a whole KR580MK2 preset.
    std::vector<uint8_t> preset (378, 0x11);
    h->protocol().sendLoadPreset (preset.data(), 5);
    // The 37th step is the one this write adds to the 36 of the import.
    ASSERT_TRUE (waits::until ([&] { return ui.progress == 37; }));
    ASSERT_TRUE (h->engine.waitQueueEmpty());
    EXPECT_TRUE (sent (*h, CMD_IMPORT_STATE, SUB_SET).empty());
    EXPECT_EQ (sent (*h, CMD_PRESET, SUB_SET).size(), 3u);
}
} // namespace
