// The built-in resource table: names, the hash lookup, misses, state and language variants,
// and how the table generator names files that share a name.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "support/ui/Pixels.h"
#include "support/ui/BuiltInResources.h"

#include <set>

namespace
{
using testsupport::samePixels;

// The lookup rule: h = h * 31 + c over the name's bytes, each byte taken as signed 8-bit,
// unsigned 32-bit arithmetic.
juce::uint32 resourceHash (const std::string& name)
{
    // A name without bytes hashes to 0. "AB" gives 65 * 31 + 66 = 2081; the sum wraps at 32 bits.
    juce::uint32 h = 0;
    // The cast through juce::int8 fixes the sign of a byte on platforms where plain char is
    // unsigned too: byte 0x80 adds 0xFFFFFF80, which is the same as taking 128 away.
    for (char c : name)
        h = h * 31u + (juce::uint32) (juce::int32) (juce::int8) c;
    return h;
}

struct Found
{
    const char* data = nullptr;
    // Neither a hit (size above 0) nor a miss (size 0) leaves -1, so the size checks also fail if
    // the lookup forgets to write the size.
    int size = -1;
};

Found lookUp (const char* name)
{
    Found f;
    f.data = BinaryData::getNamedResource (name, f.size);
    return f;
}

const char* const languageEndings[] = { "", "_CN", "_FT", "_French", "_German", "_Italian", "_Korean", "_Spanish", "_Russian" };
} // namespace

TEST (ResourceLookup, EveryListedNameFindsItsOwnResource)
{
    // With an empty table the loop below would check nothing and the test would pass.
    ASSERT_GT (BinaryData::namedResourceListSize, 0);
    // The set compares addresses, not contents: two resources with equal bytes pass as long as
    // each has its own storage.
    std::set<const char*> seen;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto f = lookUp (BinaryData::namedResourceList[i]);
        ASSERT_NE (f.data, nullptr) << BinaryData::namedResourceList[i];
        EXPECT_GT (f.size, 0) << BinaryData::namedResourceList[i];
        EXPECT_TRUE (seen.insert (f.data).second) << BinaryData::namedResourceList[i] << " shares its bytes";
    }
}

TEST (ResourceLookup, AllNamesHaveDifferentHashes)
{
    // A lookup that goes by the hash cannot tell two names of equal hash apart, so a new resource
    // whose name collides with a listed one has to be caught here. The message gives the later
    // name of the pair.
    std::set<juce::uint32> hashes;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        EXPECT_TRUE (hashes.insert (resourceHash (BinaryData::namedResourceList[i])).second)
            << BinaryData::namedResourceList[i];
}

TEST (ResourceLookup, ANameWithTheSameHashFindsTheSameResource)
{
    // "LICENSE_txt" with its last two bytes changed so that the hash stays: (c1, c2) becomes
    // (c1 + 1, c2 - 31).
    std::string name = "LICENSE_txt";
    std::string twin = name;
    // Here "xt" (120, 116) becomes "yU" (121, 85): 120 * 31 + 116 and 121 * 31 + 85 are both 3836,
    // and the bytes before them are untouched.
    twin[twin.size() - 2] = (char) (twin[twin.size() - 2] + 1);
    twin[twin.size() - 1] = (char) (twin[twin.size() - 1] - 31);
    ASSERT_NE (twin, name);
    ASSERT_EQ (resourceHash (twin), resourceHash (name));

    const auto original = lookUp (name.c_str());
    const auto viaTwin = lookUp (twin.c_str());
    // Without this check two misses, both null with size 0, would count as the same resource.
    ASSERT_NE (original.data, nullptr);
    EXPECT_EQ (viaTwin.data, original.data);
    EXPECT_EQ (viaTwin.size, original.size);
}

TEST (ResourceLookup, BytesFromOneHundredTwentyEightUpCountAsNegative)
{
    // Replace the last two bytes (c1, c2) by (c1 + 4, c2 + 256 - 124): with signed bytes the
    // hash is unchanged; read as unsigned it would differ by 256.
    std::string name = "Plain_ttf";
    std::string twin = name;
    const auto c2 = (unsigned char) twin.back();
    twin[twin.size() - 2] = (char) (twin[twin.size() - 2] + 4);
    // "tf" is (116, 102), so the new bytes are 120 and 234. As signed 8-bit 234 is -22, and 120 *
    // 31 - 22 = 3698 = 116 * 31 + 102. For another name the old last byte must stay below 124, or
    // the sum no longer fits a byte.
    twin[twin.size() - 1] = (char) (unsigned char) (c2 + 256 - 4 * 31);
    // The twin has to end in a byte with the top bit set; otherwise signed and unsigned reading
    // would agree and the test would prove nothing.
    ASSERT_GE ((unsigned char) twin.back(), 128);
    ASSERT_EQ (resourceHash (twin), resourceHash (name));

    EXPECT_EQ (lookUp (twin.c_str()).data, lookUp (name.c_str()).data);
}

TEST (ResourceLookup, MissesGiveNullAndSizeZero)
{
    // The entries with a dot are file names, not resource names, and "plain_ttf" differs from a
    // listed name in case alone: the lookup neither converts dots nor ignores case.
    const char* misses[] = { "", "LICENSE.txt", "Plain.ttf", "No_Such_Picture_png", "plain_ttf", "UI_Button_OK_X_png" };
    for (auto* name : misses)
    {
        const auto f = lookUp (name);
        EXPECT_EQ (f.data, nullptr) << name;
        EXPECT_EQ (f.size, 0) << name;
    }

    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (ResourceLookup, EveryResourceIsFollowedByAZeroByte)
{
    for (auto* name : { "LICENSE_txt", "Plain_ttf", "Common_Image_Error1_png", "Image_InstrumentPanel_Bg_jpg" })
    {
        const auto f = lookUp (name);
        ASSERT_NE (f.data, nullptr) << name;
        // The index is one past the reported size. The read is valid because the stored array
        // holds a zero byte that the size does not count.
        EXPECT_EQ (f.data[f.size], 0) << name;
    }

    const auto licence = lookUp ("LICENSE_txt");
    // strlen stops at the first zero byte, so equality means that the text has none inside it and
    // that the added one is not counted.
    EXPECT_EQ ((int) std::strlen (licence.data), licence.size);
}

TEST (ResourceLookup, TheOriginalFileNameIsKeptForEachName)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String resource (BinaryData::namedResourceList[i]);
        const juce::String file (BinaryData::originalFilenames[i]);
        // A prefix is compared, not the whole name, because a repeated file name gets a number at
        // its end: "Harmonist_LED_1_C.png" can be listed as "Harmonist_LED_1_C_png2".
        EXPECT_TRUE (resource.startsWith (file.replaceCharacter ('.', '_'))) << file << " -> " << resource;
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (BinaryData::namedResourceList[i]),
                      BinaryData::originalFilenames[i]);
    }
}

TEST (ResourceLookup, ButtonStatesAndLanguagesAreDistinctPictures)
{
    for (auto* set : { "UI_Button_OK", "UI_Button_Refresh", "UI_Button_PasteTo" })
    {
        juce::Image englishNormal;
        for (auto* ending : languageEndings)
        {
            juce::Image states[3];
            const char* stateEndings[] = { "_N", "_O", "_D" };
            for (int s = 0; s < 3; ++s)
            {
                // The language follows the state, as in "UI_Button_OK_N_CN_png".
                const auto name = juce::String (set) + stateEndings[s] + ending + "_png";
                states[s] = testsupport::builtInPicture (name);
                ASSERT_TRUE (states[s].isValid()) << name;
                EXPECT_EQ (states[s].getWidth(), 248) << name;
                EXPECT_EQ (states[s].getHeight(), 66) << name;
            }
            EXPECT_FALSE (samePixels (states[0], states[1])) << set << ending << " normal and over look alike";
            EXPECT_FALSE (samePixels (states[0], states[2])) << set << ending << " normal and down look alike";
            EXPECT_FALSE (samePixels (states[1], states[2])) << set << ending << " over and down look alike";

            // The English picture is stored on the pass with the empty ending, so that ending must
            // stay first in languageEndings; the later passes compare their normal picture with
            // it.
            if (juce::String (ending).isEmpty())
                englishNormal = states[0];
            else
                EXPECT_FALSE (samePixels (englishNormal, states[0])) << set << ending << " looks like English";
        }
    }
}

TEST (ResourceLookup, EveryPictureUnderThePointerDiffersFromItsNormalPicture)
{
    // The state word of a name and the word of its normal picture ("_O" / "_N", "_m" / "_n",
    // "_over" / "_normal", "_Hover" / "_Normal").
    const std::pair<const char*, const char*> states[] = {
        { "O", "N" }, { "o", "n" }, { "m", "n" }, { "over", "normal" }, { "Over", "Normal" }, { "Hover", "Normal" },
    };
    int pairs = 0;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name (BinaryData::namedResourceList[i]);
        if (! name.endsWith ("_png"))
            continue;
        // "ToolBar_Volume_Button_m_png" loses "_png" and splits into four words; replacing "m" by
        // "n" gives "ToolBar_Volume_Button_n_png". The state need not be the last word, since a
        // language may follow it, so each word after the first is tried.
        auto words = juce::StringArray::fromTokens (name.dropLastCharacters (4), "_", "");
        for (int w = 1; w < words.size(); ++w)
            for (const auto& [over, normal] : states)
            {
                // Whole words are compared, with case, so letters that merely occur inside a
                // longer word do not count as a state.
                if (words[w] != over)
                    continue;
                auto normalWords = words;
                normalWords.set (w, normal);
                const auto normalName = normalWords.joinIntoString ("_") + "_png";
                const auto normalPicture = testsupport::builtInPicture (normalName);
                // A word can equal a state word without being one. If no normal picture goes with
                // the name, the pair is skipped and not reported.
                if (! normalPicture.isValid())
                    continue;
                ++pairs;
                EXPECT_FALSE (samePixels (testsupport::builtInPicture (name), normalPicture))
                    << name << " looks like " << normalName;
            }
    }
    // Because names without a partner are skipped silently, this lower bound keeps the test from
    // passing when a change of naming leaves hardly a pair to compare.
    EXPECT_GT (pairs, 20);
}

TEST (ResourceLookup, ACaptionALanguageWritesAsEnglishDoesLooksAsInEnglish)
{
    // The language gives these words as English does ("Tap" in French, "Mono" in German):
    // the picture is the English one, with no mark of its own.
    const std::pair<const char*, const char*> shared[] = {
        { "UI_Drum_Button_Tap_N", "_French" },  { "UI_Drum_Button_Tap_O", "_German" },
        { "UI_Drum_Button_Tap_D", "_Italian" }, { "UI_Drum_Button_Tap_N", "_Spanish" },
        { "UI_Loop_Toggle_Mono", "_German" },   { "UI_Loop_Toggle_Mono", "_French" },
        { "UI_Loop_Toggle_Stereo", "_German" }, { "PatchLevel_Toggle_Pre", "_German" },
        { "PatchLevel_Toggle_Post", "_French" },
    };
    for (const auto& [name, ending] : shared)
    {
        const auto english = testsupport::builtInPicture (juce::String (name) + "_png");
        const auto language = testsupport::builtInPicture (juce::String (name) + ending + "_png");
        ASSERT_TRUE (english.isValid()) << name;
        ASSERT_TRUE (language.isValid()) << name << ending;
        // Equal pixels are asked for, not one shared address: each listed name still has to own
        // its bytes, as the first test demands.
        EXPECT_TRUE (samePixels (english, language)) << name << ending << " differs from English";
    }
}

TEST (ResourceLookup, PicturesHaveTheSizesTheLayoutsUse)
{
    struct Expected
    {
        const char* name;
        int width, height;
    };
    const Expected table[] = {
        { "button_close_n_window_png", 72, 66 },        { "button_save_d_png", 72, 66 },
        { "ToolBar_Image_Status_Connected_png", 40, 38 }, { "ToolBar_PresetName_Bg_png", 400, 66 },
        { "Image_Launch_Image_png", 985, 736 },         { "Image_Launch_Image_1_png", 1164, 180 },
        { "Image_Launch_Image_10_png", 118, 108 },       { "Common_Image_Succeed1_png", 124, 90 },
        { "Common_Image_Error1_png", 124, 90 },          { "Common_Image_Succeed_png", 50, 50 },
        { "Preset_Import_Progress_Bg_png", 512, 52 },    { "Image_InstrumentPanel_Bg_KR58_jpg", 734, 735 },
    };
    for (const auto& e : table)
    {
        const auto img = testsupport::builtInPicture (e.name);
        ASSERT_TRUE (img.isValid()) << e.name;
        EXPECT_EQ (img.getWidth(), e.width) << e.name;
        EXPECT_EQ (img.getHeight(), e.height) << e.name;
    }
}

namespace
{
// A table as a generator describes it in its header: names in order with their sizes.
struct TableEntry
{
    juce::String name;
    int size = 0;
    // Comparing two vectors of entries with EXPECT_EQ needs this operator, and GoogleTest finds
    // PrintTo beside the type to show entries readably when they differ.
    bool operator== (const TableEntry& o) const { return name == o.name && size == o.size; }
    friend void PrintTo (const TableEntry& e, std::ostream* os) { *os << e.name << " (" << e.size << " bytes)"; }
};

std::vector<TableEntry> readHeader (const juce::File& header)
{
    std::vector<TableEntry> entries;
    juce::StringArray lines;
    header.readLines (lines);
    for (auto line : lines)
    {
        line = line.trim();
        // "extern const char* a_txt;" opens an entry named a_txt with size -1, and a following
        // "const int a_txtSize = 12;" fills it in. A size line is matched against the latest name
        // alone, so it must come before the next name. The bracket test leaves out the
        // declarations of the list arrays.
        if (line.startsWith ("extern const char*") && ! line.contains ("["))
            entries.push_back ({ line.fromLastOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (";", false, false), -1 });
        else if (! entries.empty() && line.startsWith ("const int") && line.contains (entries.back().name + "Size ="))
            entries.back().size = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
    }
    return entries;
}

// Runs a table generator; returns its output folder's header entries.
std::vector<TableEntry> runGenerator (const juce::StringArray& command, const juce::File& outDir)
{
    juce::ChildProcess process;
    // A tool that cannot be started yields an empty table, which then fails the caller's
    // comparison with the expected entries.
    if (! process.start (command))
        return {};
    // Reading to the end comes before asking for the exit code: it waits until the tool has
    // finished its output, and it empties the pipe so that a talkative tool cannot block on it.
    const auto output = process.readAllProcessOutput();
    if (process.getExitCode() != 0)
    {
        ADD_FAILURE() << command.joinIntoString (" ") << ": " << output;
        return {};
    }
    return readHeader (outDir.getChildFile ("BinaryData.h"));
}

std::vector<TableEntry> runJuceaide (const juce::File& list, const juce::File& outDir)
{
    outDir.createDirectory();
    // The header name passed here must stay the one runGenerator opens afterwards.
    return runGenerator ({ MAROVISTA_JUCEAIDE, "binarydata", "BinaryData", "BinaryData.h", outDir.getFullPathName(),
                           list.getFullPathName() },
                         outDir);
}

std::vector<TableEntry> runOurGenerator (const juce::File& list, const juce::File& outDir)
{
    outDir.createDirectory();
    // The script is given no header name, so it has to write "BinaryData.h" into the folder of its
    // own accord.
    return runGenerator ({ MAROVISTA_PYTHON, MAROVISTA_RESOURCE_TABLE_SCRIPT, outDir.getFullPathName(),
                           list.getFullPathName() },
                         outDir);
}
} // namespace

TEST (ResourceLookup, TheSecondFileOfANameGetsTheEndingTwo)
{
    // Three files of one name in different folders, in list order, and an unrelated one.
    const juce::TemporaryFile scratch;
    const auto dir = scratch.getFile();
    // TemporaryFile supplies just an unused path; the folder itself is made here.
    ASSERT_TRUE (dir.createDirectory());
    juce::StringArray paths;
    // Each content has its own length, so the sizes in the resulting table show which file
    // received which ending.
    const char* contents[] = { "a", "bb", "ccc" };
    for (int i = 0; i < 3; ++i)
    {
        auto f = dir.getChildFile (juce::String (i) + "/Harmonist_LED_1_C.png");
        f.getParentDirectory().createDirectory();
        f.replaceWithText (contents[i]);
        paths.add (f.getFullPathName());
    }
    auto other = dir.getChildFile ("language_en.txt");
    // The explicit "\n" keeps juce from writing its default "\r\n". The text is then 4 + 1 + 4 + 1
    // = 10 bytes, the size expected below.
    other.replaceWithText ("\"OK\"=\"OK\"\n", false, false, "\n");
    paths.add (other.getFullPathName());
    auto list = dir.getChildFile ("input_file_list");
    list.replaceWithText (paths.joinIntoString ("\n") + "\n", false, false, "\n");

    const std::vector<TableEntry> expected = {
        { "Harmonist_LED_1_C_png", 1 }, { "Harmonist_LED_1_C_png2", 2 }, { "Harmonist_LED_1_C_png3", 3 }, { "language_en_txt", 10 },
    };
    // The generators write to separate folders, since both produce a "BinaryData.h" and the second
    // would replace the first.
    EXPECT_EQ (runOurGenerator (list, dir.getChildFile ("ours")), expected);
    EXPECT_EQ (runJuceaide (list, dir.getChildFile ("juce")), expected);
}

TEST (ResourceLookup, TheTableMatchesWhatJucesGeneratorMakesOfTheSameFiles)
{
    const juce::TemporaryFile scratch;
    const auto dir = scratch.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto juceTable = runJuceaide (juce::File (MAROVISTA_RESOURCE_LIST), dir);
    // The loop below indexes juceTable by the built-in table's positions, so unequal lengths must
    // end the test here. An empty table from a failed run stops here too.
    ASSERT_EQ ((int) juceTable.size(), BinaryData::namedResourceListSize);

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        // Names are compared position by position, so the order of the two tables has to agree as
        // well as their contents.
        EXPECT_EQ (juceTable[(size_t) i].name, BinaryData::namedResourceList[i]);
        int size = 0;
        BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        EXPECT_EQ (juceTable[(size_t) i].size, size) << BinaryData::namedResourceList[i];
    }

    // JUCE's lookup switches on the same hash values.
    juce::String code;
    for (const auto& f : dir.findChildFiles (juce::File::findFiles, false, "BinaryData1.cpp"))
        code << f.loadFileAsString();
    int cases = 0;
    juce::StringArray lines;
    lines.addLines (code);
    for (auto& line : lines)
    {
        const auto t = line.trim();
        if (! t.startsWith ("case 0x"))
            continue;
        // A line such as "case 0x0000001f:  numBytes = 5; return a_txt;" gives the hash 31 and the
        // name a_txt. The cast is needed because getHexValue32 returns a signed int.
        const auto hash = (juce::uint32) t.fromFirstOccurrenceOf ("0x", false, false).upToFirstOccurrenceOf (":", false, false).getHexValue32();
        const auto name = t.fromLastOccurrenceOf ("return ", false, false).upToFirstOccurrenceOf (";", false, false);
        EXPECT_EQ (hash, resourceHash (name.toStdString())) << name;
        ++cases;
    }
    // If no file was found or the form of the case lines changed, the loop would compare nothing;
    // the count makes that a failure.
    EXPECT_EQ (cases, BinaryData::namedResourceListSize);
}

TEST (ResourceLookup, DuplicatedPictureNamesInTheTableAreSeparateResources)
{
    // Pictures listed a second time (in a folder of the art directory) carry "png2".
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name (BinaryData::namedResourceList[i]);
        if (! name.endsWith ("_png2"))
            continue;
        // Dropping the final "2" gives the name of the file listed first: "X_png2" leads to
        // "X_png".
        const auto first = name.dropLastCharacters (1);
        int firstSize = 0, secondSize = 0;
        const auto* a = BinaryData::getNamedResource (first.toRawUTF8(), firstSize);
        const auto* b = BinaryData::getNamedResource (name.toRawUTF8(), secondSize);
        ASSERT_NE (a, nullptr) << first;
        // The addresses must differ, while the original file names checked next must be equal,
        // since the number is added to the resource name alone.
        EXPECT_NE (a, b) << name;
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (first.toRawUTF8()),
                      BinaryData::originalFilenames[i]);
    }
}
