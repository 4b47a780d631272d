// Preset-file records and files of the KR family: sizes, the older layout and its
// conversion, cleaning of tagged bytes, what the readers refuse, names inside the folder.

#include <gtest/gtest.h>

#include <cstring>

#include "KrFilesTestSupport.h"
#include "protocol/PresetFile.h"
#include "protocol/PresetLayout.h"

namespace
{
void put32 (uint8_t* p, int32_t v)
{
    std::memcpy (p, &v, 4);
}

juce::File scratch (const juce::String& name)
{
    auto folder = krfiles::documents().getChildFile ("preset-file-tests");
    folder.createDirectory();
    return folder.getChildFile (name);
}

// Ends with the file holding exactly these bytes. JUCE's replaceWithData deletes the file when
// given no bytes, which would turn a size-0 case into a missing file, so the empty case uses
// create().
bool writeBytes (const juce::File& file, const std::vector<uint8_t>& bytes)
{
    file.deleteFile();
    if (bytes.empty())
        return file.create().wasOk();
    return file.replaceWithData (bytes.data(), bytes.size());
}

/** An older 9,616-byte record: index, a 140-byte part whose byte i is i + 1 (head bytes
    0x80 | i), scene words, then entry, header, samples and curve of recognisable values. */
std::vector<uint8_t> oldRecord (int32_t index, uint16_t scene0, uint16_t scene1, uint16_t scene2, uint8_t byte121)
{
    std::vector<uint8_t> r (9616, 0);
    put32 (r.data(), index);
    uint8_t* part = r.data() + 4;
    for (int i = 0; i < 140; ++i)
        part[i] = static_cast<uint8_t> (i + 1);
    // Bit 7 is set so that the tests can see the conversion replace the top bits: byte 5 is 0x85
    // here and becomes 0x05 for a module that is on, 0xC5 for one that is off.
    for (int i = 0; i < 12; ++i)
        part[i] = static_cast<uint8_t> (0x80 | i);
    part[121] = byte121;
    const uint16_t words[] = { scene0, scene1, scene2 };
    // The words take part bytes 134 to 139 in place of the running values 135 to 140, so this must
    // follow the loop above.
    std::memcpy (part + 134, words, 6);

    // 4 index bytes and 140 part bytes put the first of these at 144, with the value 1008 mod 256
    // = 0xF0. The pattern repeats only after 256 bytes, so a block copied a few bytes out of place
    // does not match.
    for (int i = 144; i < 9616; ++i)
        r[static_cast<size_t> (i)] = static_cast<uint8_t> (i * 7);
    return r;
}
} // namespace

// The older record is 426 - 140 = 286 part bytes shorter. An all-preset file is records back to
// back: 128 x 9902 = 1267456, 128 x 9616 = 1230848 and 36 x 8402 = 302472. Zero for the old sizes
// stands for a model without an older layout.
TEST (PresetFiles, RecordAndFileSizesFollowTheModel)
{
    struct Case
    {
        const DeviceModel& model;
        int record, all, oldRecord, oldAll;
    };

    for (const auto& c : { Case { kr58Model(), 9902, 1267456, 9616, 1230848 }, Case { kr58mk2Model(), 9902, 1267456, 9616, 1230848 },
                           Case { kr212Model(), 8402, 302472, 0, 0 } })
    {
        EXPECT_EQ (presetfiles::recordSize (c.model), c.record) << c.model.name;
        EXPECT_EQ (presetfiles::allFileSize (c.model), c.all) << c.model.name;
        // The computed size and the model table's constant are two sources for one number; a
        // layout change has to reach both.
        EXPECT_EQ (presetfiles::allFileSize (c.model), c.model.allPresetFileSize) << c.model.name;
        EXPECT_EQ (presetfiles::oldRecordSize (c.model), c.oldRecord) << c.model.name;
        EXPECT_EQ (presetfiles::oldAllFileSize (c.model), c.oldAll) << c.model.name;

        EXPECT_EQ (presetfiles::classify (c.model, c.record), presetfiles::Kind::single);
        EXPECT_EQ (presetfiles::classify (c.model, c.all), presetfiles::Kind::all);
        EXPECT_EQ (presetfiles::classify (c.model, c.record + 1), presetfiles::Kind::none);
        EXPECT_EQ (presetfiles::classify (c.model, 9616), c.oldRecord != 0 ? presetfiles::Kind::single : presetfiles::Kind::none);
    }

    // Traced: 4 index bytes + 3 parts of 142 = 430, + 36 for the entry = 466, + 44 for the header
    // = 510, + 2048 four-byte samples = 8702, and 600 two-byte curve values end at 9902.
    const auto kr58 = PresetRecordLayout::current (kr58Model());
    EXPECT_EQ (kr58.entryOffset, 430);
    EXPECT_EQ (kr58.headerOffset, 466);
    EXPECT_EQ (kr58.samplesOffset, 510);
    EXPECT_EQ (kr58.curveOffset, 8702);
    const auto kr212 = PresetRecordLayout::current (kr212Model());
    EXPECT_EQ (kr212.entryOffset, 130);
    EXPECT_EQ (kr212.samplesOffset, 210);
    // The KR212's samples end at 210 + 8192 = 8402, the end of its record, so -1 marks a curve
    // that is not there.
    EXPECT_EQ (kr212.curveOffset, -1);
}

TEST (PresetFiles, OlderRecordBecomesThreeScenePartsAsTheTableSays)
{
    const auto file = scratch ("old.kr58patch");
    // The scene words are module masks: bit i set means module i is on in that scene. On clears
    // the top two bits of head byte i, off sets both, and the low six bits are kept. 0x0FFF turns
    // on all twelve, 0x0000 none.
    const auto old = oldRecord (77, 0x0FFF, 0x0000, 0x0001, 0x1A);
    ASSERT_TRUE (writeBytes (file, old));

    FileStatus status;
    const auto record = presetfiles::readPresetFile (kr58Model(), file, &status);
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (status, FileStatus::ok);
    EXPECT_EQ (record->getIndex(), 77);

    const uint8_t* parts = record->preset();
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (parts[i], (0x80 | i) & 0x3F) << "scene 0: every module on";
        EXPECT_EQ (parts[142 + i], 0xC0 | i) << "scene 1: every module off";
        EXPECT_EQ (parts[284 + i], i == 0 ? 0x00 : (0xC0 | i)) << "scene 2: module 0 only";
    }

    const uint8_t* p = parts; // old byte i is i + 1
    EXPECT_EQ (p[12], 13);
    EXPECT_EQ (p[81], 82);
    // Old byte 82 is 83 = 0x53 and loses its high nibble, while 0x52 before it and 0x54 after it
    // stay whole.
    EXPECT_EQ (p[82], 3);
    EXPECT_EQ (p[83], 84);
    // From 86 on, the bytes checked come from one place lower. As old byte i holds i + 1, a byte
    // carried over unchanged now equals its own index.
    EXPECT_EQ (p[84], 0x80);
    EXPECT_EQ (p[85], 0);
    EXPECT_EQ (p[86], 86);  // old 85
    EXPECT_EQ (p[94], 94);  // module order from old 93
    EXPECT_EQ (p[106], 106); // name from old 105
    // 0x1A goes up by 0x10 on its way from 121 to 122. The Mk2 test sees the same with 0x18, which
    // becomes 0x28, while 0x19 stays as it is.
    EXPECT_EQ (p[122], 0x2A); // old 121 = 0x1A
    EXPECT_EQ (p[132], 132); // old 131
    for (int i = 133; i < 142; ++i)
        EXPECT_EQ (p[i], 0);

    // Entry, header, samples and curve are the old record's, field by field.
    EXPECT_EQ (0, std::memcmp (record->data() + 430, old.data() + 144, 9616 - 144));

    // 0x19 is no pedal type to renumber.
    ASSERT_TRUE (writeBytes (file, oldRecord (1, 0, 0, 0, 0x19)));
    EXPECT_EQ (presetfiles::readPresetFile (kr58Model(), file)->preset()[122], 0x19);
}

TEST (PresetFiles, Kr58Mk2ConversionLeavesItsOwnBytesZero)
{
    const auto file = scratch ("old.kr58mk2patch");
    ASSERT_TRUE (writeBytes (file, oldRecord (3, 0x0FFF, 0x0FFF, 0x0FFF, 0x18)));

    const auto record = presetfiles::readPresetFile (kr58mk2Model(), file);
    ASSERT_NE (record, nullptr);
    const uint8_t* p = record->preset();
    EXPECT_EQ (p[89], 89);  // old 88
    EXPECT_EQ (p[90], 0);   // old 89 is not carried
    EXPECT_EQ (p[122], 0x28);
    EXPECT_EQ (p[130], 130); // old 129
    // The copied tail ends at 130, two bytes sooner than on the KR58, so the zeros start at 131
    // instead of 133.
    for (int i = 131; i < 142; ++i)
        EXPECT_EQ (p[i], 0) << i;
}

TEST (PresetFiles, TaggedBytesOfCurrentFilesAreCleanedOnReading)
{
    struct Case
    {
        const DeviceModel& model;
        bool cleaned;
    };

    for (const auto& c : { Case { kr58Model(), true }, Case { kr58mk2Model(), true }, Case { kr212Model(), false } })
    {
        PresetFileRecord record (c.model);
        for (int part = 0; part < c.model.partsPerPreset; ++part)
        {
            auto* p = record.preset() + part * c.model.partSize;
            p[20] = 0x93;
            p[88] = 0xA5;
            // Byte 5 is a module head byte and 100 falls in the module order, which starts at 94
            // in a KR58 part. The same 0x93 that is cut to 0x03 at byte 20 must survive in both
            // places.
            p[5] = 0x93;
            p[100] = 0x93;
        }
        const auto file = scratch (juce::String ("tagged") + c.model.presetFiles.extension);
        ASSERT_TRUE (writeBytes (file, std::vector<uint8_t> (record.data(), record.data() + record.size())));

        const auto read = presetfiles::readPresetFile (c.model, file);
        ASSERT_NE (read, nullptr);
        for (int part = 0; part < c.model.partsPerPreset; ++part)
        {
            const auto* p = read->preset() + part * c.model.partSize;
            EXPECT_EQ (p[20], c.cleaned ? 0x03 : 0x93) << c.model.name;
            EXPECT_EQ (p[88], c.cleaned ? 0x05 : 0xA5) << c.model.name;
            EXPECT_EQ (p[5], 0x93) << c.model.name;
            EXPECT_EQ (p[100], 0x93) << c.model.name;
        }
    }
}

TEST (PresetFiles, AllPresetFileOfOlderRecordsIsConvertedRecordByRecord)
{
    std::vector<uint8_t> file;
    for (int i = 0; i < 128; ++i)
    {
        const auto r = oldRecord (i, static_cast<uint16_t> (i), 0x0FFF, 0, 0x1A);
        file.insert (file.end(), r.begin(), r.end());
    }
    ASSERT_EQ (file.size(), 1230848u);
    const auto path = scratch ("old-all.kr58patch");
    ASSERT_TRUE (writeBytes (path, file));

    const auto image = presetfiles::readAllPresetFile (kr58Model(), path);
    ASSERT_EQ (image.size(), 1267456u);
    for (int i : { 0, 5, 127 })
    {
        const PresetFileRecord record (kr58Model(), image.data() + i * 9902);
        EXPECT_EQ (record.getIndex(), i);
        // For i = 5 bit 0 is set, so module 0 is on and 0x80 becomes 0x00; for i = 0 it is clear
        // and gives 0xC0.
        EXPECT_EQ (record.preset()[0], (i & 1) ? 0x00 : 0xC0) << i; // scene word 0 = i
        EXPECT_EQ (record.preset()[122], 0x2A);
        EXPECT_EQ (0, std::memcmp (record.data() + 430, file.data() + static_cast<size_t> (i) * 9616 + 144, 9616 - 144));
    }
}

TEST (PresetFiles, FilesOfOtherSizesAreRefusedWithTheirReason)
{
    const auto missing = scratch ("missing.kr58patch");
    missing.deleteFile();

    struct Case
    {
        const DeviceModel& model;
        juce::int64 size;
        FileStatus single, all;
    };

    // The sizes are near misses or another model's: 9616 and 9902 are KR58 records offered to the
    // KR212, 302472 is the KR212's all-preset file offered to the KR58. A size of -1 writes no
    // file.
    for (const auto& c : { Case { kr58Model(), 9903, FileStatus::wrongSize, FileStatus::wrongSize },
                           Case { kr58Model(), 0, FileStatus::wrongSize, FileStatus::wrongSize },
                           Case { kr212Model(), 9616, FileStatus::wrongSize, FileStatus::wrongSize },
                           Case { kr212Model(), 9902, FileStatus::wrongSize, FileStatus::wrongSize },
                           Case { kr58Model(), 302472, FileStatus::wrongSize, FileStatus::wrongSize },
                           Case { kr58Model(), -1, FileStatus::missing, FileStatus::missing } })
    {
        auto file = missing;
        if (c.size >= 0)
        {
            file = scratch ("sized.bin");
            ASSERT_TRUE (writeBytes (file, std::vector<uint8_t> (static_cast<size_t> (c.size), 0x11)));
        }

        // Starts at ok, so readPresetFile has to set the reason itself to pass.
        FileStatus status = FileStatus::ok;
        EXPECT_EQ (presetfiles::readPresetFile (c.model, file, &status), nullptr);
        EXPECT_EQ (status, c.single) << c.model.name << " " << c.size;
        EXPECT_TRUE (presetfiles::readAllPresetFile (c.model, file, &status).empty());
        EXPECT_EQ (status, c.all) << c.model.name << " " << c.size;
    }
}

TEST (PresetFiles, NamesFromTheDeviceStayInsideTheChosenFolder)
{
    const auto folder = krfiles::documents().getChildFile ("export-names");
    for (const auto* name : { "../../outside", "a/b\\c:d", "..", "/etc/passwd", "~root", "Clean" })
    {
        const auto file = presetfiles::singleFile (kr58Model(), folder, "3B", name);
        ASSERT_NE (file, juce::File()) << name;
        EXPECT_EQ (file.getParentDirectory(), folder) << name;
        EXPECT_TRUE (file.getFileName().startsWith ("3B ")) << name;
        EXPECT_TRUE (file.getFileName().endsWith (".kr58patch")) << name;
    }

    EXPECT_EQ (presetfiles::singleFile (kr58Model(), folder, "3B", "Clean").getFileName(), "3B Clean.kr58patch");
    EXPECT_EQ (presetfiles::allFile (kr58mk2Model(), folder).getFileName(), "KR58AllPatch.kr58mk2patch");
    EXPECT_EQ (presetfiles::allFile (kr212Model(), folder).getFileName(), "KR212AllPatch.kr212patch");
}

TEST (PresetFiles, ExportedFileNamesLeaveOutTheNamesPadding)
{
    const auto folder = krfiles::documents().getChildFile ("export-names");
    struct Case
    {
        const char* name;
        const char* fileName;
    };
    // Trailing spaces go, leading and inner ones stay: the separating space and two leading ones
    // make the three before Lead. A name of blanks alone drops the separator too.
    for (const auto& c : { Case { "Clean Chorus    ", "1A Clean Chorus.kr58patch" }, Case { "Clean", "1A Clean.kr58patch" },
                           Case { "  Lead  Solo   ", "1A   Lead  Solo.kr58patch" }, Case { "                ", "1A.kr58patch" },
                           Case { "", "1A.kr58patch" } })
        EXPECT_EQ (presetfiles::singleFile (kr58Model(), folder, "1A", c.name).getFileName(), juce::String (c.fileName)) << "[" << c.name << "]";
}

TEST (PresetFiles, FreshBuffersCarryHeaderFieldsOnlyWhereTheModelAsks)
{
    const auto kr58 = presetfiles::newAllFileBuffer (kr58Model());
    EXPECT_TRUE (std::all_of (kr58.begin(), kr58.end(), [] (uint8_t b) { return b == 0; }));

    const auto kr212 = presetfiles::newAllFileBuffer (kr212Model());
    for (int i : { 0, 35 })
    {
        // 166 = 130 for index and part + 36 for the entry. In a plain WAV header, 16 holds the
        // format chunk's length, 20 the format tag (1 for PCM) and 24 the low byte of the sample
        // rate.
        const auto* header = kr212.data() + i * 8402 + 166;
        EXPECT_EQ (0, std::memcmp (header, "RIFF", 4));
        EXPECT_EQ (0, std::memcmp (header + 8, "WAVE", 4));
        EXPECT_EQ (0, std::memcmp (header + 12, "fmt ", 4));
        EXPECT_EQ (header[16], 16);
        EXPECT_EQ (header[20], 1);
        EXPECT_EQ (0, std::memcmp (header + 36, "data", 4));
        EXPECT_EQ (header[24], 0) << "the variable fields stay zero";
    }
}
