// Preset files against the simulated device: export then import brings the device back to
// the same bytes, the all-preset chain, skipped records, reported failures.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include "KrFilesTestSupport.h"

using namespace sysex;
using krfiles::sentWith;

namespace
{
/** When the last of an all-preset export's progress steps, handed over an export step apart, is due. */
int allExportStepsMs (const DeviceModel& model)
{
    // The tests wait this long when they must know that no progress step is still to come.
    return PelMidiTransmissionBase::exportStepMs * model.presetFiles.presets;
}

/** Everything the device keeps per preset slot that a preset file carries. */
struct DeviceSlots
{
    std::vector<std::vector<uint8_t>> presets;
    std::vector<std::array<uint8_t, 36>> entries;
    // Holds only slots whose entry is in use. A missing key therefore means no response, and
    // comparing two maps also compares which slots have one.
    std::map<int, std::vector<float>> samples;
    std::map<int, std::vector<int16_t>> curves;
};

DeviceSlots deviceSlots (sim::KrHarness& h, int count)
{
    // Held until the copy is complete, so the simulated device cannot change a slot between
    // reading its preset and its response.
    const auto lock = h.device->lockState();
    auto& p = h.profile();
    DeviceSlots d;
    for (int n = 0; n < count; ++n)
    {
        d.presets.emplace_back (p.preset (n), p.preset (n) + p.getModel().presetSize());
        d.entries.push_back (p.irEntries[static_cast<size_t> (n)]);
        // A zero first byte marks the entry as empty; samples left behind such an entry are not
        // part of the snapshot.
        if ((p.irEntries[static_cast<size_t> (n)][0]) != 0)
        {
            d.samples[n] = p.irSamples[n];
            const auto& curve = p.irCurves[n];
            // Only the first 600 points are compared, and a shorter curve is left out altogether.
            if (curve.size() >= 600)
                d.curves[n] = std::vector<int16_t> (curve.begin(), curve.begin() + 600);
        }
    }
    return d;
}

/** Wipes the slots on the device (presets, entries, samples, curves). */
void scramble (sim::KrHarness& h, std::initializer_list<int> slots, int count)
{
    const auto lock = h.device->lockState();
    auto& p = h.profile();
    const auto wipe = [&p] (int n) {
        // 0x5A differs from a cleared preset, so a slot the import missed cannot pass for one
        // restored to zeros.
        std::fill_n (p.preset (n), p.getModel().presetSize(), uint8_t { 0x5A });
        p.irEntries[static_cast<size_t> (n)].fill (0);
        p.irSamples.erase (n);
        p.irCurves.erase (n);
    };
    // An empty list means the first count slots. When slots are named, count is not used, and
    // callers pass 0.
    if (slots.size() == 0)
        for (int n = 0; n < count; ++n)
            wipe (n);
    for (int n : slots)
        wipe (n);
}

/** Tagged parameter bytes do not survive a file (the readers strip them); the round trip
    uses untagged presets. */
void untagPresets (sim::KrFamilyProfile& p)
{
    if (p.getModel().partsPerPreset == 1)
        return;
    // Clears bit 7 of bytes 12 to 88 in each part, so 0x85 becomes 0x05. The offsets restart with
    // each part: in the second 142-byte part of a KR58 preset they are 154 to 230.
    for (int n = 0; n < p.getModel().presetCount; ++n)
        for (int part = 0; part < p.getModel().partsPerPreset; ++part)
            for (int i = 12; i <= 88; ++i)
                p.preset (n)[part * p.getModel().partSize + i] &= 0x7F;
}

juce::File exportFolder()
{
    auto folder = krfiles::documents().getChildFile ("Exported presets");
    // The folder is reused by the tests, so old files must go first, or the counts of written
    // files would include them.
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

class ProtocolPresetFiles : public ::testing::Test
{
protected:
    void SetUp() override { PelMidiTransmissionBase::setImportStepDelayMs (fastStepMs); }
    void TearDown() override
    {
        // The delay is a static setting shared by all transmissions in the process, so it would
        // carry over into later tests if not put back.
        PelMidiTransmissionBase::setImportStepDelayMs (PelMidiTransmissionBase::defaultImportStepDelayMs);
        krfiles::cleanStorage();
    }

    static constexpr int fastStepMs = 2;
};
} // namespace

//==============================================================================
TEST_F (ProtocolPresetFiles, AllPresetExportThenImportBringsTheDeviceBack)
{
    for (const auto& model : { sim::krKr58(), sim::krKr58Mk2(), sim::krKr212(), sim::krKr916(), sim::krKr580Mk2() })
    {
        // Declared before the harness and so destroyed after it, which leaves the recorder alive
        // while the device shuts down.
        krfiles::RecordingUi ui;
        auto h = krfiles::startDevice (model, false, untagPresets);
        const auto& files = h->state().getModel().presetFiles;
        const auto before = deviceSlots (*h, files.presets);

        const auto folder = exportFolder();
        // The file is complete when the call returns; only the progress steps are still to come,
        // so its size can be checked before waiting.
        EXPECT_EQ (h->protocol().exportAllPreset (folder), FileStatus::ok) << model.name;
        const auto file = folder.getChildFile (files.allFileName);
        EXPECT_EQ (file.getSize(), presetfiles::allFileSize (h->state().getModel())) << model.name;
        // The export's steps must have ended before progress is set back to 0, or a late one would
        // be taken for progress of the import.
        ASSERT_TRUE (waits::until ([&] { return ui.progress == files.presets; })) << model.name;

        scramble (*h, {}, files.presets);
        ui.progress = 0;
        // Here ok means only that the import has started. The presets are sent afterwards, and
        // progress shows how far they have got.
        EXPECT_EQ (h->protocol().importAllPreset (file), FileStatus::ok);
        EXPECT_TRUE (ui.calls.contains ("progress " + juce::String (files.presets) + " 1"));
        // A plain check instead of an assertion leaves room to print the last messages before the
        // test fails.
        if (! waits::until ([&] { return ui.progress == files.presets; }))
        {
            const auto r = h->device->received();
            // Starts at most 12 messages from the end. The size is tested before subtracting
            // because an unsigned difference would wrap around for a shorter log.
            for (size_t i = r.size() > 12 ? r.size() - 12 : 0; i < r.size(); ++i)
                std::cerr << r[i].timeMs << " " << juce::String::toHexString (r[i].message.getRawData(), std::min (12, r[i].message.getRawDataSize())) << "\n";
            FAIL() << model.name << " progress " << ui.progress;
        }
        // Progress can reach its end while messages are still queued, so the device is compared
        // only once the queue has drained.
        ASSERT_TRUE (h->engine.waitQueueEmpty());

        const auto after = deviceSlots (*h, files.presets);
        EXPECT_EQ (after.presets, before.presets) << model.name;
        EXPECT_EQ (after.entries, before.entries) << model.name;
        EXPECT_EQ (after.samples, before.samples) << model.name;
        if (files.curve)
        {
            EXPECT_EQ (after.curves, before.curves) << model.name;
        }

        // Import state 1 first, 0 after the last acknowledged preset.
        const auto states = sentWith (*h, CMD_IMPORT_STATE, SUB_SET);
        ASSERT_EQ (states.size(), 2u);
        EXPECT_EQ (states.front()[6], 1);
        EXPECT_EQ (states.back()[6], 0);
        {
            const auto lock = h->device->lockState();
            EXPECT_EQ (h->profile().importState, 0);
        }
        // Each part is written exactly once, so a repeated or missing write shows in the count: a
        // KR58 takes three messages per preset.
        EXPECT_EQ (sentWith (*h, CMD_PRESET, SUB_SET).size(),
                   static_cast<size_t> (files.presets * h->state().getModel().partsPerPreset));
    }
}

TEST_F (ProtocolPresetFiles, SinglePresetExportThenImportBringsTheSlotsBack)
{
    for (const auto& model : { sim::krKr58(), sim::krKr212(), sim::krKr916(), sim::krKr580Mk2() })
    {
        krfiles::RecordingUi ui;
        auto h = krfiles::startDevice (model, false, untagPresets);
        // Ten slots cover the three exported ones and their neighbours, so an import that wrote to
        // the wrong slot would also be noticed.
        const auto before = deviceSlots (*h, 10);
        const auto folder = exportFolder();

        // The value missing stands for "callback not run yet", as the return value of exportPreset
        // only reports that the export began.
        FileStatus finished = FileStatus::missing;
        EXPECT_EQ (h->protocol().exportPreset (folder, { 3, 7, 9 }, [&finished] (FileStatus s) { finished = s; }), FileStatus::ok);

        // The first step runs at once and writes the highest number.
        const auto firstWritten = folder.findChildFiles (juce::File::findFiles, false);
        ASSERT_EQ (firstWritten.size(), 1);
        // The space after the number keeps a longer number that begins with the same characters
        // from matching.
        EXPECT_TRUE (firstWritten[0].getFileName().startsWith (h->state().getPresetNumberText (9) + " ")) << model.name;

        ASSERT_TRUE (waits::until ([&] { return finished != FileStatus::missing; }));
        EXPECT_EQ (finished, FileStatus::ok);
        EXPECT_EQ (ui.progress, 3);

        const auto written = folder.findChildFiles (juce::File::findFiles, false);
        ASSERT_EQ (written.size(), 3) << model.name;
        for (const auto& f : written)
            EXPECT_EQ (f.getSize(), presetfiles::recordSize (h->state().getModel()));

        scramble (*h, { 3, 7, 9 }, 0);
        for (int n : { 3, 7, 9 })
        {
            // The name is rebuilt from the program's own state. scramble() changes only the
            // device, so number and name are still those used by the export.
            const auto file = presetfiles::singleFile (h->state().getModel(), folder, h->state().getPresetNumberText (n),
                                                       h->state().getPresetName (static_cast<uint32_t> (n)));
            ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
            // The imports are started back to back without waiting, so this also checks that they
            // queue up and do not displace each other.
            EXPECT_EQ (h->protocol().importPreset (static_cast<uint8_t> (n), file), FileStatus::ok);
        }
        // Each finished import adds one "hint 1" call, so the calls are counted; looking for a
        // single one would end the wait too early.
        const auto loaded = [&ui] {
            int n = 0;
            for (const auto& call : ui.calls)
                n += call == "hint 1" ? 1 : 0;
            return n;
        };
        ASSERT_TRUE (waits::until ([&] { return loaded() == 3; })) << model.name;
        ASSERT_TRUE (h->engine.sentAndAnswered());

        const auto after = deviceSlots (*h, 10);
        EXPECT_EQ (after.presets, before.presets) << model.name;
        EXPECT_EQ (after.entries, before.entries) << model.name;
        EXPECT_EQ (after.samples, before.samples) << model.name;
        if (h->state().getModel().presetFiles.curve)
        {
            EXPECT_EQ (after.curves, before.curves) << model.name;
        }

        // Slot 3 had a response: its cached record is the file's.
        EXPECT_EQ (h->state().readPresetIRFile (3).getEntry().getName(), h->profile().irNameOf (3));
    }
}

TEST_F (ProtocolPresetFiles, AllPresetImportSkipsRecordsOfSlotsTheFilesDoNotCover)
{
    krfiles::RecordingUi ui;
    auto h = krfiles::startDevice (sim::krKr212());
    const auto& model = h->state().getModel();

    // Records 0..35 name slots 0..35, except record 1 (slot 36, a factory preset), record 2
    // (slot 300) and record 3 (-1).
    auto image = presetfiles::newAllFileBuffer (model);
    const int size = presetfiles::recordSize (model);
    for (int i = 0; i < 36; ++i)
    {
        PresetFileRecord record (model);
        // The position in the file and the slot named by the record are independent. Records 1 to
        // 3 point elsewhere, so slots 1 to 3 are named by no record at all.
        record.setIndex (i == 1 ? 36 : i == 2 ? 300 : i == 3 ? -1 : i);
        // Each record is filled with its position plus one, so the content of a slot tells which
        // record reached it.
        std::fill_n (record.preset(), model.presetSize(), static_cast<uint8_t> (i + 1));
        std::copy_n (record.data(), size, image.data() + i * size);
    }
    const auto file = exportFolder().getChildFile ("crafted.kr212patch");
    ASSERT_TRUE (presetfiles::writeAllPresetFile (model, image, file));

    // Twice the 36 slots the file covers are compared, so a write to factory slot 36 would be
    // seen.
    const auto before = deviceSlots (*h, 72);
    ASSERT_EQ (h->protocol().importAllPreset (file), FileStatus::ok);
    // Skipped records count as progress too, so it reaches 36 although only 33 presets are sent.
    ASSERT_TRUE (waits::until ([&] { return ui.progress == 36; }));
    ASSERT_TRUE (h->engine.waitQueueEmpty());

    const auto after = deviceSlots (*h, 72);
    for (int n = 0; n < 72; ++n)
    {
        const bool imported = n < 36 && n != 1 && n != 2 && n != 3;
        EXPECT_EQ (after.presets[static_cast<size_t> (n)],
                   imported ? std::vector<uint8_t> (126, static_cast<uint8_t> (n + 1)) : before.presets[static_cast<size_t> (n)])
            << n;
    }
    EXPECT_EQ (sentWith (*h, CMD_PRESET, SUB_SET).size(), 33u);
    EXPECT_EQ (sentWith (*h, CMD_IMPORT_STATE, SUB_SET).back()[6], 0);
}

TEST_F (ProtocolPresetFiles, ARecordWithoutResponseSendsOnlyThePreset)
{
    krfiles::RecordingUi ui;
    auto h = krfiles::startDevice (sim::krKr58());
    const auto& model = h->state().getModel();

    PresetFileRecord record (model);
    // The record names slot 40 but is imported into slot 4: for a single preset the slot passed by
    // the caller decides, not the index in the file.
    record.setIndex (40);
    std::fill_n (record.preset(), model.presetSize(), uint8_t { 0x21 });
    const auto file = exportFolder().getChildFile ("plain.kr58patch");
    ASSERT_TRUE (presetfiles::writePresetFile (record, file));
    // Removes any cached response beforehand, so a file found for slot 4 at the end could only
    // have come from the import.
    h->state().deletePresetIRFile (4);

    ASSERT_EQ (h->protocol().importPreset (4, file), FileStatus::ok);
    ASSERT_TRUE (waits::until ([&] { return ui.calls.contains ("hint 1"); }));
    ASSERT_TRUE (h->engine.waitQueueEmpty());

    EXPECT_EQ (sentWith (*h, CMD_PRESET, SUB_SET).size(), 3u);
    // No subcommand is given here, so neither a read nor a write of the entry may have been sent.
    EXPECT_TRUE (sentWith (*h, CMD_IR_ENTRY).empty());
    EXPECT_TRUE (sentWith (*h, CMD_IR_SAMPLES).empty());
    EXPECT_FALSE (h->state().getPresetIRFilePath (4).existsAsFile());
    // The comparison reads the profile's memory directly, so the device has to stay locked until
    // the test ends.
    const auto lock = h->device->lockState();
    EXPECT_EQ (std::vector<uint8_t> (h->profile().preset (4), h->profile().preset (4) + 426), std::vector<uint8_t> (426, 0x21));
}

TEST_F (ProtocolPresetFiles, ImportsOfUnusableFilesSendNothingAndSaySo)
{
    auto h = krfiles::startDevice (sim::krKr58());
    const auto folder = exportFolder();
    const auto odd = folder.getChildFile ("odd.kr58patch");
    odd.replaceWithData (std::vector<uint8_t> (9903, 1).data(), 9903);

    EXPECT_EQ (h->protocol().importPreset (3, odd), FileStatus::wrongSize);
    EXPECT_EQ (h->protocol().importAllPreset (odd), FileStatus::wrongSize);
    EXPECT_EQ (h->protocol().importPreset (3, folder.getChildFile ("none.kr58patch")), FileStatus::missing);
    // The slot number is judged before the file: the same file gives wrongSize for slot 3 but
    // nothingToDo for slot 200.
    EXPECT_EQ (h->protocol().importPreset (200, odd), FileStatus::nothingToDo);
    EXPECT_EQ (h->protocol().classifyPresetFile (odd), presetfiles::Kind::none);

    // Anything sent by mistake is given time to arrive; checking the log at once could miss it.
    ASSERT_TRUE (h->engine.sentAndAnswered());
    EXPECT_TRUE (h->device->received().empty());
}

TEST_F (ProtocolPresetFiles, AllPresetExportStepsEndWithTheirDevice)
{
    // The overlay's steps of an export still counting when its device goes must not reach
    // the overlay of whatever is shown next.
    int stepsMs = 0;
    {
        krfiles::RecordingUi ui;
        auto h = krfiles::startDevice (sim::krKr58Mk2());
        // Worked out while the device exists, because the model belongs to the harness and is gone
        // after this block.
        stepsMs = allExportStepsMs (h->protocol().getModel());
        ASSERT_EQ (h->protocol().exportAllPreset (exportFolder()), FileStatus::ok);
        // Makes sure steps are still pending when the harness is destroyed; otherwise the test
        // would prove nothing.
        ASSERT_LT (ui.progress, 100);
    }
    krfiles::RecordingUi next;
    // Waits as long as the whole series of steps would have taken, so a surviving step would have
    // reached the new recorder by now.
    ASSERT_TRUE (waits::handOversRan (stepsMs));
    EXPECT_EQ (next.progress, 0);
}

TEST_F (ProtocolPresetFiles, ExportsThatCannotBeWrittenSaySoAndKeepThePreviousFile)
{
    krfiles::RecordingUi ui;
    auto h = krfiles::startDevice (sim::krKr58Mk2());
    const auto folder = exportFolder();

    // A KR58MK2 file keeps 128 record places; the last two stay zero.
    ASSERT_EQ (h->protocol().exportAllPreset (folder), FileStatus::ok);
    const auto file = folder.getChildFile ("KR58AllPatch.kr58mk2patch");
    juce::MemoryBlock first;
    file.loadFileAsData (first);
    // 128 places of 9902 bytes each are 1267456 bytes; the two empty places checked next are the
    // last 19804.
    ASSERT_EQ (first.getSize(), 1267456u);
    const auto* bytes = static_cast<const uint8_t*> (first.getData());
    EXPECT_TRUE (std::all_of (bytes + 1267456 - 19804, bytes + 1267456, [] (uint8_t b) { return b == 0; }));
    EXPECT_EQ (PresetFileRecord (h->state().getModel(), bytes + 125 * 9902).getIndex(), 125);

    // A failed write reports itself and leaves the earlier file whole.
    {
        ::signal (SIGXFSZ, SIG_IGN);
        // Writing past the file size limit raises SIGXFSZ, which by default ends the process. With
        // the signal ignored the write returns an error instead, which is what the export has to
        // report.
        rlimit saved {};
        ::getrlimit (RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        // 100000 bytes lie well below the 1267456 of the file, so the write breaks off partway.
        // Only the soft limit is lowered, which lets the process raise it again afterwards.
        limited.rlim_cur = 100000;
        ::setrlimit (RLIMIT_FSIZE, &limited);
        // An expectation and not an assertion, so that the limit is restored even when this fails.
        EXPECT_EQ (h->protocol().exportAllPreset (folder), FileStatus::unwritable);
        ::setrlimit (RLIMIT_FSIZE, &saved);
    }
    juce::MemoryBlock kept;
    file.loadFileAsData (kept);
    EXPECT_EQ (kept, first);

    // A folder that cannot be made, and an empty choice.
    const auto inTheWay = folder.getChildFile ("file");
    // A plain file at this path makes it impossible to create a folder below it.
    inTheWay.replaceWithText ("x");
    EXPECT_EQ (h->protocol().exportAllPreset (inTheWay.getChildFile ("sub")), FileStatus::badFolder);
    EXPECT_EQ (h->protocol().exportPreset (inTheWay.getChildFile ("sub"), { 1 }), FileStatus::badFolder);
    EXPECT_EQ (h->protocol().exportPreset (folder, {}), FileStatus::nothingToDo);
    // Lets the remaining progress steps of the successful export run out while the recorder and
    // the device still exist.
    EXPECT_TRUE (waits::handOversRan (allExportStepsMs (h->protocol().getModel())));
}

TEST_F (ProtocolPresetFiles, ExportedNamesFromTheDeviceStayInTheChosenFolder)
{
    krfiles::RecordingUi ui;
    auto h = krfiles::startDevice (sim::krKr58());
    const auto folder = exportFolder();

    auto preset = h->state().getPresetCopy (5);
    const char evil[16] = { '.', '.', '/', '.', '.', '/', 'x', '\\', 'y', ':', 'z', '*', '?', 0, 0, 0 };
    // The name is stored in each of the three parts at offset 106, so all copies are changed
    // alike; the last one starts at 2 * 142 + 106 = 390.
    for (int part = 0; part < 3; ++part)
        std::memcpy (preset.data() + part * 142 + 106, evil, 16);
    ASSERT_TRUE (h->state().setPresetData (5, preset.data()));

    FileStatus finished = FileStatus::missing;
    ASSERT_EQ (h->protocol().exportPreset (folder, { 5 }, [&finished] (FileStatus s) { finished = s; }), FileStatus::ok);
    ASSERT_TRUE (waits::until ([&] { return finished != FileStatus::missing; }));
    EXPECT_EQ (finished, FileStatus::ok);

    // Searches subfolders as well, so a separator in the name that had created a folder would show
    // in the parent check below.
    const auto written = folder.findChildFiles (juce::File::findFiles, true);
    ASSERT_EQ (written.size(), 1);
    EXPECT_EQ (written[0].getParentDirectory(), folder);
    EXPECT_TRUE (written[0].getFileName().startsWith ("2B ")) << written[0].getFileName();
    EXPECT_TRUE (written[0].getFileName().endsWith (".kr58patch"));
}

TEST_F (ProtocolPresetFiles, ExportOfAPresetWhoseResponseTheProgramLacksReadsItFirstOrSaysWhich)
{
    for (const auto& model : { sim::krKr58(), sim::krKr58Mk2(), sim::krKr212(), sim::krKr916(), sim::krKr580Mk2() })
    {
        SCOPED_TRACE (model.name);
        krfiles::RecordingUi ui;
        auto h = krfiles::startDevice (model);
        auto& state = h->state();
        const auto& files = state.getModel().presetFiles;

        // A preset whose response the device holds and the program has lost (as a read-back
        // that went unanswered leaves it).
        int n = -1;
        // Takes the first slot from 3 upwards for which the program holds a response; n stays -1
        // if there is none.
        for (int i = 3; i < state.getModel().presetCount && n < 0; ++i)
            if (state.holdsPresetIR (static_cast<uint8_t> (i)))
                n = i;
        ASSERT_GE (n, 0);
        const auto device = deviceSlots (*h, n + 1);
        ASSERT_NE (device.entries[static_cast<size_t> (n)][0], 0);
        IREntry deviceEntry;
        std::memcpy (deviceEntry.bytes, device.entries[static_cast<size_t> (n)].data(), IREntry::size);

        // Used for both kinds of file: the samples must equal the device's exactly, so a record
        // written with an empty or stale response fails.
        const auto expectDevicesResponse = [&] (const PresetFileRecord& record) {
            EXPECT_TRUE (record.getEntry().hasResponse());
            EXPECT_EQ (record.getEntry().getName(), deviceEntry.getName());
            std::vector<float> samples (2048);
            record.getSamples (samples.data());
            EXPECT_EQ (samples, device.samples.at (n));
        };

        // A single-preset file: the response is read from the device first.
        state.deletePresetIRFile (static_cast<uint8_t> (n));
        const auto single = exportFolder();
        FileStatus finished = FileStatus::missing;
        ASSERT_EQ (h->protocol().exportPreset (single, { n }, [&finished] (FileStatus s) { finished = s; }), FileStatus::ok);
        ASSERT_TRUE (waits::until ([&] { return finished != FileStatus::missing; }));
        EXPECT_EQ (finished, FileStatus::ok);
        const auto written = single.findChildFiles (juce::File::findFiles, false);
        ASSERT_EQ (written.size(), 1);
        const auto record = state.readPresetFile (written[0]);
        ASSERT_NE (record, nullptr);
        expectDevicesResponse (*record);

        // The all-preset file likewise.
        state.deletePresetIRFile (static_cast<uint8_t> (n));
        // This folder is deleted and not created again, so the export has to make it.
        const auto all = krfiles::documents().getChildFile ("All presets");
        all.deleteRecursively();
        finished = FileStatus::missing;
        EXPECT_EQ (h->protocol().exportAllPreset (all, [&finished] (FileStatus s) { finished = s; }), FileStatus::ok);
        ASSERT_TRUE (waits::until ([&] { return finished != FileStatus::missing; }));
        EXPECT_EQ (finished, FileStatus::ok);
        juce::MemoryBlock image;
        ASSERT_TRUE (all.getChildFile (files.allFileName).loadFileAsData (image));
        const auto size = static_cast<size_t> (presetfiles::recordSize (state.getModel()));
        // Record n must lie completely inside the image before a pointer to it is formed.
        ASSERT_GE (image.getSize(), static_cast<size_t> (n + 1) * size);
        expectDevicesResponse (PresetFileRecord (state.getModel(), static_cast<const uint8_t*> (image.getData()) + static_cast<size_t> (n) * size));
        ASSERT_TRUE (h->engine.waitQueueEmpty());

        // Without a device nothing can be read: nothing is written, and the user is told which.
        state.deletePresetIRFile (static_cast<uint8_t> (n));
        h->device->unplug();
        // The engine notices the unplugging with a delay. Exporting before that could still try to
        // read from the device.
        ASSERT_TRUE (waits::until ([&] { return ! h->engine.engine().isConnected(); }));
        ui.calls.clear();
        const auto offline = krfiles::documents().getChildFile ("Offline");
        offline.deleteRecursively();
        offline.createDirectory();
        finished = FileStatus::missing;
        // One response that cannot be read stops the whole export, so preset 1 is not written
        // either.
        EXPECT_EQ (h->protocol().exportPreset (offline, { 1, n }), FileStatus::responseMissing);
        EXPECT_EQ (h->protocol().exportAllPreset (offline, [&finished] (FileStatus s) { finished = s; }), FileStatus::responseMissing);
        // Checked without waiting: when nothing can be read, the callback has already run by the
        // time the call returns.
        EXPECT_EQ (finished, FileStatus::responseMissing);
        ASSERT_TRUE (h->engine.sentAndAnswered());
        EXPECT_EQ (offline.getNumberOfChildFiles (juce::File::findFiles), 0);
        const auto told = "responsesMissing " + state.getPresetNumberText (n);
        // One notice per export and no other call, as the joined text has to match completely.
        EXPECT_EQ (ui.calls.joinIntoString ("|"), told + "|" + told);
    }
}

TEST_F (ProtocolPresetFiles, AnExportThatReplacesOneStillReadingReadsWhatItsOwnListLacks)
{
    krfiles::RecordingUi ui;
    auto h = krfiles::startDevice (sim::krKr58());
    auto& state = h->state();

    // Two presets whose responses the device holds and the program has lost.
    juce::Array<int> lost;
    for (int i = 3; i < state.getModel().presetCount && lost.size() < 2; ++i)
        if (state.holdsPresetIR (static_cast<uint8_t> (i)))
            lost.add (i);
    ASSERT_EQ (lost.size(), 2);
    for (int n : lost)
        state.deletePresetIRFile (static_cast<uint8_t> (n));

    // The first export is still reading its preset's response when the user asks for the other.
    const auto folder = exportFolder();
    // Collects every callback, so a second report from the same export would be noticed as well as
    // a wrong status.
    std::vector<FileStatus> second;
    ASSERT_EQ (h->protocol().exportPreset (folder, { lost[0] }), FileStatus::ok);
    ASSERT_EQ (h->protocol().exportPreset (folder, { lost[1] }, [&second] (FileStatus s) { second.push_back (s); }), FileStatus::ok);
    ASSERT_TRUE (waits::until ([&] { return ! second.empty(); }));
    ASSERT_TRUE (h->engine.sentAndAnswered());

    EXPECT_EQ (second, std::vector<FileStatus> { FileStatus::ok });
    EXPECT_FALSE (ui.calls.joinIntoString ("|").contains ("responsesMissing")) << ui.calls.joinIntoString ("|");
    const auto written = folder.findChildFiles (juce::File::findFiles, false);
    // Only the later export writes a file; the one it replaced leaves none.
    ASSERT_EQ (written.size(), 1);
    EXPECT_TRUE (written[0].getFileName().startsWith (state.getPresetNumberText (lost[1]) + " ")) << written[0].getFileName();
    const auto record = state.readPresetFile (written[0]);
    ASSERT_NE (record, nullptr);
    const auto device = deviceSlots (*h, lost[1] + 1);
    std::vector<float> samples (2048);
    record->getSamples (samples.data());
    EXPECT_EQ (samples, device.samples.at (lost[1]));

    // Both responses were read: the device was asked for each entry once more.
    int entryReads = 0;
    for (const auto& m : sentWith (*h, CMD_IR_ENTRY, SUB_GET))
        entryReads += (m[6] == lost[0] || m[6] == lost[1]) ? 1 : 0;
    // Byte 6 of the request is the slot number. At least two are required, not exactly two, so a
    // repeated request does not fail the test.
    EXPECT_GE (entryReads, 2);
}
