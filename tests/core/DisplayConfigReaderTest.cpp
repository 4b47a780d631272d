// Reading display configurations: keys, defaults, narrowing, and what bad text does.

#include <gtest/gtest.h>

#include "app/core/DisplayConfig.h"

#include <string>

namespace
{
// Passes the string's own length, so the terminating zero is not part of what the reader sees, and
// a bad text can be as short as no bytes at all.
juce::Result readDisplay (const std::string& text, DisplayConfigMap<DisplayConfigEntry>& table)
{
    return DisplayConfigReader::readDisplayConfig (text.data(), text.size(), table);
}

// The extra `type` is the device type. It decides whether showMic, sameAmp and smallHead are taken
// from the text: KR58 takes them, TVB550 does not.
juce::Result readAmpCabinet (const std::string& text, DisplayConfigMap<AmpCabinetConfigEntry>& table, int type)
{
    return DisplayConfigReader::readAmpCabinetDisplayConfig (text.data(), text.size(), table, type);
}

// The numbers of the first element all differ and none is zero, so a key that is skipped or stored
// in the wrong field fails a check. The second element has just two keys and shows that an element
// may be partial.
const char* const fullEntry = R"({
   "1. ANALOG DELAY": {
      "image": "DLY_Analog_Delay_png",
      "icon": "_Icon_DLY_Analog_Delay_png",
      "pointType": 2,
      "x": 0.5,
      "y": 0.278,
      "array": [
         {
            "elementType": 2, "elementX": 43, "elementY": 21, "elementWidth": 70, "elementHeight": 71,
            "elementStartAngle": 30, "elementEndAngle": 330.5,
            "elementImage1": "Knob_6_png", "elementImage2": "b", "elementImage3": "c",
            "languageKey": "DLY_RATE", "parameter1": 1, "parameter2": 99.5, "parameter3": -1, "midiCC": 7
         },
         { "elementType": 6, "midiCC": 57 }
      ]
   }
})";
} // namespace

// Reads `fullEntry` and compares field by field. The ASSERT lines guard the pointer and the
// indexes used after them; the EXPECT lines let the remaining fields be checked after one
// mismatch.
TEST (DisplayConfigReader, ReadsEveryKeyOfAnEntryAndItsElementsInFileOrder)
{
    DisplayConfigMap<DisplayConfigEntry> table;
    ASSERT_TRUE (readDisplay (fullEntry, table).wasOk());
    ASSERT_EQ (table.size(), 1);

    auto* entry = table.get ("1. ANALOG DELAY");
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->name, "1. ANALOG DELAY");
    EXPECT_EQ (entry->image, "DLY_Analog_Delay_png");
    EXPECT_EQ (entry->icon, "_Icon_DLY_Analog_Delay_png");
    EXPECT_EQ (entry->pointType, 2);
    EXPECT_FLOAT_EQ (entry->x, 0.5f);
    // 0.278 has no exact binary form, so the comparison allows for rounding where the value
    // becomes a float.
    EXPECT_FLOAT_EQ (entry->y, 0.278f);
    ASSERT_EQ (entry->elements.size(), 2);

    const auto& knob = *entry->elements[0];
    EXPECT_EQ (knob.type, 2);
    EXPECT_EQ (knob.x, 43);
    EXPECT_EQ (knob.y, 21);
    EXPECT_EQ (knob.width, 70);
    EXPECT_EQ (knob.height, 71);
    EXPECT_FLOAT_EQ (knob.startAngle, 30.0f);
    EXPECT_FLOAT_EQ (knob.endAngle, 330.5f);
    EXPECT_EQ (knob.image1, "Knob_6_png");
    EXPECT_EQ (knob.image2, "b");
    EXPECT_EQ (knob.image3, "c");
    EXPECT_EQ (knob.languageKey, "DLY_RATE");
    EXPECT_DOUBLE_EQ (knob.parameter1, 1.0);
    EXPECT_DOUBLE_EQ (knob.parameter2, 99.5);
    EXPECT_DOUBLE_EQ (knob.parameter3, -1.0);
    EXPECT_EQ (knob.midiCC, 7);
    EXPECT_EQ (entry->elements[1]->type, 6);
    EXPECT_EQ (entry->elements[1]->midiCC, 57);

    // Looking up a name the text does not hold gives null, not an empty entry.
    EXPECT_EQ (table.get ("2. DIGITAL DELAY"), nullptr);
}

// Covers absence at three levels: A has no keys except its array, its one element is an empty
// object, and B has no array. None of these is an error, and each record is still created.
TEST (DisplayConfigReader, MissingKeysReadAsZeroOrEmptyNotAsTheRecordDefaults)
{
    DisplayConfigMap<DisplayConfigEntry> table;
    ASSERT_TRUE (readDisplay (R"({ "A": { "array": [ {} ] }, "B": {} })", table).wasOk());

    auto* a = table.get ("A");
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a->pointType, 0);
    // Exact comparison is enough here because zero has no rounding.
    EXPECT_EQ (a->x, 0.0f);
    EXPECT_TRUE (a->image.isEmpty());
    ASSERT_EQ (a->elements.size(), 1);

    const auto& e = *a->elements[0];
    EXPECT_EQ (e.type, 0);
    EXPECT_EQ (e.endAngle, 0.0f);
    EXPECT_EQ (e.width, 0);
    EXPECT_TRUE (e.image1.isEmpty());
    EXPECT_TRUE (e.languageKey.isEmpty());
    EXPECT_EQ (e.parameter2, 0.0);
    EXPECT_EQ (e.parameter3, 0.0);
    EXPECT_EQ (e.midiCC, 0);

    auto* b = table.get ("B");
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (b->name, "B");
    EXPECT_EQ (b->elements.size(), 0);
}

// The value is narrowed by dropping the upper bits, not by clamping. 300 is 0x12C, whose low byte
// 0x2C reads as 44; 128 is 0x80 and reads as -128; -129 ends in 0x7F and reads as 127.
TEST (DisplayConfigReader, MidiCCKeepsTheLowEightBitsAsASignedByte)
{
    const struct
    {
        int written;
        int read;
    } cases[] = { { -1, -1 }, { 57, 57 }, { 127, 127 }, { 128, -128 }, { 255, -1 }, { 256, 0 }, { 300, 44 },
                  { -129, 127 } };

    for (const auto& c : cases)
    {
        // A fresh table for each case keeps a value from an earlier round from satisfying the
        // check.
        DisplayConfigMap<DisplayConfigEntry> table;
        const auto text = "{ \"A\": { \"array\": [ { \"midiCC\": " + std::to_string (c.written) + " } ] } }";
        ASSERT_TRUE (readDisplay (text, table).wasOk()) << c.written;
        EXPECT_EQ (table.get ("A")->elements[0]->midiCC, c.read) << c.written;
    }
}

// A value of the wrong type counts as absent and does not make the result fail. That is milder
// than the rule for a top-level member that is no object, which is skipped but reported.
TEST (DisplayConfigReader, ValuesOfTheWrongTypeReadAsMissing)
{
    DisplayConfigMap<DisplayConfigEntry> table;
    // Numbers written as text are not converted: "12" for elementX reads as 0, not 12. The last
    // object is fifth in the array but becomes elements[1], since skipped items leave no gap.
    const auto result = readDisplay (R"({ "A": {
        "image": 5, "pointType": "1", "x": "0.5", "array": [
            { "elementType": 2.75, "elementX": "12", "elementImage1": 3, "parameter1": "1", "midiCC": true },
            7, "text", null,
            { "elementType": 1e30, "elementY": -4.5 } ] } })",
                                     table);
    ASSERT_TRUE (result.wasOk());

    auto* a = table.get ("A");
    ASSERT_NE (a, nullptr);
    EXPECT_TRUE (a->image.isEmpty());
    EXPECT_EQ (a->pointType, 0);
    EXPECT_EQ (a->x, 0.0f);
    ASSERT_EQ (a->elements.size(), 2); // the three non-objects in the array are skipped

    EXPECT_EQ (a->elements[0]->type, 2); // a fraction in an integer key is truncated
    EXPECT_EQ (a->elements[0]->x, 0);
    EXPECT_TRUE (a->elements[0]->image1.isEmpty());
    EXPECT_EQ (a->elements[0]->parameter1, 0.0);
    // A JSON true is not taken as the number 1.
    EXPECT_EQ (a->elements[0]->midiCC, 0);
    EXPECT_EQ (a->elements[1]->type, 0); // out of the integer range: no value
    // Truncation goes toward zero: -4.5 becomes -4, where rounding down would give -5.
    EXPECT_EQ (a->elements[1]->y, -4);
}

// A single object in place of the array is not treated as a list of one. The other keys of the
// entry are still read.
TEST (DisplayConfigReader, ArrayThatIsNotAnArrayGivesAnEntryWithoutElements)
{
    DisplayConfigMap<DisplayConfigEntry> table;
    ASSERT_TRUE (readDisplay (R"({ "A": { "image": "x", "array": { "elementType": 2 } } })", table).wasOk());
    ASSERT_NE (table.get ("A"), nullptr);
    EXPECT_EQ (table.get ("A")->image, "x");
    EXPECT_EQ (table.get ("A")->elements.size(), 0);
}

// Mixes texts that break the JSON grammar with valid JSON whose root is no object, such as [1, 2]
// and null. Both kinds must fail with a message. The last text is a byte order mark with nothing
// after it.
TEST (DisplayConfigReader, TextThatDoesNotParseFailsClearlyAndLeavesTheTableEmpty)
{
    const char* const texts[] = { "",         "{",        "[1, 2]",           "null",          "\"A\"",
                                  "{ \"A\": }", "{} junk", "{ \"A\": {}, }",    "{ 'A': {} }",   "{ \"A\": NaN }",
                                  "\xef\xbb\xbf" };

    for (const char* text : texts)
    {
        DisplayConfigMap<DisplayConfigEntry> table;
        const auto result = readDisplay (text, table);
        EXPECT_TRUE (result.failed()) << text;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << text;
        // In the text with the trailing comma a complete member A comes before the error, yet it
        // must not stay in the table.
        EXPECT_EQ (table.size(), 0) << text;
    }

    DisplayConfigMap<DisplayConfigEntry> table;
    // A null pointer must fail even when the size claims ten bytes, so the size alone cannot
    // decide whether there is text.
    EXPECT_TRUE (DisplayConfigReader::readDisplayConfig (nullptr, 10, table).failed());
    EXPECT_EQ (table.get ("A"), nullptr);
}

// Counting from 0, the comma after 0.5 is byte 17 and the second comma, where a key would have to
// stand, is byte 18.
TEST (DisplayConfigReader, ParseErrorNamesTheByteWhereTheTextWentWrong)
{
    DisplayConfigMap<DisplayConfigEntry> table;
    const auto result = readDisplay ("{ \"A\": { \"x\": 0.5,, } }", table);
    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("byte 18")) << result.getErrorMessage();
}

TEST (DisplayConfigReader, TextEndingBeforeItsLengthIsNotReadPastTheEnd)
{
    // A resource need not be followed by a zero byte: the reader keeps to the given size.
    const std::string text = R"({ "A": { "image": "x" } }garbage)";
    DisplayConfigMap<DisplayConfigEntry> table;
    // The 7 cuts off "garbage". With the full size those letters would follow the root object and
    // fail like "{} junk".
    ASSERT_TRUE (DisplayConfigReader::readDisplayConfig (text.data(), text.size() - 7, table).wasOk());
    EXPECT_EQ (table.get ("A")->image, "x");
}

TEST (DisplayConfigReader, ByteOrderMarkIsSkipped)
{
    DisplayConfigMap<DisplayConfigEntry> table;
    ASSERT_TRUE (readDisplay ("\xef\xbb\xbf{ \"A\": {} }", table).wasOk());
    EXPECT_NE (table.get ("A"), nullptr);
}

// A failed result does not mean an empty table here: B is usable although the call reports
// failure. The message lists the skipped names in file order, which tells this case apart from a
// parse error, where nothing is kept.
TEST (DisplayConfigReader, MembersThatAreNotObjectsAreSkippedAndReportedWhileTheOthersLoad)
{
    DisplayConfigMap<DisplayConfigEntry> table;
    const auto result = readDisplay (R"({ "A": 1, "B": { "image": "b" }, "C": [], "D": null })", table);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("A, C, D")) << result.getErrorMessage();
    EXPECT_EQ (table.size(), 1);
    ASSERT_NE (table.get ("B"), nullptr);
    EXPECT_EQ (table.get ("B")->image, "b");
}

// A repeated name is no error. The later record replaces the earlier one, so the size stays 1.
TEST (DisplayConfigReader, NameWrittenTwiceKeepsTheLaterRecord)
{
    DisplayConfigMap<DisplayConfigEntry> table;
    ASSERT_TRUE (readDisplay (R"({ "A": { "image": "first" }, "A": { "image": "second" } })", table).wasOk());
    EXPECT_EQ (table.size(), 1);
    EXPECT_EQ (table.get ("A")->image, "second");
}

TEST (DisplayConfigReader, NamesAreUtf8AndMatchExactly)
{
    DisplayConfigMap<DisplayConfigEntry> table;
    ASSERT_TRUE (readDisplay ("{ \"1. CAF\xc3\x89\": { \"icon\": \"\xc3\xa9\" }, \"1. ROOM\": {} }", table).wasOk());
    // The key holds bytes above 127, so it has to be built with fromUTF8; the plain juce::String
    // constructor for char pointers expects ASCII.
    auto* e = table.get (juce::String::fromUTF8 ("1. CAF\xc3\x89"));
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->icon, juce::String::fromUTF8 ("\xc3\xa9"));
    EXPECT_EQ (table.get ("1. room"), nullptr);
    // Names are not trimmed, so one trailing space makes a different key.
    EXPECT_EQ (table.get ("1. ROOM "), nullptr);
}

// The third point has no x and reads it as 0, while the bare 4 is no object and is skipped,
// leaving three points. A microphone without a points key gets an empty list.
TEST (DisplayConfigReader, MicrophoneReadsItsPictureAndPointsInOrder)
{
    const std::string text = R"({ "1. C414": { "image": "_Mic_C414_png",
        "points": [ { "x": 0, "y": 0 }, { "x": 5, "y": -6 }, { "y": 7 }, 4 ] },
        "2. E906": { "image": "_Mic_E906_png" } })";
    DisplayConfigMap<MicDisplayConfigEntry> table;
    ASSERT_TRUE (DisplayConfigReader::readMicDisplayConfig (text.data(), text.size(), table).wasOk());

    auto* mic = table.get ("1. C414");
    ASSERT_NE (mic, nullptr);
    EXPECT_EQ (mic->image, "_Mic_C414_png");
    ASSERT_EQ (mic->points.size(), 3);
    EXPECT_EQ (mic->points[1].x, 5);
    EXPECT_EQ (mic->points[1].y, -6);
    EXPECT_EQ (mic->points[2].x, 0);
    EXPECT_EQ (mic->points[2].y, 7);
    EXPECT_EQ (table.get ("2. E906")->points.size(), 0);
}

TEST (DisplayConfigReader, AmpCabinetReadsTwelveKeysAndMissingOnesAsZero)
{
    const std::string text = R"({
        "10. PLEXI 100": { "image": "Amp_Marshall_Plexi_100_png", "scale": 0.8, "x": 0.5, "y": 0.855,
            "imageHead": "Amp_Marshall_Plexi_100_Head_png", "xHead": 0, "yHead": -71,
            "xHeadBack": 0.5, "yHeadBack": 0.855, "showMic": 1, "sameAmp": 0, "smallHead": 0.45 },
        "7. GB412": { "sameAmp": 7 } })";
    DisplayConfigMap<AmpCabinetConfigEntry> table;
    ASSERT_TRUE (readAmpCabinet (text, table, DEVICE_TYPE_KR58).wasOk());

    auto* plexi = table.get ("10. PLEXI 100");
    ASSERT_NE (plexi, nullptr);
    EXPECT_EQ (plexi->image, "Amp_Marshall_Plexi_100_png");
    EXPECT_FLOAT_EQ (plexi->scale, 0.8f);
    EXPECT_FLOAT_EQ (plexi->x, 0.5f);
    EXPECT_FLOAT_EQ (plexi->y, 0.855f);
    EXPECT_EQ (plexi->imageHead, "Amp_Marshall_Plexi_100_Head_png");
    EXPECT_FLOAT_EQ (plexi->yHead, -71.0f);
    EXPECT_FLOAT_EQ (plexi->yHeadBack, 0.855f);
    EXPECT_EQ (plexi->showMic, 1);
    EXPECT_FLOAT_EQ (plexi->smallHead, 0.45f);

    auto* cab = table.get ("7. GB412");
    ASSERT_NE (cab, nullptr);
    // sameAmp is kept as the number written and not reduced to 0 or 1.
    EXPECT_EQ (cab->sameAmp, 7);
    EXPECT_EQ (cab->scale, 0.0f);
    EXPECT_EQ (cab->x, 0.0f);
    EXPECT_EQ (cab->xHeadBack, 0.0f);
    // A missing showMic gives 0 for this device type, whereas the TVB550 case below ends with 1.
    EXPECT_EQ (cab->showMic, 0);
}

// The text gives each of the three keys a value other than the expected one, so reading any of
// them would fail the test. The image check shows that the entry itself was read.
TEST (DisplayConfigReader, Tvb550AmpCabinetKeepsShowMicSameAmpAndSmallHeadDefaults)
{
    const std::string text = R"({ "1. JAZZ 212": { "image": "x", "showMic": 0, "sameAmp": 5, "smallHead": 0.35 } })";
    DisplayConfigMap<AmpCabinetConfigEntry> table;
    ASSERT_TRUE (readAmpCabinet (text, table, DEVICE_TYPE_TVB550).wasOk());

    auto* cab = table.get ("1. JAZZ 212");
    ASSERT_NE (cab, nullptr);
    EXPECT_EQ (cab->image, "x");
    EXPECT_EQ (cab->showMic, 1);
    EXPECT_EQ (cab->sameAmp, 0);
    EXPECT_EQ (cab->smallHead, 0.0f);
}

TEST (DisplayConfigTables, LookupsGoByDeviceTypeAndGiveNullForUnknownTypesAndNames)
{
    DisplayConfigTables tables;
    // Both devices use the name PL with different element types, so a lookup that mixed up the
    // devices would return 97 for 96 or the reverse.
    const std::string kr58 = R"({ "PL": { "array": [ { "elementType": 96 } ] } })";
    const std::string kr212 = R"({ "PL": { "array": [ { "elementType": 97 } ] } })";
    ASSERT_TRUE (tables.load (DEVICE_TYPE_KR58, DisplayConfigKind::display, kr58.data(), kr58.size()).wasOk());
    ASSERT_TRUE (tables.load (DEVICE_TYPE_KR212, DisplayConfigKind::display, kr212.data(), kr212.size()).wasOk());

    EXPECT_EQ (tables.getDisplayConfig (DEVICE_TYPE_KR58, "PL")->elements[0]->type, 96);
    EXPECT_EQ (tables.getDisplayConfig (DEVICE_TYPE_KR212, "PL")->elements[0]->type, 97);
    // KR916 has had nothing loaded, and 4 is a type that load refuses; lookups give null for both.
    EXPECT_EQ (tables.getDisplayConfig (DEVICE_TYPE_KR916, "PL"), nullptr);
    EXPECT_EQ (tables.getDisplayConfig (DEVICE_TYPE_NONE, "PL"), nullptr);
    EXPECT_EQ (tables.getDisplayConfig (4, "PL"), nullptr);
    EXPECT_EQ (tables.getDisplayConfig (DEVICE_TYPE_KR58, "VOL"), nullptr);
    // The three kinds are kept apart: PL was loaded as a display entry and is not found as a
    // microphone or an amp cabinet.
    EXPECT_EQ (tables.getMicDisplayConfig (DEVICE_TYPE_KR58, "PL"), nullptr);
    EXPECT_EQ (tables.getAmpCabinetConfig (DEVICE_TYPE_KR58, "PL"), nullptr);
    EXPECT_EQ (tables.getDisplayTable (4), nullptr);

    EXPECT_TRUE (tables.load (4, DisplayConfigKind::display, kr58.data(), kr58.size()).failed());

    tables.clear();
    EXPECT_EQ (tables.getDisplayConfig (DEVICE_TYPE_KR58, "PL"), nullptr);
}

TEST (DisplayConfigTables, LoadAllReadsTheEighteenResourcesAndReportsEveryMissingOne)
{
    juce::StringArray asked;
    const std::string text = R"({ "X": {} })";
    // The callback returns the bytes and sets `size`; null with size 0 stands for a resource that
    // does not exist. The tables are a temporary because only the result and the names asked for
    // matter here.
    const auto result = DisplayConfigTables().loadAll ([&] (const char* name, int& size) -> const char* {
        asked.add (name);
        if (juce::String (name).startsWith ("KR916"))
        {
            size = 0;
            return nullptr;
        }
        size = (int) text.size();
        return text.data();
    });

    // A missing resource does not stop the loop, so all 18 names are asked for. The checked
    // positions pin the order and the two spellings of the amp cabinet name, which differ between
    // devices.
    EXPECT_EQ (asked.size(), 18);
    EXPECT_EQ (asked[0], "KR580_DisplayConfig_json");
    EXPECT_EQ (asked[5], "KR58_AmpCabinetDisplayConfig_json");
    EXPECT_EQ (asked[8], "KR58MK2_AmpCabinetConfig_json");
    EXPECT_EQ (asked[17], "KR580MK2_AmpCabinetConfig_json");

    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("KR916_DisplayConfig_json: missing"));
    EXPECT_TRUE (result.getErrorMessage().contains ("KR916_AmpCabinetDisplayConfig_json: missing"));
}

TEST (DisplayConfigTables, LoadAllKeepsTheGoodTablesWhenOneDoesNotParse)
{
    DisplayConfigTables tables;
    const std::string good = R"({ "X": {} })";
    const std::string bad = R"({ "X": )";
    const auto result = tables.loadAll ([&] (const char* name, int& size) -> const char* {
        // `t` must be a reference: the returned pointer is read after the lambda ends, and a copy
        // would be destroyed by then.
        const auto& t = juce::String (name) == "KR212_MicDisplayConfig_json" ? bad : good;
        size = (int) t.size();
        return t.data();
    });

    ASSERT_TRUE (result.failed());
    // The resource name comes first in the message, so the failing one can be identified among the
    // eighteen.
    EXPECT_TRUE (result.getErrorMessage().startsWith ("KR212_MicDisplayConfig_json: JSON error"));
    EXPECT_EQ (tables.getMicDisplayConfig (DEVICE_TYPE_KR212, "X"), nullptr);
    // The failure stays within one table: the same kind for another device and another kind for
    // the same device are both loaded.
    EXPECT_NE (tables.getMicDisplayConfig (DEVICE_TYPE_KR916, "X"), nullptr);
    EXPECT_NE (tables.getDisplayConfig (DEVICE_TYPE_KR212, "X"), nullptr);
}

TEST (DisplayConfigReader, DeepNestingFailsAsAnErrorNotACrash)
{
    DisplayConfigMap<DisplayConfigEntry> table;
    const std::string deep = "{ \"A\": " + std::string (200000, '[') + std::string (200000, ']') + " }";
    // Parsed to the end (no stack overflow); the member is no object and is reported as such.
    EXPECT_FALSE (readDisplay (deep, table).getErrorMessage().contains ("JSON error"));
    // The closing brace arrives while 200000 arrays are still open, so this text fails in the
    // grammar, unlike the balanced one above.
    const std::string unclosed = "{ \"A\": " + std::string (200000, '[') + " }";
    EXPECT_TRUE (readDisplay (unclosed, table).getErrorMessage().contains ("JSON error"));
}
