// The cabinet pages of every KR-family model against its simulated device, driven with mouse
// events and answered file choosers: import into the preset and into a collection slot,
// export, paste, delete, and what the device receives and the files hold.

#include <gtest/gtest.h>

#include "app/CommonCode.h"
#include "app/PelHintPanel.h"
#include "core/HostileAudio.h"
#include "panels/cabinet/CabinetPages.h"
#include "panels/cabinet/PelCabinetParameterPanelKR212.h"
#include "panels/cabinet/PelCabinetParameterPanelKR58.h"
#include "panels/cabinet/PelCabinetParameterPanelKR580MK2.h"
#include "panels/cabinet/PelCabinetParameterPanelKR58MK2.h"
#include "panels/cabinet/PelCabinetParameterPanelKR916.h"
#include "panels/cabinet/PelCustomCabinetCollectionPanelKR212.h"
#include "panels/cabinet/PelCustomCabinetCollectionPanelKR58.h"
#include "panels/cabinet/PelCustomCabinetCollectionPanelKR580MK2.h"
#include "panels/cabinet/PelCustomCabinetCollectionPanelKR58MK2.h"
#include "panels/cabinet/PelCustomCabinetCollectionPanelKR916.h"
#include "panels/cabinet/PelCustomCabinetParameterPanelKR212.h"
#include "panels/cabinet/PelCustomCabinetParameterPanelKR58.h"
#include "panels/cabinet/PelCustomCabinetParameterPanelKR580MK2.h"
#include "panels/cabinet/PelCustomCabinetParameterPanelKR58MK2.h"
#include "panels/cabinet/PelCustomCabinetParameterPanelKR916.h"
#include "panels/cabinet/PelCustomCabinetExportPanelKR212.h"
#include "panels/cabinet/PelCustomCabinetExportPanelKR58.h"
#include "panels/cabinet/PelCustomCabinetExportPanelKR580MK2.h"
#include "panels/cabinet/PelCustomCabinetExportPanelKR58MK2.h"
#include "panels/cabinet/PelCustomCabinetExportPanelKR916.h"
#include "panels/cabinet/PelCustomCabinetPasteToPanelKR212.h"
#include "panels/cabinet/PelCustomCabinetPasteToPanelKR58.h"
#include "panels/cabinet/PelCustomCabinetPasteToPanelKR580MK2.h"
#include "panels/cabinet/PelCustomCabinetPasteToPanelKR58MK2.h"
#include "panels/cabinet/PelCustomCabinetPasteToPanelKR916.h"
#include "protocol/IRFileRecord.h"
#include "support/Waits.h"
#include "support/ui/MouseEvents.h"
#include "transport/PelMidi.h"
#include "ui/CabinetTestSupport.h"

#include <map>

using namespace cabinettest;
using editortest::EditorHarness;

namespace
{
/** Whether c is of the class, among the five given, that belongs to the model. */
template <typename KR58, typename KR58MK2, typename KR212, typename KR580MK2, typename KR916>
bool isModelsOwn (const CabinetModel& m, juce::Component* c)
{
    // The five class arguments have to come in the order KR58, KR58MK2, KR212, KR580MK2, KR916.
    // Two of them swapped would still compile and test a model against another's class. A null
    // component or a name outside the five gives false.
    const juce::String name (m.name);
    return name == "KR58"       ? dynamic_cast<KR58*> (c) != nullptr
           : name == "KR58MK2"  ? dynamic_cast<KR58MK2*> (c) != nullptr
           : name == "KR212"    ? dynamic_cast<KR212*> (c) != nullptr
           : name == "KR580MK2" ? dynamic_cast<KR580MK2*> (c) != nullptr
           : name == "KR916"    ? dynamic_cast<KR916*> (c) != nullptr
                                : false;
}

// True for any of the model's three page kinds: built-in cabinet, user response or collection. It
// does not tell which of them was opened, so a test that cares also casts to the page type, as
// open() does.
bool isModelsPage (const CabinetModel& m, juce::Component* c)
{
    return isModelsOwn<PelCabinetParameterPanelKR58, PelCabinetParameterPanelKR58MK2, PelCabinetParameterPanelKR212,
                       PelCabinetParameterPanelKR580MK2, PelCabinetParameterPanelKR916> (m, c)
           || isModelsOwn<PelCustomCabinetParameterPanelKR58, PelCustomCabinetParameterPanelKR58MK2, PelCustomCabinetParameterPanelKR212,
                          PelCustomCabinetParameterPanelKR580MK2, PelCustomCabinetParameterPanelKR916> (m, c)
           || isModelsOwn<PelCustomCabinetCollectionPanelKR58, PelCustomCabinetCollectionPanelKR58MK2, PelCustomCabinetCollectionPanelKR212,
                          PelCustomCabinetCollectionPanelKR580MK2, PelCustomCabinetCollectionPanelKR916> (m, c);
}

bool isModelsPastePanel (const CabinetModel& m, juce::Component* c)
{
    return isModelsOwn<PelCustomCabinetPasteToPanelKR58, PelCustomCabinetPasteToPanelKR58MK2, PelCustomCabinetPasteToPanelKR212,
                       PelCustomCabinetPasteToPanelKR580MK2, PelCustomCabinetPasteToPanelKR916> (m, c);
}

bool isModelsExportPanel (const CabinetModel& m, juce::Component* c)
{
    return isModelsOwn<PelCustomCabinetExportPanelKR58, PelCustomCabinetExportPanelKR58MK2, PelCustomCabinetExportPanelKR212,
                       PelCustomCabinetExportPanelKR580MK2, PelCustomCabinetExportPanelKR916> (m, c);
}

/** An entry holding no response, under name. */
IREntry emptyEntry (const juce::String& name)
{
    IREntry e;
    e.setName (name);
    e.setCrc (0);
    return e;
}

/** Shown and enabled: a button the user can press. */
bool usable (juce::Button& b)
{
    return b.isVisible() && b.isEnabled();
}

/** Offset of an upload block message. */
int blockOffset (const juce::MidiMessage& m)
{
    // Bytes 0 to 5 of the message are its start and header, with the command in byte 4 and the
    // sub-command in byte 5; the 7-bit payload begins at byte 6. Unpacked, bytes 2 and 3 hold the
    // offset, low byte first: 0x20 and 0x01 give 0x120 = 288, the offset expected of the tenth
    // sample block (32 * 9).
    uint8_t block[sysex::blockSize] {};
    sysex::wordsFrom7Bit (m.getRawData() + 6, block, sysex::blockSize);
    return block[2] | (block[3] << 8);
}

/** The commands of the device's messages with sub 01 among the given ones, in order, each
    run of one command counted as (command, count). */
std::vector<std::pair<int, int>> runs (const std::vector<juce::MidiMessage>& messages)
{
    // Comparing the result with a list checks order and counts together. 64 sample blocks, one
    // entry and ten curve blocks give three pairs, while an entry sent in the middle of the
    // samples would split them into two runs and give four.
    std::vector<std::pair<int, int>> result;
    for (const auto& m : messages)
    {
        // The length is not checked here, so callers pass messages already picked by sysexWith,
        // which have a command byte.
        const int c = m.getRawData()[4];
        if (! result.empty() && result.back().first == c)
            ++result.back().second;
        else
            result.emplace_back (c, 1);
    }
    return result;
}

std::vector<float> samplesOf (const IRFileRecord& record)
{
    // getSamples writes into a buffer the caller provides, so it is sized for a whole response
    // first. The result can be compared directly with DeviceSlot::samples.
    std::vector<float> samples ((size_t) irdata::sampleCount);
    record.getSamples (samples.data());
    return samples;
}

class CabinetPages : public CabinetEditorTest
{
protected:
    void SetUp() override
    {
        // Starts the harness and editor with the default timing. Tests that wait for the program
        // to give up on the device call start again with a shorter timing before they open a page.
        start();
    }

    void TearDown() override
    {
        // A warning still open is closed while the harness it belongs to exists, and cannot block
        // clicks in the next test.
        dismissAlerts();
        harness.reset();
    }

    const CabinetModel& model() const { return GetParam().model(); }
    UserDataBase& state() { return harness->state(); }

    /** The page of its kind, opened as the user opens it: the preset's IR block set to the
        page's type, then a click on the editor's cabinet picture. */
    template <typename Page>
    Page& open()
    {
        const auto& device = model().device();
        // The page class alone decides the IR type, at compile time. Any class other than the
        // collection page and the user page falls to the built-in cabinet type.
        const int type = std::is_same_v<Page, CollectionPage> ? device.collectionIRType
                         : std::is_same_v<Page, UserIRPage>   ? device.ownIRType
                                                              : builtInCabinetType;
        auto* page = dynamic_cast<Page*> (openCabinetPageThroughEditor (*harness, *editor, type));
        if (page == nullptr)
        {
            // The function returns a reference and so has no null to give back: the failure is
            // recorded and the exception ends the test. The static_assert is checked for every
            // page type open() is used with, whether or not this branch runs.
            ADD_FAILURE() << "the editor opened no page of IR type " << type;
            static_assert (std::is_base_of_v<CabinetOverlay, Page>);
            throw std::runtime_error ("no page");
        }
        EXPECT_TRUE (page->isVisible());
        return *page;
    }

    /** Closes the warnings a test left open (a modal window would keep buttons from clicking). */
    static int dismissAlerts() { return dismissOpenAlerts(); }

    /** The user page, opened after a room response named name was imported through its
        Import button and confirmed by the device. */
    UserIRPage* userPageWithResponse (ChooserAnswers& chooser, const juce::String& name)
    {
        auto& page = open<UserIRPage>();
        chooser.next = roomWav (name + ".wav");
        // The preset is noted before the click, so the wait below looks at the record of the
        // preset the import was started for.
        const auto preset = state().getCurrentPresetIndex();
        click (page.getButton (UserIRPage::importIndex));
        // The record takes the file's name once the import is confirmed, which makes the name the
        // sign to wait for. On a timeout the caller gets null and has to assert on it.
        if (! waits::until ([&] { return state().readPresetIRFile (preset).getEntry().getName() == name; }))
            return nullptr;
        page.setVisible (true);
        return &page;
    }

    // Counts every message the device got, of whatever kind. The same count before and after a
    // step, taken once traffic has settled, shows that the step sent nothing.
    size_t receivedCount() { return harness->kr.device->received().size(); }

    /** Imports through an Import button a response the device does not confirm (each row
        another, so the device's samples change with every upload) and waits until the user
        has been told and what followed has settled; the device answers everything again. */
    bool importUnconfirmed (juce::Button& import, ChooserAnswers& chooser, int row)
    {
        // Rows 0, 1 and 2 use roomResponse with 1500, 2000 and 2500. The file is called Lost each
        // time, so a slot or title showing that name gives away a response that was taken over
        // without confirmation.
        chooser.next = writeWav (temp.folder.getChildFile ("Lost.wav"), roomResponse (1500 + 500 * row), 48000.0, 24, 1);
        click (import);
        const bool told = waits::until ([] { return ! openAlertWindows().empty(); });
        // The order matters. Answers are switched on again only after the traffic has settled;
        // sooner, a resend of the read meant to stay lost could be answered and the import would
        // end differently.
        const bool settled = cabinettest::sentAndAnswered (*harness);
        harness->kr.device->answerEverything();
        // Exactly one warning is expected for one failed import. The function returns a value and
        // cannot assert, so the caller asserts on the result.
        EXPECT_EQ (dismissAlerts(), 1);
        return told && settled;
    }

    juce::File roomWav (const juce::String& name, double rate = 48000.0, int bits = 24, int channels = 1)
    {
        // The rate goes both to the generator and into the file, so the response is made for the
        // rate the file states.
        return writeWav (temp.folder.getChildFile (name), roomResponse (3000, rate), rate, bits, channels);
    }

};
} // namespace

// Runs each TEST_P below once for every entry of allModels, with caseName making the part of the
// test name that tells the models apart.
INSTANTIATE_TEST_SUITE_P (Models, CabinetPages, testing::ValuesIn (allModels), caseName);

TEST_P (CabinetPages, OpeningEveryPageSendsNothing)
{
    // The preset already uses collection slot 3.
    state().setCurrentPresetMidiCCValue (harness->controllerAt (9), (uint8_t) model().device().collectionIRType);
    state().setCurrentPresetMidiCCValue (harness->controllerAt (66), 3);
    // Whatever the two settings above send has to be gone before the count is taken, or it would
    // be charged to the opening of the pages.
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    const auto before = receivedCount();
    open<CabinetParameterPanel>();
    open<UserIRPage>();
    auto& collection = open<CollectionPage>();
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    EXPECT_EQ (receivedCount(), before);
    EXPECT_EQ (collection.getSelectedSlot(), 3);

    // A preset past the slots shows none selected and still sends nothing.
    state().setCurrentPresetMidiCCValue (harness->controllerAt (66), 99);
    // Showing the page again makes it read the preset's slot anew. 99 lies past the last slot and
    // has to end as -1, not as some nearby slot.
    collection.setVisible (true);
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    EXPECT_EQ (receivedCount(), before);
    EXPECT_EQ (collection.getSelectedSlot(), -1);
}

TEST_P (CabinetPages, UserImportUploadsInOrderAndStoresTheRecordOnTheDevicesAnswer)
{
    struct Format
    {
        double rate;
        int bits;
        int channels;
    };
    // The three cases differ in rate, bit depth and channel count, so resampling, sample
    // conversion and stereo input each have to end in the same message layout.
    const Format formats[] = { { 48000.0, 24, 1 }, { 44100.0, 16, 2 }, { 96000.0, 32, 1 } };

    auto& page = open<UserIRPage>();
    ChooserAnswers chooser;
    const auto preset = state().getCurrentPresetIndex();

    for (const auto& f : formats)
    {
        // Each round has a name of its own, such as Room 48000-24. With a shared name the wait
        // below would be met at once by the record of the round before.
        const auto name = "Room " + juce::String ((int) f.rate) + "-" + juce::String (f.bits);
        chooser.next = roomWav (name + ".wav", f.rate, f.bits, f.channels);
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
        const auto before = harness->received().size();
        // The delay holds the device's answer back long enough for the checks right after the
        // click to see the state before it.
        harness->kr.device->setReplyLatencyMs (5);

        click (page.getButton (UserIRPage::importIndex));

        // Nothing is stored or announced before the device has answered.
        const auto banner = [] { auto* b = CommonCode::getInstance()->getBanner(); return b == nullptr ? juce::String() : b->getMessage(); };
        // The expected text is taken from a hint panel given the same hint, so the check does not
        // depend on the wording or the language.
        const auto success = [] { PelHintPanel p; p.setHint (HINT_IR_UPDATE); return p.getMessage(); }();
        EXPECT_NE (state().readPresetIRFile (preset).getEntry().getName(), name);
        EXPECT_NE (banner(), success);
        ASSERT_TRUE (waits::until ([&] { return state().readPresetIRFile (preset).getEntry().getName() == name; })) << name;
        EXPECT_EQ (banner(), success) << "the success banner follows the device's answer";
        // Puts another hint in place of the success banner; otherwise the next round would find it
        // still there before its own answer has come.
        CommonCode::getInstance()->showHints (HINT_LOAD_PRESET);
        harness->kr.device->setReplyLatencyMs (0);

        ASSERT_FALSE (chooser.requests.empty());
        EXPECT_EQ (chooser.requests.back().title, "Choose a wav file to load.");
        EXPECT_EQ (chooser.requests.back().patterns, "*.wav");

        auto received = harness->received();
        // The harness hands out all messages since its start. Dropping the first before of them
        // leaves those that this import caused.
        received.erase (received.begin(), received.begin() + (long) before);
        const auto uploads = sysexWith (received, { sysex::CMD_IR_SAMPLES, sysex::CMD_IR_ENTRY, sysex::CMD_IR_CURVE }, sysex::SUB_SET);
        // 64 blocks of 32 samples make the 2048 of a response, and ten curve blocks of 64 points
        // have room for its 600. The entry has to come after the last sample block and before the
        // curve.
        EXPECT_EQ (runs (uploads), (std::vector<std::pair<int, int>> { { 0x10, 64 }, { 0x09, 1 }, { 0x11, 10 } })) << name;
        // The check of the runs above does not end the test, so the loop is also bounded by the
        // number of messages that came.
        for (int i = 0; i < 64 && i < (int) uploads.size(); ++i)
            EXPECT_EQ (blockOffset (uploads[(size_t) i]), 32 * i);
        // Index 64 is the message right behind the 64 sample blocks, the entry; its byte 6 names
        // the preset it is meant for.
        ASSERT_GT (uploads.size(), 64u);
        EXPECT_EQ (uploads[64].getRawData()[6], preset);

        // The record: this preset, the name from the file, the levelled samples and the curve sent.
        const auto record = state().readPresetIRFile (preset);
        EXPECT_EQ (record.getSlot(), preset);
        EXPECT_EQ (state().getPresetIRName (preset), name);
        std::vector<float> samples (2048);
        record.getSamples (samples.data());
        // A comparison of bytes, not within a tolerance: the page draws the very floats that were
        // stored in the record.
        EXPECT_EQ (0, std::memcmp (samples.data(), page.getSpectrum().getIRSamples(), 2048 * sizeof (float)));
        float peak = 0.0f;
        for (auto s : samples)
        {
            // Checked for each sample because a NaN would slip through the peak: std::max keeps
            // its first argument when the comparison with NaN is false.
            ASSERT_TRUE (std::isfinite (s));
            peak = std::max (peak, std::abs (s));
        }
        EXPECT_GT (peak, 0.0f);
        std::vector<int16_t> curve (600);
        record.getCurve (curve.data());
        // A curve of zeros is what a flat response gives, so for a room response it would mean
        // that no curve was worked out.
        EXPECT_TRUE (std::any_of (curve.begin(), curve.end(), [] (int16_t v) { return v != 0; }));
        EXPECT_EQ (page.getTitle().getText().contains (name), true);
    }
}

TEST_P (CabinetPages, UserRecordIsBoundToThePresetItWasSentFor)
{
    auto& page = open<UserIRPage>();
    ChooserAnswers chooser;
    chooser.next = roomWav ("Bound.wav");
    const auto preset = state().getCurrentPresetIndex();
    // Any preset but the current one will do: 1 if the current one is 0, else 0.
    const auto other = (uint8_t) (preset == 0 ? 1 : 0);
    const auto otherBefore = state().readPresetIRFile (other);

    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    // With the answer delayed, the preset can be changed while the upload is still under way,
    // which is the case this test is about.
    harness->kr.device->setReplyLatencyMs (5);
    click (page.getButton (UserIRPage::importIndex));
    state().selectPreset (other);

    ASSERT_TRUE (waits::until ([&] { return state().readPresetIRFile (preset).getEntry().getName() == "Bound"; }));
    EXPECT_EQ (state().readPresetIRFile (preset).getSlot(), preset);
    // The whole record is compared, so the newly selected preset may not have gained the name, the
    // samples or the curve of the import.
    EXPECT_TRUE (state().readPresetIRFile (other) == otherBefore);
}

TEST_P (CabinetPages, UnusableFilesNeverReachTheDevice)
{
    auto& page = open<UserIRPage>();
    ChooserAnswers chooser;
    const auto preset = state().getCurrentPresetIndex();
    // The comparison after each file is with this one record, so a file that changes the preset
    // also shows in the rounds after it.
    const auto recordBefore = state().readPresetIRFile (preset);

    const juce::File files[] = {
        writeWav (temp.folder.getChildFile ("Silence.wav"), std::vector<float> (3000, 0.0f), 48000.0, 24, 1),
        temp.folder.getChildFile ("Text.wav"),
        writeWav (temp.folder.getChildFile ("NotANumber.wav"), std::vector<float> (3000, std::nanf ("")), 48000.0, 32, 1),
        temp.folder.getChildFile ("Cut Header.wav"),
        temp.folder.getChildFile ("Cut Samples.wav"),
    };
    // The array above only names this file and the two cut ones; their contents are written here,
    // before the loop picks any of them.
    files[1].replaceWithText ("not audio");
    // A format chunk that claims more than the 24-byte file holds.
    const auto cutBytes = hostile::cutFmt (0xfffe, 40, 4);
    files[3].replaceWithData (cutBytes.getData(), cutBytes.getSize());
    // Samples cut 300 bytes in, behind 60 KB of metadata: 100 frames of the response and zeros.
    const auto cutSamples = hostile::cutBehindMetadata (false, 300);
    files[4].replaceWithData (cutSamples.getData(), cutSamples.getSize());

    for (const auto& f : files)
    {
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
        // Counted again for each file, after the traffic has settled, so that a message is blamed
        // on the file that caused it.
        const auto before = harness->received().size();
        chooser.next = f;
        click (page.getButton (UserIRPage::importIndex));
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
        auto received = harness->received();
        received.erase (received.begin(), received.begin() + (long) before);
        // Only the three kinds of upload are looked for. Other messages the program may send after
        // a refused file do not fail the test.
        EXPECT_TRUE (sysexWith (received, { sysex::CMD_IR_SAMPLES, sysex::CMD_IR_ENTRY, sysex::CMD_IR_CURVE }, sysex::SUB_SET).empty())
            << f.getFileName();
        EXPECT_TRUE (state().readPresetIRFile (preset) == recordBefore) << f.getFileName();
        EXPECT_EQ (dismissAlerts(), 1) << "the user is told why: " << f.getFileName();
    }
}

TEST_P (CabinetPages, FilesWhoseChunksClaimMoreThanTheyHoldAreRefusedOnBothImportPages)
{
    // A chunk claiming more than the file holds hides the samples behind it. Each such file is
    // picked on the user page and on a collection slot: the user is told, nothing is sent and
    // the preset and the slot keep their responses.
    ChooserAnswers chooser;
    const auto preset = state().getCurrentPresetIndex();
    const auto presetRecord = state().readPresetIRFile (preset);
    const int slot = 3;
    const auto slotRecord = state().readCollectionIRFile (slot);
    // The list covers the preset's uploads and the collection's, so the one helper below serves
    // both pages and would also notice an upload sent to the wrong place.
    const std::initializer_list<uint8_t> irCommands = { sysex::CMD_IR_SAMPLES, sysex::CMD_IR_ENTRY, sysex::CMD_IR_CURVE, sysex::CMD_COLLECTION_SAMPLES,
                              sysex::CMD_COLLECTION_ENTRY, sysex::CMD_COLLECTION_CURVE };

    // The assertions inside leave this lambda, not the test, and the record comparisons after both
    // calls run in any case. Warnings are counted for each file, the traffic once for all files of
    // a page.
    auto refusesEveryFile = [&] (juce::Button& import) {
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
        const auto before = harness->received().size();
        for (const auto& picked : hostile::lyingWavFilesIn (temp.folder))
        {
            SCOPED_TRACE (picked.getFileName());
            chooser.next = picked;
            click (import);
            // The warning comes some time after the click, so it is waited for before it is
            // counted and closed. Left open, it would keep the next click from its button.
            EXPECT_TRUE (waits::until ([] { return ! openAlertWindows().empty(); })) << "the user is told why";
            EXPECT_EQ (dismissAlerts(), 1);
        }
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
        auto received = harness->received();
        received.erase (received.begin(), received.begin() + (long) before);
        EXPECT_TRUE (sysexWith (received, irCommands, sysex::SUB_SET).empty());
    };
    refusesEveryFile (open<UserIRPage>().getButton (UserIRPage::importIndex));
    refusesEveryFile (open<CollectionPage>().getImportButton (slot));
    EXPECT_TRUE (state().readPresetIRFile (preset) == presetRecord);
    EXPECT_TRUE (state().readCollectionIRFile (slot) == slotRecord);

    // The same response with its chunks stated truthfully, or with metadata that held or took
    // down the readers (lists without their pad bytes, looping or deep XML, labels reading the
    // rest of the file), goes to the device as the plain file of its form does.
    auto& userPage = open<UserIRPage>();
    // All uploads are collected first and compared in a second pass, since the plain file that
    // others are measured against need not be the first to be imported.
    std::map<std::string, std::vector<juce::MidiMessage>> uploads;
    for (const auto& [name, bytes] : hostile::filesThatImportAsThePlainFile())
    {
        const auto picked = temp.folder.getChildFile (name);
        ASSERT_TRUE (picked.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto before = harness->received().size();
        chooser.next = picked;
        click (userPage.getButton (UserIRPage::importIndex));
        // The name under which the response is stored is the file's name without its ending; the
        // wait relies on it to tell one import from the next.
        const auto shown = picked.getFileNameWithoutExtension();
        ASSERT_TRUE (waits::until ([&] { return state().readPresetIRFile (preset).getEntry().getName() == shown; })) << name;
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
        auto received = harness->received();
        received.erase (received.begin(), received.begin() + (long) before);
        uploads[name] = sysexWith (received, { sysex::CMD_IR_SAMPLES }, sysex::SUB_SET);
        userPage.setVisible (true);
    }
    for (const auto& [name, sent] : uploads)
    {
        SCOPED_TRACE (name);
        // Indexing a map adds an empty list for a name it lacks, which does not disturb the loop
        // over it. The check for 64 blocks then fails, so two missing uploads cannot pass as
        // equal.
        const auto& plain = uploads[hostile::plainFileNameFor (name)];
        ASSERT_EQ (plain.size(), 64u);
        ASSERT_EQ (sent.size(), plain.size());
        // The length is compared before the bytes, so memcmp does not read past the shorter
        // message.
        for (size_t i = 0; i < plain.size(); ++i)
            EXPECT_TRUE (sent[i].getRawDataSize() == plain[i].getRawDataSize()
                         && std::memcmp (sent[i].getRawData(), plain[i].getRawData(), (size_t) plain[i].getRawDataSize()) == 0)
                << "block " << i;
    }
}

TEST_P (CabinetPages, UserExportWritesTheWavOfTheDevicesResponse)
{
    ChooserAnswers chooser;
    auto* opened = userPageWithResponse (chooser, "Export Me");
    ASSERT_NE (opened, nullptr);
    auto& page = *opened;
    const auto preset = state().getCurrentPresetIndex();
    ASSERT_TRUE (page.getButton (UserIRPage::exportIndex).isEnabled());

    // The folder out does not exist yet, so the export has to create it on the way to the file.
    const auto target = temp.folder.getChildFile ("out").getChildFile ("exported.wav");
    chooser.next = target;
    click (page.getButton (UserIRPage::exportIndex));
    ASSERT_TRUE (waits::until ([&] { return target.existsAsFile(); }));
    // The file can exist before it is completely written. The Export button, enabled again, marks
    // the end, and only then is the content read.
    ASSERT_TRUE (waits::until ([&] { return page.getButton (UserIRPage::exportIndex).isEnabled(); })) << "the export ended";

    juce::MemoryBlock wav;
    target.loadFileAsData (wav);
    // 44 bytes of header and 2048 samples of 3 bytes: 44 + 6144 = 6188.
    ASSERT_EQ (wav.getSize(), 6188u);
    const uint8_t header[] = { 0x52, 0x49, 0x46, 0x46, 0x24, 0x18, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6D, 0x74,
                               0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x80, 0xBB, 0x00, 0x00, 0x80, 0x32,
                               0x02, 0x00, 0x03, 0x00, 0x18, 0x00, 0x64, 0x61, 0x74, 0x61, 0x00, 0x18, 0x00, 0x00 };
    EXPECT_EQ (0, std::memcmp (wav.getData(), header, sizeof (header)));

    std::vector<float> samples (2048);
    state().readPresetIRFile (preset).getSamples (samples.data());
    const auto* bytes = static_cast<const uint8_t*> (wav.getData()) + 44;
    for (int k = 0; k < 2048; ++k)
    {
        // The file holds the response in the opposite order to the record: k = 0 is compared with
        // sample 2047 and k = 2047 with sample 0. The match must be exact, unlike in the export of
        // a response above full scale.
        const int32_t expected = irdata::toPcm24 (samples[(size_t) (2047 - k)]);
        // Three bytes, low byte first, make 24 bits; shifting up by 8 and back down copies bit 23
        // into the upper byte. FF FF FF becomes 0xFFFFFF00 and then -1.
        const int32_t got = (int32_t) ((uint32_t) bytes[3 * k] | ((uint32_t) bytes[3 * k + 1] << 8) | ((uint32_t) bytes[3 * k + 2] << 16)) << 8 >> 8;
        ASSERT_EQ (got, expected) << k;
    }
    EXPECT_TRUE (page.getButton (UserIRPage::exportIndex).isEnabled());
}

TEST_P (CabinetPages, PasteSendsItsRequestsAndClosesOnlyOnItsOwnAnswer)
{
    ChooserAnswers chooser;
    auto* opened = userPageWithResponse (chooser, "Paste Me");
    ASSERT_NE (opened, nullptr);
    auto& page = *opened;
    const auto preset = state().getCurrentPresetIndex();

    // A stale answer before this panel has sent anything closes nothing.
    click (page.getButton (UserIRPage::pasteIndex));
    auto* panel = dynamic_cast<PasteToPanel*> (page.getPastePanel());
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (isModelsPastePanel (model(), panel)) << model().name;
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_IR_PASTED, nullptr, 0);
    ASSERT_TRUE (waits::postedMessagesRan());   // the panel would close from a message posted by its close
    ASSERT_NE (page.getPastePanel(), nullptr);

    // The current preset's row is grey and cannot be chosen.
    EXPECT_EQ (panel->getRow (preset).findColour (juce::Label::textColourId), juce::Colour (PasteToPanel::currentColour));
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    // Counted after the stale notification and before the click on the grey row. The same mark
    // serves further down, so the one paste found there cannot come from that click.
    const auto before = harness->received().size();
    const auto current = panel->getRow (preset).getBounds().getCentre();
    clickAt (*panel, current, current);
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    EXPECT_EQ (harness->received().size(), before);
    ASSERT_NE (page.getPastePanel(), nullptr);

    // The target has to differ from the current preset, whose row takes no click: preset 2, or 3
    // when 2 is the current one.
    const int target = preset == 2 ? 3 : 2;
    const auto p = panel->getRow (target).getBounds().getCentre();
    clickAt (*panel, p, p);
    // The panel goes away on the device's answer, so its disappearance is the sign that the paste
    // is done. The panel pointer is not valid from here on.
    ASSERT_TRUE (waits::until ([&] { return page.getPastePanel() == nullptr; }));

    auto received = harness->received();
    received.erase (received.begin(), received.begin() + (long) before);
    const auto pastes = sysexWith (received, { sysex::CMD_PASTE_IR }, sysex::SUB_SET);
    ASSERT_EQ (pastes.size(), 1u);
    // Byte 6 is the preset copied from and byte 7 the one copied to.
    EXPECT_EQ (pastes[0].getRawData()[6], preset);
    EXPECT_EQ (pastes[0].getRawData()[7], target);
    EXPECT_EQ (state().getPresetIRName ((uint8_t) target), "Paste Me");
    // The target's record is a copy that carries the target's own number; the source's number left
    // in it would bind the record to the wrong preset.
    EXPECT_EQ (state().readPresetIRFile ((uint8_t) target).getSlot(), target);
}

TEST_P (CabinetPages, PasteTitleFollowsTheLanguageAndRowsReadNumberSpaceName)
{
    ChooserAnswers chooser;
    auto* opened = userPageWithResponse (chooser, "Titled");
    ASSERT_NE (opened, nullptr);
    click (opened->getButton (UserIRPage::pasteIndex));
    auto* panel = dynamic_cast<PasteToPanel*> (opened->getPastePanel());
    ASSERT_NE (panel, nullptr);
    // The label is looked up by its member name. A renamed member gives null and is caught by the
    // next line, not by a crash in the loop.
    auto* title = dynamic_cast<juce::Label*> (panel->getChildByMember ("titleLabel"));
    ASSERT_NE (title, nullptr);

    // A null text means that the title only has to differ from the English one. English comes
    // last, so the shared LanguageManager is left in English when the loop ends.
    const std::pair<int, const char*> languages[] = { { LANGUAGE_CHINESE_SIMPLIFIED, nullptr }, { LANGUAGE_RUSSIAN, nullptr },
                                                      { LANGUAGE_ENGLISH, "Paste IR to Other Presets" } };
    for (const auto& [language, english] : languages)
    {
        // As the settings page changes the language.
        LanguageManager::getInstance()->setLanguage (language);
        LanguageManager::getInstance()->refresh();
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_LANGUAGE_CHANGED, nullptr, 0);
        // The notification is delivered as a posted message, so the title is read only after the
        // pending messages and the refresh have run.
        ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
        if (english != nullptr)
            EXPECT_EQ (title->getText(), english);
        else
            EXPECT_NE (title->getText(), "Paste IR to Other Presets") << language << " has its own text";
        EXPECT_NE (title->getText(), "ir paste to other preset") << language;
    }

    // Each row: the preset's number text, one space, its name.
    for (int i : { 0, panel->rowCount() - 1 })
        EXPECT_EQ (panel->getRow (i).getText(), state().getPresetNumberText (i) + " " + state().getPresetName ((uint32_t) i));
}

TEST_P (CabinetPages, UserDeleteEmptiesThePresetsResponse)
{
    ChooserAnswers chooser;
    auto* opened = userPageWithResponse (chooser, "Gone");
    ASSERT_NE (opened, nullptr);
    auto& page = *opened;
    const auto preset = state().getCurrentPresetIndex();

    // Needs the import made above: without a response the Delete button is disabled, and the click
    // would do nothing.
    click (page.getButton (UserIRPage::deleteIndex));
    ASSERT_TRUE (waits::until ([&] { return ! state().hasPresetIR (preset); }));
    // The page hears of it from the protocol object's hand-over a moment later.
    EXPECT_TRUE (waits::until ([&] {
        return ! page.getButton (UserIRPage::deleteIndex).isEnabled() && ! page.getButton (UserIRPage::exportIndex).isEnabled();
    }));
    // An emptied preset has no record file at all, which is not the same as a file with an empty
    // response in it.
    EXPECT_FALSE (state().getPresetIRFilePath (preset).existsAsFile());
}

TEST_P (CabinetPages, FaderMovesStoreAndSendAndDeviceMovesOnlyShow)
{
    auto& panel = open<CabinetParameterPanel>();
    auto& rows = panel.getFaders();
    // Positions such as 68 are turned into the controller number of the running model, so the same
    // test serves models that number their controllers differently.
    const auto controller = harness->controllerAt (68);

    // The level fader's thumb dragged to the right end: 100, stored and sent.
    auto& fader = *rows.faders[0];
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    const auto before = harness->controlChanges().size();
    ASSERT_GT (fader.getNumChildComponents(), 0);
    // The fader's first child is taken as its thumb, hence the check that there is one. The drag
    // has to begin on it.
    const auto thumb = fader.getChildComponent (0)->getBounds().getCentre();
    // 40 pixels past the right edge, so the value has to stop at the maximum of 100 and not run on
    // with the mouse.
    const juce::Point<int> end (fader.getWidth() + 40, fader.getHeight() / 2);
    fader.mouseDown (mouseAt (fader, thumb));
    fader.mouseDrag (mouseAt (fader, end));
    fader.mouseUp (mouseAt (fader, end, false));
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    EXPECT_EQ (state().getCurrentPresetCabLevel(), 100);
    auto ccs = harness->controlChanges();
    ASSERT_GT (ccs.size(), before);
    // A drag may send several values on its way; the last one has to be the final position. The
    // text shows what 100 means for the level: 12.00dB.
    EXPECT_EQ (ccs.back(), std::make_pair ((int) controller, 100));
    EXPECT_EQ (rows.values[0]->getText(), "12.00dB");

    // The device's own change moves the low cut and is not sent back.
    const auto lowCut = harness->controllerAt (69);
    // Controller and value travel in one number, the controller in the upper part: controller 10
    // with value 50 would be 10 * 256 + 50 = 2610.
    const int packed = lowCut * 256 + 50;
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_MIDI_CC_RECEIVED, (void*) &packed, sizeof (packed));
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    EXPECT_EQ (rows.faders[1]->getValue(), 50);
    EXPECT_EQ (rows.values[1]->getText(), "141Hz");
    // The count still equals the one taken after the drag, so the change that came from the device
    // was shown but not returned to it.
    EXPECT_EQ (harness->controlChanges().size(), ccs.size());
}

TEST_P (CabinetPages, CollectionImportExportAndDelete)
{
    auto& page = open<CollectionPage>();
    ChooserAnswers chooser;
    const int slot = 1;
    chooser.next = roomWav ("Hall A.wav", 44100.0, 16, 2);
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    const auto before = harness->received().size();
    // Controller messages are counted apart from the rest, because an import has to add exactly
    // one of them: the selection of the slot.
    const auto ccBefore = harness->controlChanges().size();
    // The delayed answer makes it possible to look at the slot between the click and the
    // confirmation.
    harness->kr.device->setReplyLatencyMs (5);

    click (page.getImportButton (slot));
    EXPECT_NE (state().readCollectionIRFile (slot).getEntry().getName(), "Hall A") << "nothing stored before the device answers";
    ASSERT_TRUE (waits::until ([&] { return state().readCollectionIRFile (slot).getEntry().getName() == "Hall A"; }));
    harness->kr.device->setReplyLatencyMs (0);
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));

    auto received = harness->received();
    received.erase (received.begin(), received.begin() + (long) before);
    const auto uploads = sysexWith (received, { sysex::CMD_COLLECTION_SAMPLES, sysex::CMD_COLLECTION_ENTRY, sysex::CMD_COLLECTION_CURVE },
                                    sysex::SUB_SET);
    // The curve blocks are expected only from models that upload it. On the others they must be
    // missing, since the whole list is compared.
    std::vector<std::pair<int, int>> expected { { 0x6A, 64 }, { 0x6C, 1 } };
    if (model().collectionCurveUpload)
        expected.push_back ({ 0x6B, 10 });
    EXPECT_EQ (runs (uploads), expected);
    const auto ccs = harness->controlChanges();
    ASSERT_EQ (ccs.size(), ccBefore + 1);
    // The import also selects its slot for the preset, with the slot's index as the value of the
    // controller.
    EXPECT_EQ (ccs.back(), std::make_pair ((int) harness->controllerAt (66), slot));

    EXPECT_EQ (page.getNameLabel (slot).getText(), "Hall A");
    EXPECT_EQ (page.getSelectedSlot(), slot);
    const auto record = state().readCollectionIRFile (slot);
    EXPECT_EQ (record.getSlot(), slot);
    // A record file has the same size whatever response it holds.
    EXPECT_EQ (state().getCollectionIRFilePath (slot).getSize(), IRFileRecord::size);

    // Export: the slot ticked by a click, the folder chosen, one WAV of 6,188 bytes.
    click (page.getExportButton());
    auto* exportPanel = page.getExportPanel();
    ASSERT_NE (exportPanel, nullptr);
    EXPECT_TRUE (isModelsExportPanel (model(), exportPanel)) << model().name;
    // With nothing ticked there is nothing to export; the button comes alive with the first tick.
    EXPECT_FALSE (exportPanel->getExportButton().isEnabled());
    const auto at = exportPanel->getSlotLabel (slot).getBounds().getCentre();
    clickAt (*exportPanel, at, at);
    EXPECT_TRUE (exportPanel->isTicked (slot));
    EXPECT_TRUE (exportPanel->getExportButton().isEnabled());
    const auto folder = temp.folder.getChildFile ("collection");
    chooser.next = folder;
    click (exportPanel->getExportButton());
    // The chooser must have asked for a folder, not for a file, since the names of the files come
    // from the slots.
    EXPECT_TRUE (chooser.requests.back().folder);
    const auto wav = folder.getChildFile ("Hall A.wav");
    ASSERT_TRUE (wav.existsAsFile());
    EXPECT_EQ (wav.getSize(), 6188);
    // A finished export clears the tick, while the panel itself stays open until it is closed.
    EXPECT_FALSE (exportPanel->isTicked (slot));

    // A release outside the box closes the export page.
    clickAt (*exportPanel, { 5, 5 }, { 5, 5 });
    ASSERT_TRUE (waits::until ([&] { return page.getExportPanel() == nullptr; }));

    // Delete: the device's answer empties the slot; the selection stays where it was.
    const int other = 0;
    // Another slot is selected first. If the deleted slot were still the selected one, the test
    // could not tell a selection that stayed from one that moved.
    page.selectSlot (other, true, false);
    click (page.getDeleteButton (slot));
    // The dashes are what an emptied slot shows, and they appear only after the device has
    // answered the delete.
    ASSERT_TRUE (waits::until ([&] { return page.getNameLabel (slot).getText() == "--------"; }));
    EXPECT_FALSE (state().getCollectionIRFilePath (slot).existsAsFile());
    EXPECT_EQ (page.getSelectedSlot(), other);
    EXPECT_FALSE (usable (page.getDeleteButton (slot)));
    EXPECT_FALSE (usable (page.getConfirmButton (slot)));
}

TEST_P (CabinetPages, CollectionDeviceSelectionIsShownNotEchoed)
{
    auto& page = open<CollectionPage>();
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    const auto before = harness->controlChanges().size();
    const int controller = harness->controllerAt (66);

    // 3 is a valid slot, the number of slots is the first index past the end, and 127 is the
    // highest value a controller can carry. They arrive in this order, so the last two have to
    // leave the selection on 3.
    for (int value : { 3, model().collectionSlots(), 127 })
    {
        const int packed = controller * 256 + value;
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_MIDI_CC_RECEIVED, (void*) &packed, sizeof (packed));
    }
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    EXPECT_EQ (page.getSelectedSlot(), 3);
    EXPECT_EQ (page.getNameLabel (3).findColour (juce::Label::textColourId), juce::Colour (CollectionPage::selectedColour));
    // What the device reports is not sent back to it; an echo would raise this count.
    EXPECT_EQ (harness->controlChanges().size(), before);
}

TEST_P (CabinetPages, CollectionDropFillsEmptySlotsWhereTheModelTakesDrops)
{
    auto& page = open<CollectionPage>();
    const juce::StringArray files { roomWav ("Drop One.wav").getFullPathName(), roomWav ("Drop Two.wav").getFullPathName() };
    const juce::StringArray upper { roomWav ("LOUD.WAV").getFullPathName() };

    EXPECT_FALSE (page.isInterestedInFileDrag (upper));
    // The models without drag and drop have to refuse even files that others accept, and for them
    // the test ends here.
    if (! model().dragAndDrop)
    {
        EXPECT_FALSE (page.isInterestedInFileDrag (files));
        return;
    }
    ASSERT_TRUE (page.isInterestedInFileDrag (files));

    // The slots expected to be filled are worked out with the program's own rule for an empty
    // slot, which looks at the name and at whether the entry has a response.
    std::vector<int> empty;
    for (int s = 0; s < model().collectionSlots(); ++s)
        if (cabinetrules::isEmptySlot (state().getCollectionIRName ((uint8_t) s), state().getCollectionIREntryCopy ((uint8_t) s).hasResponse()))
            empty.push_back (s);
    ASSERT_GE (empty.size(), 2u);

    page.filesDropped (files, 0, 0);
    // Two files go to the first two empty slots in the order of the list. Waiting for the second
    // means that the first has to be in place when its name is checked.
    ASSERT_TRUE (waits::until ([&] { return state().readCollectionIRFile ((uint8_t) empty[1]).getEntry().getName() == "Drop Two"; }));
    EXPECT_EQ (state().getCollectionIRName ((uint8_t) empty[0]), "Drop One");
}

TEST_P (CabinetPages, CollectionExportKeepsAFileInTheWayOfTheFolder)
{
    auto& page = open<CollectionPage>();
    ChooserAnswers chooser;
    chooser.next = roomWav ("Keep.wav");
    click (page.getImportButton (0));
    ASSERT_TRUE (waits::until ([&] { return state().readCollectionIRFile (0).getEntry().getName() == "Keep"; }));

    // The export is started through the panel's own method and not with a click, because its
    // return value, the list of files written, is part of what is checked.
    page.showExportPanel();
    auto* panel = page.getExportPanel();
    panel->setTicked (0, true);
    const auto userFile = temp.folder.getChildFile ("notes");
    userFile.replaceWithText ("mine");
    // A folder cannot be made where a file of that name lies. The export has to give up with an
    // empty list and one warning, and the file keeps its text.
    EXPECT_TRUE (panel->exportTo (userFile).isEmpty());
    EXPECT_EQ (userFile.loadFileAsString(), "mine");
    EXPECT_EQ (dismissAlerts(), 1);
}

TEST_P (CabinetPages, CollectionCurveOfKnownResponses)
{
    auto& page = open<CollectionPage>();
    ChooserAnswers chooser;

    // A single sample of 1 has the same level at every frequency, so its curve is known without
    // any calculation.
    std::vector<float> impulse (2048, 0.0f);
    impulse[0] = 1.0f;
    std::vector<float> lowPass (2048, 0.0f);
    constexpr float pole = 0.95f;
    // Impulse response of a one-pole low-pass: 0.05, 0.0475, 0.045125 and so on. The factor 1 -
    // pole makes the sum come to 1, so the filter passes the lowest frequencies unchanged.
    for (int n = 0; n < 2048; ++n)
        lowPass[(size_t) n] = (1.0f - pole) * std::pow (pole, (float) n);

    // Holds pointers to the two vectors above, which therefore have to live as long as this array
    // is used. The position in the list is also the slot imported into.
    const std::pair<const char*, const std::vector<float>*> files[] = { { "Impulse.wav", &impulse }, { "LowPass.wav", &lowPass } };
    std::vector<std::vector<int16_t>> curves;
    for (int i = 0; i < 2; ++i)
    {
        chooser.next = writeWav (temp.folder.getChildFile (files[i].first), *files[i].second, 48000.0, 24, 1);
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
        const auto before = harness->received().size();
        click (page.getImportButton (i));
        const auto name = juce::String (files[i].first).upToLastOccurrenceOf (".", false, false);
        ASSERT_TRUE (waits::until ([&] { return state().readCollectionIRFile ((uint8_t) i).getEntry().getName() == name; }));
        // 600 points are the full curve of a record; getCurve writes into the buffer given to it.
        std::vector<int16_t> curve (600);
        state().readCollectionIRFile ((uint8_t) i).getCurve (curve.data());
        curves.push_back (curve);

        // What the device got is the stored curve.
        if (model().collectionCurveUpload)
        {
            auto received = harness->received();
            received.erase (received.begin(), received.begin() + (long) before);
            const auto blocks = sysexWith (received, { sysex::CMD_COLLECTION_CURVE }, sysex::SUB_SET);
            // Checked before the loop, because with no blocks at all the comparison would pass
            // without looking at a single point.
            ASSERT_EQ (blocks.size(), 10u);
            for (const auto& b : blocks)
            {
                uint8_t block[sysex::blockSize] {};
                sysex::wordsFrom7Bit (b.getRawData() + 6, block, sysex::blockSize);
                const int offset = block[2] | (block[3] << 8);
                // Ten blocks of 64 points have room for 640, but the curve ends at 600. A block at
                // offset 576 is therefore compared for its first 24 points and the rest of it is
                // ignored.
                for (int k = 0; k < 64 && offset + k < 600; ++k)
                    ASSERT_EQ ((int16_t) (block[4 + 2 * k] | (block[5 + 2 * k] << 8)), curve[(size_t) (offset + k)]) << offset + k;
            }
        }
    }

    // The curve spans its own range: a flat response is all zeros.
    EXPECT_TRUE (std::all_of (curves[0].begin(), curves[0].end(), [] (int16_t v) { return v == 0; })) << "a unit impulse is flat";

    // A one-pole low-pass: highest at the bottom of the axis, never rising, low at the top.
    const auto& lp = curves[1];
    EXPECT_EQ (lp.front(), 305);
    // Equal neighbours are allowed, as the values are whole numbers and a slow fall repeats some
    // of them. A constant curve would pass this too, which the two checks below rule out.
    for (size_t k = 1; k < lp.size(); ++k)
        ASSERT_LE (lp[k], lp[k - 1]) << k;
    EXPECT_LT (lp.back(), 30);
    EXPECT_GT (lp[300], lp[500]);
}

TEST_P (CabinetPages, ResponseNamesShowInEveryLanguage)
{
    auto& user = open<UserIRPage>();
    auto& collection = open<CollectionPage>();
    const auto preset = state().getCurrentPresetIndex();
    // The names are put directly into the program's state, without a device exchange. The
    // notification further down makes the user page read its name, and showing the collection page
    // makes it read the slots.
    state().setPresetIRName (preset, "My Room");
    state().setCollectionIRName (2, "My Hall");
    collection.setVisible (true);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_IR_NAME_CHANGED, nullptr, 0);

    // A change of language sets the texts of the pages anew. The names of the responses are not
    // texts to translate and have to come through each change as they are.
    for (int language : { LANGUAGE_CHINESE_SIMPLIFIED, LANGUAGE_KOREAN, LANGUAGE_RUSSIAN, LANGUAGE_ENGLISH })
    {
        LanguageManager::getInstance()->setLanguage (language);
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_LANGUAGE_CHANGED, nullptr, 0);
        ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
        EXPECT_TRUE (user.getTitle().getText().contains ("My Room")) << language << " " << user.getTitle().getText();
        EXPECT_EQ (collection.getNameLabel (2).getText(), "My Hall") << language;
    }
}

TEST_P (CabinetPages, CollectionConfirmGivesThePresetTheSlotOnTheDevicesAnswer)
{
    auto& page = open<CollectionPage>();
    ChooserAnswers chooser;
    const int slot = 2;
    chooser.next = roomWav ("Plate.wav");
    click (page.getImportButton (slot));
    ASSERT_TRUE (waits::until ([&] { return state().readCollectionIRFile (slot).getEntry().getName() == "Plate"; }));
    // The import's messages have to be over before the count below, so that the apply is looked
    // for among the messages that Confirm caused.
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    const auto preset = state().getCurrentPresetIndex();
    const auto before = harness->received().size();

    click (page.getConfirmButton (slot));
    ASSERT_TRUE (waits::until ([&] { return state().getPresetIRName (preset) == "Plate"; }));
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));

    auto received = harness->received();
    received.erase (received.begin(), received.begin() + (long) before);
    const auto applies = sysexWith (received, { sysex::CMD_APPLY_COLLECTION }, sysex::SUB_SET);
    ASSERT_EQ (applies.size(), 1u);
    // The apply names the slot in byte 6.
    EXPECT_EQ (applies[0].getRawData()[6], slot);

    // The preset's record has to be the slot's record with nothing changed but its number.
    // Comparing whole records covers the entry, the samples and the curve in one step.
    auto expected = state().readCollectionIRFile (slot);
    expected.setSlot (preset);
    EXPECT_TRUE (state().readPresetIRFile (preset) == expected);
}

TEST_P (CabinetPages, CollectionConfirmIsDoneOnTheDevicesAcknowledgementAlone)
{
    // Devices that acknowledge the apply and then do not report the slot's name for the
    // preset: the acknowledgement is all a device promises.
    struct Device
    {
        const char* what;
        int slot;
        const char* name;
        std::function<void (EditorHarness&)> behave;
    };
    // Each row uses a slot and a response name of its own, so the second wait for the preset's
    // name cannot be met by what the first row left behind.
    const Device devices[] = {
        { "a read of the preset's entry names another response", 2, "Plate",
          [] (EditorHarness& h) {
              auto lock = h.kr.device->lockState();
              // Only answers that carry a preset's entry are changed. The length is checked before
              // byte 15 is touched, and flipping its lowest bit turns the l of Plate (0x6C) into
              // an m (0x6D), so the read names a response nobody sent.
              h.kr.profile().replyFault = [] (std::vector<uint8_t>& bytes) {
                  // Wire byte 15 carries the second character of the name.
                  if (bytes.size() > 16 && bytes[4] == sysex::CMD_IR_ENTRY && bytes[5] == sysex::SUB_DATA)
                      bytes[15] ^= 0x01;
              };
              // High enough to spoil each such answer in this round, resends included. The end of
              // the loop sets it back to 0.
              h.kr.profile().replyFaultCount = 1000;
          } },
        { "a read of the preset's entry is never answered", 3, "Spring",
          [] (EditorHarness& h) {
              // Requests to read the entry are left without an answer, while an upload of one,
              // which has another sub-command, is still answered.
              h.kr.device->stopAnsweringRequest ([] (const juce::MidiMessage& m) {
                  return m.isSysEx() && m.getRawDataSize() > 6 && m.getRawData()[4] == sysex::CMD_IR_ENTRY
                         && m.getRawData()[5] == sysex::SUB_GET;
              });
          } },
    };

    auto& page = open<CollectionPage>();
    ChooserAnswers chooser;
    // The slots are filled while the device still behaves, since an import needs proper answers to
    // be confirmed.
    for (const auto& d : devices)
    {
        chooser.next = roomWav (juce::String (d.name) + ".wav");
        click (page.getImportButton (d.slot));
        ASSERT_TRUE (waits::until ([&] { return state().readCollectionIRFile ((uint8_t) d.slot).getEntry().getName() == d.name; }));
    }
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));

    for (const auto& d : devices)
    {
        SCOPED_TRACE (d.what);
        const auto preset = state().getCurrentPresetIndex();
        d.behave (*harness);
        const auto before = harness->received().size();

        click (page.getConfirmButton (d.slot));
        ASSERT_TRUE (waits::until ([&] { return state().readPresetIRFile (preset).getEntry().getName() == d.name; }));
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));

        auto received = harness->received();
        received.erase (received.begin(), received.begin() + (long) before);
        const auto applies = sysexWith (received, { sysex::CMD_APPLY_COLLECTION }, sysex::SUB_SET);
        // A second apply would mean that the program had doubted the acknowledgement and tried
        // again.
        ASSERT_EQ (applies.size(), 1u);
        EXPECT_EQ (applies[0].getRawData()[6], d.slot);
        EXPECT_EQ (state().getPresetIRName (preset), d.name);
        auto expected = state().readCollectionIRFile ((uint8_t) d.slot);
        expected.setSlot (preset);
        EXPECT_TRUE (state().readPresetIRFile (preset) == expected);
        EXPECT_TRUE (openAlertWindows().empty()) << "no message for what the device did";

        // Undoes both kinds of misbehaviour after each row, whichever was in force, so that the
        // next one starts with a device that answers properly.
        harness->kr.device->answerEverything();
        auto lock = harness->kr.device->lockState();
        harness->kr.profile().replyFaultCount = 0;
    }
}

TEST_P (CabinetPages, CollectionConfirmTheDeviceNeverAcknowledgesSaysSoAndGivesThePresetNothing)
{
    // Starts anew with a shorter time for giving up, so that the test does not wait out the
    // default. It has to come before open(), as the page belongs to the editor in use.
    start (sim::shortGiveUpTiming (1500));
    auto& page = open<CollectionPage>();
    ChooserAnswers chooser;
    const int slot = 1;
    chooser.next = roomWav ("Unheard.wav");
    click (page.getImportButton (slot));
    ASSERT_TRUE (waits::until ([&] { return state().readCollectionIRFile (slot).getEntry().getName() == "Unheard"; }));
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));

    const auto preset = state().getCurrentPresetIndex();
    // The name and the record are noted after the import into the slot, so that a later difference
    // can only come from Confirm.
    const auto nameBefore = state().getPresetIRName (preset);
    const auto recordBefore = state().readPresetIRFile (preset);
    // Only the apply goes unheard. All other requests are answered, so the program is facing a
    // connected device and not a missing one.
    harness->kr.device->stopAnsweringRequest ([] (const juce::MidiMessage& m) {
        return m.isSysEx() && m.getRawDataSize() > 6 && m.getRawData()[4] == sysex::CMD_APPLY_COLLECTION;
    });

    click (page.getConfirmButton (slot));
    ASSERT_TRUE (waits::until ([] { return ! openAlertWindows().empty(); }));
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    // One warning for the whole attempt, even though a request without an answer may be sent more
    // than once.
    ASSERT_EQ (openAlertWindows().size(), 1u);
    EXPECT_EQ (openAlertWindows().front()->getName(), juce::translate ("IR Error"));
    EXPECT_EQ (state().getPresetIRName (preset), nameBefore);
    EXPECT_TRUE (state().readPresetIRFile (preset) == recordBefore);
}

TEST_P (CabinetPages, CollectionExportOfTwoSlotsOfOneNameKeepsBoth)
{
    auto& page = open<CollectionPage>();
    ChooserAnswers chooser;
    for (int slot : { 0, 1 })
    {
        // Two files of one name need a folder each. The argument 1000 or 1500 makes the responses
        // differ, so the last check can see whether one was written twice.
        chooser.next = writeWav (temp.folder.getChildFile ("in" + juce::String (slot)).getChildFile ("Same.wav"), roomResponse (1000 + 500 * slot),
                                 48000.0, 24, 1);
        click (page.getImportButton (slot));
        // The wait looks at the slot's own record, so the equal names do not confuse the two
        // imports.
        ASSERT_TRUE (waits::until ([&] { return state().readCollectionIRFile ((uint8_t) slot).getEntry().getName() == "Same"; }));
    }

    page.showExportPanel();
    auto* panel = page.getExportPanel();
    panel->setTicked (0, true);
    panel->setTicked (1, true);
    const auto folder = temp.folder.getChildFile ("both");
    const auto written = panel->exportTo (folder);
    ASSERT_EQ (written.size(), 2);
    EXPECT_EQ (written[0], folder.getChildFile ("Same.wav"));
    // The second file gets a number before its ending and does not replace the first.
    EXPECT_EQ (written[1], folder.getChildFile ("Same_2.wav"));
    juce::MemoryBlock a, b;
    written[0].loadFileAsData (a);
    written[1].loadFileAsData (b);
    EXPECT_EQ (a.getSize(), 6188u);
    EXPECT_NE (a, b);
}

TEST_P (CabinetPages, UploadTheDeviceDoesNotReportLeavesThePresetAsTheDeviceReportsIt)
{
    auto& page = open<UserIRPage>();
    ChooserAnswers chooser;
    const auto preset = state().getCurrentPresetIndex();
    {
        // The device reports some other response for the preset.
        auto lock = harness->kr.device->lockState();
        // Set under the device's lock, before the import begins. The upload itself goes through,
        // and it is the read that follows it which reports another name.
        harness->kr.profile().replyFault = [] (std::vector<uint8_t>& bytes) {
            // Wire byte 15 carries the second character of the name.
            if (bytes.size() > 16 && bytes[4] == sysex::CMD_IR_ENTRY && bytes[5] == sysex::SUB_DATA)
                bytes[15] ^= 0x01;
        };
        harness->kr.profile().replyFaultCount = 1000;
    }

    chooser.next = roomWav ("Lost.wav");
    click (page.getButton (UserIRPage::importIndex));
    // Counting modal windows is enough here to see that a warning has come. It is closed only
    // after the traffic has settled, so a second one would be counted too.
    ASSERT_TRUE (waits::until ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    EXPECT_EQ (dismissAlerts(), 1);

    // The response the device reports, with the samples it holds; nothing named after the file.
    EXPECT_EQ (state().getPresetIRName (preset), "Lnst");
    // The second letter o (0x6F) with its lowest bit flipped is n (0x6E), which is how Lost turns
    // into Lnst in the device's report.
    const auto record = state().readPresetIRFile (preset);
    EXPECT_EQ (record.getEntry().getName(), "Lnst");
    // The name comes from the altered report, but the samples are those the device really holds,
    // so the record has to match the device in both.
    EXPECT_EQ (samplesOf (record), deviceSlot (*harness, false, preset).samples);
    EXPECT_FALSE (page.getTitle().getText().contains ("Lost"));
}

TEST_P (CabinetPages, CollectionNameClickSelectsTheSlotForThePreset)
{
    auto& page = open<CollectionPage>();
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    const auto before = harness->controlChanges().size();
    // The last slot is the one that would be missed if the grid of names were a row or a column
    // short.
    const int slot = model().collectionSlots() - 1;
    const auto at = page.getNameLabel (slot).getBounds().getCentre();
    // The events go to the page and not to the label: the page works out the slot from the
    // position.
    page.mouseDown (mouseAt (page, at));
    page.mouseUp (mouseAt (page, at, false));
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));

    EXPECT_EQ (page.getSelectedSlot(), slot);
    EXPECT_TRUE (page.isVisible());
    const auto controller = harness->controllerAt (66);
    EXPECT_EQ (state().getCurrentPresetValueByMidiCC (controller, true), slot);
    const auto ccs = harness->controlChanges();
    // Exactly one controller message: neither the press nor the release may send the selection
    // twice.
    ASSERT_EQ (ccs.size(), before + 1);
    EXPECT_EQ (ccs.back(), std::make_pair ((int) controller, slot));

    // A release outside the box hides the page.
    page.mouseUp (mouseAt (page, { 170, 80 }, false));
    EXPECT_FALSE (page.isVisible());
}

TEST_P (CabinetPages, EditorOpensTheModelsOwnPageOfEachIRTypeOverTheWholeWindow)
{
    auto& builtIn = open<CabinetParameterPanel>();
    auto& user = open<UserIRPage>();
    auto& collection = open<CollectionPage>();
    // The casts give the three references one common type, which the list of the loop needs.
    for (juce::Component* page : { (juce::Component*) &builtIn, (juce::Component*) &user, (juce::Component*) &collection })
    {
        EXPECT_TRUE (isModelsPage (model(), page)) << model().name;
        EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 980, 768));
    }
    const int last = model().collectionSlots() - 1;
    // The place of the last name is compared with the grid for this model's number of slots, so a
    // page built for another count would show here.
    EXPECT_EQ (collection.getNameLabel (last).getBounds(), CollectionPage::nameGrid (model().collectionSlots()).cell (last));

    // A second click shows the same page again.
    collection.setVisible (false);
    // The address is compared: the editor keeps its page and shows it again, so a reference taken
    // from open() stays good after the page is hidden.
    EXPECT_EQ (openCabinetPageThroughEditor (*harness, *editor, model().device().collectionIRType), &collection);
    EXPECT_TRUE (collection.isVisible());
}

TEST_P (CabinetPages, CollectionSlotsShowNamesCutTo20AndEmptySlotsLoseDeleteAndConfirmAsTheModelSays)
{
    auto& page = open<CollectionPage>();
    // KR58 hides the two buttons of an empty slot, while the other models leave them visible but
    // disabled.
    const bool hides = juce::String (model().name) == "KR58";

    const int longSlot = 4, deletedSlot = 5, unnamedSlot = 6;
    state().setCollectionIRName (longSlot, "A Very Long Impulse Response Name");
    auto deleted = emptyEntry ("--------");
    // Here and for the next slot the whole entry is replaced, not only the name, so that the entry
    // has no response behind it.
    state().setCollectionIREntry (deletedSlot, &deleted);
    auto unnamed = emptyEntry ({});
    state().setCollectionIREntry (unnamedSlot, &unnamed);
    page.setVisible (true);
    ASSERT_TRUE (cabinettest::handOversAndRefreshRan());

    // Twenty characters are kept, and the twentieth is the space after Impulse, so the text shown
    // ends in a space.
    EXPECT_EQ (page.getNameLabel (longSlot).getText(), "A Very Long Impulse ");
    EXPECT_TRUE (usable (page.getDeleteButton (longSlot)));
    EXPECT_TRUE (usable (page.getConfirmButton (longSlot)));

    // "--------": hidden on KR58, dimmed elsewhere; the Import button stays.
    EXPECT_EQ (page.getNameLabel (deletedSlot).getText(), "--------");
    for (auto* b : { &page.getDeleteButton (deletedSlot), &page.getConfirmButton (deletedSlot) })
    {
        // On KR58 the buttons are invisible but stay enabled; elsewhere it is the other way round.
        // Either way usable() is false, as it needs both.
        EXPECT_EQ (b->isVisible(), ! hides);
        EXPECT_EQ (b->isEnabled(), hides);
    }
    EXPECT_TRUE (usable (page.getImportButton (deletedSlot)));

    // An entry without a response under another name loses them the same way.
    for (auto* b : { &page.getDeleteButton (unnamedSlot), &page.getConfirmButton (unnamedSlot) })
    {
        EXPECT_EQ (b->isVisible(), ! hides);
        EXPECT_EQ (b->isEnabled(), hides);
    }
    EXPECT_TRUE (usable (page.getImportButton (unnamedSlot)));

    // Slot numbers and names: the plain face at 18.
    for (auto* label : { &page.getNameLabel (0), &page.getNumberLabel (0) })
    {
        EXPECT_EQ (label->getFont().getHeight(), 18.0f);
        EXPECT_FALSE (label->getFont().isBold());
    }
}

TEST_P (CabinetPages, CollectionSlotHoldingNothingOffersNoConfirmOrDeleteAndLeavesThePresetsResponse)
{
    // Slots whose entry holds no response under a name other than "--------": the device's
    // never-filled slot, and one the device reports under the name it had.
    int neverFilled = -1;
    // Stops at the first match, as the condition on neverFilled ends the loop. Which slots were
    // never filled differs by model, so the device's profile is asked.
    for (int s = 0; s < model().collectionSlots() && neverFilled < 0; ++s)
        if (harness->kr.profile().isNeverFilledCollectionSlot (s))
            neverFilled = s;
    ASSERT_GE (neverFilled, 0);
    const int oldName = 4;
    {
        auto lock = harness->kr.device->lockState();
        auto& entry = harness->kr.profile().collectionEntries[(size_t) oldName];
        ASSERT_NE (entry[0], 0) << "the device holds a response there first";
        // Zeroing the entry takes away the mark of a response in its first byte as well as the old
        // name. The new name goes in from byte 4, and the zeros behind it end the text.
        entry.fill (0);
        std::memcpy (entry.data() + 4, "Old Room", 8);
    }
    // The device was changed behind the program's back, so the entry is read again to make the
    // program's copy agree with it.
    harness->protocol().getCollectionIRCrcAndName ((uint8_t) oldName);
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));

    // The preset holds a response of its own, which nothing here may take.
    ChooserAnswers chooser;
    auto* user = userPageWithResponse (chooser, "My Cab");
    ASSERT_NE (user, nullptr);
    user->setVisible (false);
    const auto preset = state().getCurrentPresetIndex();
    const auto entryBefore = state().getPresetIREntryCopy (preset);
    const auto recordBefore = state().readPresetIRFile (preset);
    ASSERT_TRUE (recordBefore.getEntry().hasResponse());
    uint8_t deviceState = 0;
    std::array<uint8_t, 36> deviceEntryBefore {};
    {
        auto lock = harness->kr.device->lockState();
        deviceState = harness->kr.profile().deviceState[0];
        // The device's own current preset is the one an apply would change, so its entry is kept
        // here in raw form and compared at the very end.
        deviceEntryBefore = harness->kr.profile().irEntries[deviceState];
    }

    // The clicks below go through the native window, which the editor has only once it is on the
    // desktop.
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto& page = open<CollectionPage>();
    const bool hides = juce::String (model().name) == "KR58";

    const struct
    {
        int slot;
        const char* name;
    } slots[] = { { neverFilled, "" }, { oldName, "Old Room" } };
    for (const auto& c : slots)
    {
        SCOPED_TRACE (c.name);
        ASSERT_FALSE (state().getCollectionIREntryCopy ((uint8_t) c.slot).hasResponse());
        EXPECT_EQ (page.getNameLabel (c.slot).getText(), c.name);
        for (auto* b : { &page.getDeleteButton (c.slot), &page.getConfirmButton (c.slot) })
        {
            EXPECT_FALSE (usable (*b));
            EXPECT_EQ (b->isVisible(), ! hides);
        }
        EXPECT_TRUE (usable (page.getImportButton (c.slot)));

        // A click where Confirm and Delete are, and a press that reaches Confirm without the
        // mouse, send nothing.
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
        const auto before = receivedCount();
        // These clicks are given to the editor's window at the place of each button, so they land
        // on whatever really lies there: a hidden button gets none, and a disabled one must not
        // act on it.
        for (auto* b : { &page.getConfirmButton (c.slot), &page.getDeleteButton (c.slot) })
            testsupport::peerClick (*editor, editor->getLocalPoint (b, b->getLocalBounds().getCentre()));
        // Reaches the button without the mouse and so passes by the question of what is visible.
        // The page has to refuse by itself.
        page.getConfirmButton (c.slot).triggerClick();
        // The press reaches its button as a posted message.
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
        EXPECT_EQ (receivedCount(), before);
        EXPECT_TRUE (page.isVisible());
    }

    EXPECT_TRUE (state().getPresetIREntryCopy (preset) == entryBefore);
    EXPECT_TRUE (state().readPresetIRFile (preset) == recordBefore);
    EXPECT_EQ (state().getPresetIRName (preset), "My Cab");
    auto lock = harness->kr.device->lockState();
    // The device's copy is checked as well as the program's, because an apply that went through
    // would show there even if the program had kept its own records.
    EXPECT_EQ (harness->kr.profile().irEntries[deviceState], deviceEntryBefore);
}

TEST_P (CabinetPages, CollectionExportSelectAllKeepsOtherTicksEnablesExportAndNamesFilesAsShown)
{
    auto& page = open<CollectionPage>();
    ChooserAnswers chooser;
    const int longSlot = 0;
    chooser.next = roomWav ("Long.wav");
    click (page.getImportButton (longSlot));
    ASSERT_TRUE (waits::until ([&] { return state().readCollectionIRFile (longSlot).getEntry().getName() == "Long"; }));
    // Only the name in the program's state is changed. The response imported above stays, so there
    // is something to export under the long name.
    state().setCollectionIRName (longSlot, "Twenty Characters And More");

    // A slot without a stored response.
    int bare = -1;
    // Begins at 1 because slot 0 was filled above, and ends at the first slot whose stored record
    // has no response.
    for (int s = 1; s < model().collectionSlots() && bare < 0; ++s)
        if (! state().readCollectionIRFile ((uint8_t) s).getEntry().hasResponse())
            bare = s;
    ASSERT_GE (bare, 0);

    click (page.getExportButton());
    auto* panel = page.getExportPanel();
    ASSERT_NE (panel, nullptr);
    // Cut to twenty characters: Twenty, a space, Characters, a space and An.
    EXPECT_EQ (panel->getSlotLabel (longSlot).getText(), "Twenty Characters An");

    const auto at = panel->getSlotLabel (bare).getBounds().getCentre();
    clickAt (*panel, at, at);
    ASSERT_TRUE (panel->isTicked (bare));

    // Switching it on adds ticks to the slots that have a response. The bare slot is not one of
    // them and would lose its tick if the ticks were set afresh.
    click (panel->getSelectAll());
    EXPECT_TRUE (panel->getSelectAll().getToggleState());
    EXPECT_TRUE (panel->isTicked (bare)) << "a tick made by hand stays";
    EXPECT_TRUE (panel->isTicked (longSlot));
    EXPECT_TRUE (panel->getExportButton().isEnabled());

    // Switching it off clears every slot, including the one ticked by hand.
    click (panel->getSelectAll());
    for (int s = 0; s < model().collectionSlots(); ++s)
        EXPECT_FALSE (panel->isTicked (s)) << s;
    EXPECT_FALSE (panel->getExportButton().isEnabled());

    // The file is named after the name as shown.
    panel->setTicked (longSlot, true);
    const auto written = panel->exportTo (temp.folder.getChildFile ("cut"));
    // One file for the one ticked slot; the earlier ticks are gone.
    ASSERT_EQ (written.size(), 1);
    EXPECT_EQ (written[0].getFileName(), "Twenty Characters An.wav");

    // The header: title and Select All bold 20, slot names plain 18, at the model's places.
    auto* title = dynamic_cast<juce::Label*> (panel->getChildByMember ("titleLabel"));
    auto* selectLabel = dynamic_cast<juce::Label*> (panel->getChildByMember ("selectAllLabel"));
    ASSERT_NE (title, nullptr);
    ASSERT_NE (selectLabel, nullptr);
    for (auto* label : { title, selectLabel })
    {
        EXPECT_EQ (label->getFont().getHeight(), 20.0f);
        EXPECT_TRUE (label->getFont().isBold());
    }
    EXPECT_EQ (panel->getSlotLabel (0).getFont().getHeight(), 18.0f);
    EXPECT_FALSE (panel->getSlotLabel (0).getFont().isBold());

    // There are two layouts, one for twelve slots and one for the other counts, and the header
    // sits lower in the first.
    const bool twelve = model().collectionSlots() == 12;
    EXPECT_EQ (title->getBounds(), juce::Rectangle<int> (365, twelve ? 289 : 225, 250, 23));
    EXPECT_EQ (panel->getExportButton().getBounds(), juce::Rectangle<int> (672, twelve ? 319 : 256, 30, 26));
    EXPECT_EQ (panel->getSelectAll().getBounds(), juce::Rectangle<int> (291, twelve ? 320 : 257, 25, 25));
    EXPECT_EQ (selectLabel->getBounds(), juce::Rectangle<int> (316, twelve ? 321 : 258, 110, 23));
}

TEST_P (CabinetPages, UserTitleWithoutAResponseNameIsThePageTitleAlone)
{
    auto& page = open<UserIRPage>();
    const auto preset = state().getCurrentPresetIndex();
    // The heading and the way the name is added both depend on the model: IR THIRD-PARTY (Cab)
    // with a space before the bracket, or IR(Cab) without one.
    const bool thirdParty = model().userTitle == CabinetModel::UserTitle::thirdParty;
    const juce::String heading = thirdParty ? "IR THIRD-PARTY" : "IR";

    IREntry named;
    named.setName ("Cab");
    const std::pair<IREntry, juce::String> cases[] = {
        { emptyEntry ("--------"), heading },
        { emptyEntry ({}), heading },
        { IREntry(), heading },
        { named, thirdParty ? heading + " (Cab)" : heading + "(Cab)" },
    };
    for (const auto& [entry, expected] : cases)
    {
        // Each case replaces the whole entry of the preset, so nothing of the case before can
        // remain in the title.
        state().setPresetIREntry (preset, &entry);
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_IR_NAME_CHANGED, nullptr, 0);
        ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
        EXPECT_EQ (page.getTitle().getText(), expected);
    }
}

TEST_P (CabinetPages, PasteRowsKeepToTheirColumnsAndEndInAnEllipsis)
{
    ChooserAnswers chooser;
    auto* opened = userPageWithResponse (chooser, "Fit");
    ASSERT_NE (opened, nullptr);
    click (opened->getButton (UserIRPage::pasteIndex));
    auto* panel = dynamic_cast<PasteToPanel*> (opened->getPastePanel());
    ASSERT_NE (panel, nullptr);

    // A fourth column is in use when it has a position above 0. The rows are then narrower and use
    // the smaller font.
    const bool fourColumns = model().paste.rows.columnX[3] > 0;
    for (int i = 0; i < panel->rowCount(); ++i)
    {
        auto& row = panel->getRow (i);
        // A scale of 1 forbids the label to squeeze its text, so what does not fit ends in an
        // ellipsis.
        ASSERT_EQ (row.getMinimumHorizontalScale(), 1.0f) << "a long row is cut, not squeezed";
        ASSERT_EQ (row.getFont().getHeight(), fourColumns ? 14.0f : 16.0f);
        // The row one column to the right has an index higher by perColumn: with ten rows a
        // column, row 3 is compared with row 13. The rows of the last column have no such
        // neighbour and are passed over.
        if (i + model().paste.rows.perColumn < panel->rowCount())
        {
            ASSERT_FALSE (row.getBounds().intersects (panel->getRow (i + model().paste.rows.perColumn).getBounds())) << i;
        }
    }
}

namespace
{
/** An import the device does not confirm: how the confirming read of the entry goes. */
struct UnconfirmedImport
{
    const char* what;
    bool filled;   ///< the slot held a response before
    bool readLost; ///< the read of the entry after the upload goes unanswered
};

// The index of a row also picks the response that importUnconfirmed sends, so each row uploads
// different samples. Both import tests below go through these same three cases.
const UnconfirmedImport unconfirmedImports[] = {
    { "a never-filled slot", false, false },
    { "a filled slot", true, false },
    { "a filled slot whose read-back is lost", true, true },
};

/** A slot's record after an unconfirmed import: the samples the device holds there under
    the entry it reports, shown by the page's curve, or no record at all (only where the
    device could not be read). */
void expectRecordOf (const DeviceSlot& device, const UnconfirmedImport& c, const IRFileRecord& record, PelSpectrumComponent& curve)
{
    // No record is accepted in two cases: the device has no response there either, or the read
    // that would have fetched it was lost. In each other case the program has to hold what the
    // device holds.
    if (! record.getEntry().hasResponse())
    {
        // A record equal to a fresh one is what reading a missing record gives; one that had a
        // slot or a name but no response would not be equal.
        EXPECT_TRUE (record == IRFileRecord {}) << "absent, not empty";
        EXPECT_TRUE (c.readLost || ! device.entry.hasResponse()) << "a read answered fetches the device's response";
        return;
    }
    EXPECT_EQ (record.getEntry().getName(), device.entry.getName());
    EXPECT_EQ (samplesOf (record), device.samples);
    EXPECT_EQ (0, std::memcmp (curve.getIRSamples(), device.samples.data(), device.samples.size() * sizeof (float)))
        << "the curve shows the device's response";
}

/** Makes the next read of entry slot, and its resends, go unanswered. */
void loseNextEntryRead (EditorHarness& h, bool collection, int slot)
{
    // Presets and collection slots are read with different commands, so the choice here decides
    // which read is lost.
    const uint8_t command = collection ? sysex::CMD_COLLECTION_ENTRY : sysex::CMD_IR_ENTRY;
    // The command and the slot are captured by value, because the device keeps the test and uses
    // it after this function has returned. The sub-command limits it to reads, so the upload of
    // the entry itself still gets its answer.
    h.kr.device->stopAnsweringRequest ([command, slot] (const juce::MidiMessage& m) {
        return m.isSysEx() && m.getRawDataSize() > 7 && m.getRawData()[4] == command && m.getRawData()[5] == sysex::SUB_GET
               && m.getRawData()[6] == slot;
    });
}
} // namespace

TEST_P (CabinetPages, CollectionImportTheDeviceDoesNotStoreLeavesSlotAndPresetAsTheDeviceHoldsThem)
{
    start (sim::shortGiveUpTiming (1500));

    // The preset holds a response of its own.
    ChooserAnswers chooser;
    // This import has to succeed, so it is made before the device is told to drop entries.
    auto* user = userPageWithResponse (chooser, "My Cab");
    ASSERT_NE (user, nullptr);
    user->setVisible (false);
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    const auto preset = state().getCurrentPresetIndex();
    {
        auto lock = harness->kr.device->lockState();
        // Confirm acts on the preset the device is on. If it were not the program's current one,
        // the comparisons below would look at the wrong preset.
        ASSERT_EQ (harness->kr.profile().deviceState[0], preset);
    }

    // Slots as the device reports them: two never filled, the others named by their row.
    std::vector<int> neverFilled, filled;
    // Counts down, so the first element of each list is the highest slot of its kind.
    for (int s = model().collectionSlots() - 1; s >= 0; --s)
        (harness->kr.profile().isNeverFilledCollectionSlot (s) ? neverFilled : filled).push_back (s);
    ASSERT_FALSE (neverFilled.empty());
    ASSERT_GE (filled.size(), 2u);

    auto& page = open<CollectionPage>();
    {
        auto lock = harness->kr.device->lockState();
        // From here on the device leaves its entries as they are, whatever is uploaded, while the
        // samples it is sent do replace the old ones.
        harness->kr.profile().storeEntries = false;
    }

    for (int row = 0; row < (int) std::size (unconfirmedImports); ++row)
    {
        const auto& c = unconfirmedImports[row];
        SCOPED_TRACE (c.what);
        // Row 0 takes a slot that was never filled, row 1 the first filled one and row 2 the
        // second, so no row works on a slot that an earlier one has touched.
        const int slot = c.filled ? filled[c.readLost ? 1 : 0] : neverFilled[0];
        const auto entryBefore = state().getCollectionIREntryCopy ((uint8_t) slot);
        ASSERT_EQ (entryBefore.hasResponse(), c.filled);
        const auto presetEntryBefore = state().getPresetIREntryCopy (preset);
        const auto presetRecordBefore = state().readPresetIRFile (preset);
        // Set right before the import, so that the read which is lost is the one that follows the
        // upload. importUnconfirmed turns the answers on again.
        if (c.readLost)
            loseNextEntryRead (*harness, true, slot);

        ASSERT_TRUE (importUnconfirmed (page.getImportButton (slot), chooser, row));

        // The slot holds what the device reports: its old entry, presence word included.
        const auto device = deviceSlot (*harness, true, slot);
        // Makes sure that the device really kept its entry; otherwise the comparisons with
        // entryBefore would prove nothing.
        ASSERT_TRUE (device.entry == entryBefore);
        EXPECT_TRUE (state().getCollectionIREntryCopy ((uint8_t) slot) == entryBefore);
        EXPECT_EQ (page.getNameLabel (slot).getText(), entryBefore.getName());
        EXPECT_EQ (usable (page.getConfirmButton (slot)), c.filled);
        EXPECT_EQ (usable (page.getDeleteButton (slot)), c.filled);

        expectRecordOf (device, c, state().readCollectionIRFile ((uint8_t) slot), page.getSpectrum());

        // Confirm gives the preset what the device gives it, never a response without data.
        if (! c.filled)
        {
            // There is nothing to confirm for an unfilled slot, as its button is not usable. It is
            // enough that the import left the preset alone.
            EXPECT_TRUE (state().getPresetIREntryCopy (preset) == presetEntryBefore);
            EXPECT_TRUE (state().readPresetIRFile (preset) == presetRecordBefore);
            continue;
        }
        click (page.getConfirmButton (slot));
        // The slot's old name arriving in the preset shows that Confirm was acknowledged. The test
        // still waits for the rest, as samples may have to be fetched.
        ASSERT_TRUE (waits::until ([&] { return state().getPresetIRName (preset) == entryBefore.getName(); }));
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
        // Read after the apply, so it is the device's present content that the program's copy is
        // held against, and not the content of the slot.
        const auto devicePreset = deviceSlot (*harness, false, preset);
        EXPECT_TRUE (state().getPresetIREntryCopy (preset) == devicePreset.entry);
        const auto presetRecord = state().readPresetIRFile (preset);
        ASSERT_TRUE (presetRecord.getEntry().hasResponse());
        EXPECT_EQ (presetRecord.getSlot(), preset);
        EXPECT_EQ (presetRecord.getEntry().getName(), entryBefore.getName());
        EXPECT_EQ (samplesOf (presetRecord), devicePreset.samples);
    }
}

TEST_P (CabinetPages, UserImportTheDeviceDoesNotStoreLeavesThePresetAsTheDeviceHoldsIt)
{
    start (sim::shortGiveUpTiming (1500));

    const auto preset = state().getCurrentPresetIndex();
    {
        auto lock = harness->kr.device->lockState();
        harness->kr.profile().storeEntries = false;
    }

    ChooserAnswers chooser;
    for (int row = 0; row < (int) std::size (unconfirmedImports); ++row)
    {
        const auto& c = unconfirmedImports[row];
        SCOPED_TRACE (c.what);
        // The device reports the current preset without a response, or with one of its own.
        {
            auto lock = harness->kr.device->lockState();
            auto& entry = harness->kr.profile().irEntries[(size_t) preset];
            // The entry is built afresh for each row: all zeros for no response, or a first byte
            // of 1 and the name from byte 4 for a filled preset.
            entry.fill (0);
            if (c.filled)
            {
                entry[0] = 1;
                std::memcpy (entry.data() + 4, "Old Cab", 7);
            }
        }
        // The program has to learn of the entry just written before the import, since it is to be
        // left with exactly that entry afterwards.
        harness->protocol().getIRCrcAndName (preset);
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
        auto& page = open<UserIRPage>();
        const auto entryBefore = state().getPresetIREntryCopy ((uint8_t) preset);
        ASSERT_EQ (entryBefore.hasResponse(), c.filled);
        if (c.readLost)
            loseNextEntryRead (*harness, false, preset);

        ASSERT_TRUE (importUnconfirmed (page.getButton (UserIRPage::importIndex), chooser, row));

        const auto device = deviceSlot (*harness, false, preset);
        ASSERT_TRUE (device.entry == entryBefore);
        EXPECT_TRUE (state().getPresetIREntryCopy ((uint8_t) preset) == entryBefore);
        EXPECT_EQ (state().hasPresetIR ((uint8_t) preset), c.filled);
        // Export, Delete and Paste need a response and follow the entry the device reports, not
        // the import that was tried.
        for (auto index : { UserIRPage::exportIndex, UserIRPage::deleteIndex, UserIRPage::pasteIndex })
            EXPECT_EQ (page.getButton (index).isEnabled(), c.filled);
        // The name of the file that failed must not remain in the title, even if it was shown
        // while the upload ran.
        EXPECT_FALSE (page.getTitle().getText().contains ("Lost"));
        if (c.filled)
        {
            EXPECT_TRUE (page.getTitle().getText().contains (entryBefore.getName()));
        }

        expectRecordOf (device, c, state().readPresetIRFile ((uint8_t) preset), page.getSpectrum());

        // Closed by a release outside its box, to be opened again for the next import.
        page.mouseUp (mouseAt (page, { 5, 5 }, false));
        ASSERT_FALSE (page.isVisible());
    }
}

TEST_P (CabinetPages, ImportOrDeleteWithoutADeviceKeepsSlotAndPresetAsTheyWereAndSaysSo)
{
    ChooserAnswers chooser;
    auto* user = userPageWithResponse (chooser, "My Cab");
    ASSERT_NE (user, nullptr);
    user->setVisible (false);
    const auto preset = state().getCurrentPresetIndex();
    int slot = -1;
    // Looks for the highest slot with a complete record. An empty one could not show whether a
    // refused import or delete had changed it.
    for (int s = model().collectionSlots() - 1; s >= 0 && slot < 0; --s)
        if (state().readCollectionIRFile ((uint8_t) s).getEntry().hasResponse())
            slot = s;
    ASSERT_GE (slot, 0);
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));

    harness->kr.device->unplug();
    // The loss of the device is noticed only after a moment. Without the wait the first import
    // could still go out as to a connected device and fail in another way.
    ASSERT_TRUE (waits::until ([] { return ! PelMidi::getInstanceWithoutCreating()->engine->isConnected(); }));

    // Each page's import, and what it must leave as it was: an entry and its record.
    struct Import
    {
        const char* page;
        std::function<juce::Button&()> open;
        std::function<IREntry()> entry;
        std::function<IRFileRecord()> record;
    };
    // The pages are opened by these functions, not while the list is built, so each row opens its
    // page only when its turn comes.
    const Import imports[] = {
        { "collection", [&]() -> juce::Button& { return open<CollectionPage>().getImportButton (slot); },
          [&] { return state().getCollectionIREntryCopy ((uint8_t) slot); }, [&] { return state().readCollectionIRFile ((uint8_t) slot); } },
        { "user", [&]() -> juce::Button& { return open<UserIRPage>().getButton (UserIRPage::importIndex); },
          [&] { return state().getPresetIREntryCopy (preset); }, [&] { return state().readPresetIRFile (preset); } },
    };
    for (const auto& i : imports)
    {
        SCOPED_TRACE (i.page);
        const auto entryBefore = i.entry();
        const auto recordBefore = i.record();
        // Without a response to begin with, an unchanged record would not show that anything had
        // been kept.
        ASSERT_TRUE (recordBefore.getEntry().hasResponse());

        chooser.next = roomWav ("Offline.wav");
        click (i.open());
        ASSERT_TRUE (waits::until ([] { return ! openAlertWindows().empty(); }));
        // What follows the warning may still be waiting as a message; it is run first, so that a
        // late change or a second warning is seen.
        ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
        EXPECT_EQ (dismissAlerts(), 1);
        EXPECT_TRUE (i.entry() == entryBefore);
        EXPECT_TRUE (i.record() == recordBefore);
    }

    // Delete is refused the same way, and says so.
    const Import deletes[] = {
        { "collection delete", [&]() -> juce::Button& { return open<CollectionPage>().getDeleteButton (slot); },
          [&] { return state().getCollectionIREntryCopy ((uint8_t) slot); }, [&] { return state().readCollectionIRFile ((uint8_t) slot); } },
        { "user delete", [&]() -> juce::Button& { return open<UserIRPage>().getButton (UserIRPage::deleteIndex); },
          [&] { return state().getPresetIREntryCopy (preset); }, [&] { return state().readPresetIRFile (preset); } },
    };
    for (const auto& d : deletes)
    {
        SCOPED_TRACE (d.page);
        const auto entryBefore = d.entry();
        const auto recordBefore = d.record();
        // A warning left over from the imports would be taken for that of the delete.
        ASSERT_TRUE (openAlertWindows().empty());

        click (d.open());
        ASSERT_TRUE (waits::until ([] { return ! openAlertWindows().empty(); }));
        ASSERT_TRUE (cabinettest::handOversAndRefreshRan());
        const auto alerts = openAlertWindows();
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts[0]->getDescription(), "IR Error. The device did not confirm the impulse response.");
        EXPECT_EQ (dismissAlerts(), 1);
        EXPECT_TRUE (d.entry() == entryBefore);
        EXPECT_TRUE (d.record() == recordBefore);
    }
}

namespace
{
/** A preset's record that holds what the device holds there: its entry's response, under
    that name, with the device's samples. */
void expectDevicesResponse (const DeviceSlot& device, const IRFileRecord& record, int slot)
{
    // Stricter than expectRecordOf, as a missing record is not accepted: both the device and the
    // program have to have a response. It suits the cases where the read of the device was
    // answered.
    ASSERT_TRUE (device.entry.hasResponse());
    ASSERT_TRUE (record.getEntry().hasResponse()) << "a record without a response";
    EXPECT_EQ (record.getSlot(), slot);
    EXPECT_EQ (record.getEntry().getName(), device.entry.getName());
    EXPECT_EQ (samplesOf (record), device.samples);
}
} // namespace

TEST_P (CabinetPages, PasteAfterALostReadBackGivesTheTargetTheDevicesResponse)
{
    start (sim::shortGiveUpTiming (1500));
    ChooserAnswers chooser;
    auto* opened = userPageWithResponse (chooser, "My Cab");
    ASSERT_NE (opened, nullptr);
    auto& page = *opened;
    const auto preset = state().getCurrentPresetIndex();

    // An import whose read-back (and its resend) goes unanswered: the preset keeps its entry
    // and loses its record, while the device holds the new response.
    loseNextEntryRead (*harness, false, preset);
    // The failed import is the starting point here, not what is being tested. The three checks
    // after it make sure of the unusual state the paste needs.
    ASSERT_TRUE (importUnconfirmed (page.getButton (UserIRPage::importIndex), chooser, 0));
    ASSERT_TRUE (state().hasPresetIR (preset));
    // The two questions differ: the first asks whether the entry names a response, the second
    // whether its record is there. Paste is offered on the entry alone.
    ASSERT_FALSE (state().holdsPresetIR (preset));
    page.setVisible (true);
    ASSERT_TRUE (page.getButton (UserIRPage::pasteIndex).isEnabled());

    click (page.getButton (UserIRPage::pasteIndex));
    auto* panel = dynamic_cast<PasteToPanel*> (page.getPastePanel());
    ASSERT_NE (panel, nullptr);

    // The target a user picks that held a complete record of its own.
    int target = -1;
    // Takes the highest preset other than the current one that has a complete record. Its old
    // samples would show up in the comparison below if the paste changed only the name.
    for (int t = panel->rowCount() - 1; t >= 0 && target < 0; --t)
        if (t != preset && state().holdsPresetIR ((uint8_t) t))
            target = t;
    ASSERT_GE (target, 0);
    const auto at = panel->getRow (target).getBounds().getCentre();
    clickAt (*panel, at, at);
    ASSERT_TRUE (waits::until ([&] { return page.getPastePanel() == nullptr; })) << "closed on its own answer";
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));

    // The comparison is with what the device holds at the target, because the program had no
    // record of the source from which it could have made a copy.
    const auto device = deviceSlot (*harness, false, target);
    EXPECT_TRUE (device.entry == deviceSlot (*harness, false, preset).entry) << "the device pasted";
    EXPECT_TRUE (state().getPresetIREntryCopy ((uint8_t) target) == device.entry);
    expectDevicesResponse (device, state().readPresetIRFile ((uint8_t) target), target);
    EXPECT_EQ (dismissAlerts(), 0);
}

TEST_P (CabinetPages, SecondUserImportIntoAnotherPresetLeavesTheFirstToItsOwnAnswer)
{
    // Whether the device takes the entries sent, so that each preset ends confirmed or
    // restored as the device reports it.
    for (const bool takesEntries : { true, false })
    {
        SCOPED_TRACE (takesEntries ? "the device takes both" : "the device takes neither");
        // Each pass gets a fresh harness, so what the first pass left in the device and the
        // program does not reach the second.
        start (sim::shortGiveUpTiming (1500));
        {
            auto lock = harness->kr.device->lockState();
            harness->kr.profile().storeEntries = takesEntries;
        }
        auto& page = open<UserIRPage>();
        ChooserAnswers chooser;
        const auto first = state().getCurrentPresetIndex();
        // Any preset other than the first will do: 4, or 5 when the first is 4.
        const auto second = (uint8_t) (first == 4 ? 5 : 4);
        // Taken before either import, as this is the state both presets have to return to when the
        // device takes no entries.
        const IREntry before[] = { state().getPresetIREntryCopy (first), state().getPresetIREntryCopy (second) };

        // The second import starts while the first still waits for its answer.
        harness->kr.device->setReplyLatencyMs (5);
        chooser.next = writeWav (temp.folder.getChildFile ("First.wav"), roomResponse (1500), 48000.0, 24, 1);
        click (page.getButton (UserIRPage::importIndex));
        state().selectPreset (second);
        // Selecting the preset changes the state; the notification tells the page, so that its
        // Import button works for the second preset.
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
        chooser.next = writeWav (temp.folder.getChildFile ("Second.wav"), roomResponse (2500), 48000.0, 24, 1);
        click (page.getButton (UserIRPage::importIndex));
        // The traffic is let out with the delay still on, so that the two imports stay overlapped,
        // and the delay is removed only afterwards.
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
        harness->kr.device->setReplyLatencyMs (0);
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));

        const uint8_t presets[] = { first, second };
        const char* const names[] = { "First", "Second" };
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE (names[i]);
            const auto device = deviceSlot (*harness, false, presets[i]);
            EXPECT_TRUE (state().getPresetIREntryCopy (presets[i]) == device.entry);
            // Both ways are checked: the device has the file's name if it takes entries, and must
            // not have it if it does not.
            EXPECT_EQ (device.entry.getName() == names[i], takesEntries);
            if (! takesEntries)
            {
                EXPECT_TRUE (device.entry == before[i]);
            }
            const auto record = state().readPresetIRFile (presets[i]);
            // A restored preset may have had no response before. Its record then has to be missing
            // altogether, not stored with an empty entry.
            if (device.entry.hasResponse())
                expectDevicesResponse (device, record, presets[i]);
            else
                EXPECT_TRUE (record == IRFileRecord {});
        }
        // Only the preset shown is told about: the success banner, or one warning.
        EXPECT_EQ (dismissAlerts(), takesEntries ? 0 : 1);
        harness->kr.device->answerEverything();
    }
}

TEST_P (CabinetPages, UserCurveAfterARefusedImportIntoAnotherPresetIsTheShownPresetsOwn)
{
    start (sim::shortGiveUpTiming (1500));
    auto& page = open<UserIRPage>();
    ChooserAnswers chooser;
    const auto first = state().getCurrentPresetIndex();
    {
        // The device reports the first preset holding nothing: it refused that import.
        auto lock = harness->kr.device->lockState();
        harness->kr.profile().replyFault = [first] (std::vector<uint8_t>& bytes) {
            // Empties only the report on the first preset, known by byte 6, so the second import
            // is confirmed as usual. The bytes up to 6 and the closing byte stay, which keeps the
            // message well formed.
            if (bytes.size() > 8 && bytes[4] == sysex::CMD_IR_ENTRY && bytes[5] == sysex::SUB_DATA && bytes[6] == first)
                std::fill (bytes.begin() + 7, bytes.end() - 1, (uint8_t) 0);
        };
        harness->kr.profile().replyFaultCount = 1000;
    }

    // Import into the first preset; the user turns to a second one, also on its own response,
    // and imports into it while the first still waits for its answer.
    harness->kr.device->setReplyLatencyMs (5);
    chooser.next = writeWav (temp.folder.getChildFile ("First.wav"), roomResponse (1500), 48000.0, 24, 1);
    click (page.getButton (UserIRPage::importIndex));
    // The next preset whose cabinet picture opens the page (the selection closes it).
    uint8_t second = first;
    // Tries the presets in turn until one shows this same page after a click on the cabinet
    // picture. As long as second equals first none has been found, which ends the loop at the
    // first hit and is checked after it.
    for (int n = 0; n < model().device().presetCount && second == first; ++n)
    {
        // Passes over the first preset and those that cannot be selected.
        if (n == first || ! state().selectPreset ((uint8_t) n))
            continue;
        if (openCabinetPageThroughEditor (*harness, *editor, model().device().ownIRType) == &page && page.isVisible())
            second = (uint8_t) n;
    }
    ASSERT_NE (second, first);
    chooser.next = writeWav (temp.folder.getChildFile ("Second.wav"), roomResponse (2500), 48000.0, 24, 1);
    click (page.getButton (UserIRPage::importIndex));
    // Only the second import can be waited for by name, as the first is going to be turned down.
    ASSERT_TRUE (waits::until ([&] { return state().readPresetIRFile (second).getEntry().getName() == "Second"; }));
    harness->kr.device->setReplyLatencyMs (0);
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));

    EXPECT_FALSE (state().getPresetIREntryCopy (first).hasResponse()) << "the first as the device reports it";
    // The late answer for the first preset must not switch the program back to it.
    ASSERT_EQ (state().getCurrentPresetIndex(), second);
    EXPECT_TRUE (page.isVisible());
    EXPECT_TRUE (page.getTitle().getText().contains ("Second"));
    // The curve on the page is compared with the second preset's record. The samples of the first
    // import, or of what the device holds for the first preset, would differ.
    const auto shown = samplesOf (state().readPresetIRFile (second));
    EXPECT_EQ (0, std::memcmp (page.getSpectrum().getIRSamples(), shown.data(), shown.size() * sizeof (float)))
        << "the second preset's page draws its new response";
    EXPECT_EQ (dismissAlerts(), 0) << "the first preset, no longer shown, is not told about";

    auto lock = harness->kr.device->lockState();
    harness->kr.profile().replyFaultCount = 0;
}

TEST_P (CabinetPages, CollectionConfirmShowsTheSlotTheDeviceTookAndKeepsItForThePreset)
{
    auto& page = open<CollectionPage>();
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    const int used = page.getSelectedSlot();
    const auto controller = harness->controllerAt (66);

    // Slots whose samples the program holds: confirming one sends nothing but the apply.
    std::vector<int> held;
    // The slot already in use is left out, since confirming it would not show whether the
    // selection moves.
    for (int s = model().collectionSlots() - 1; s >= 0; --s)
        if (s != used && state().holdsCollectionIR ((uint8_t) s))
            held.push_back (s);
    // One slot for each of the two cases below.
    ASSERT_GE (held.size(), 2u);

    struct Case
    {
        const char* what;
        bool closedBeforeTheAnswer;
    };
    const Case cases[] = { { "answered while the page shows", false }, { "answered after the page was closed", true } };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.what);
        const int slot = held[i];
        // The slot shown as selected before the click; it has to go back to the ordinary colour
        // afterwards. It is -1 when none was selected.
        const int before = page.getSelectedSlot();
        const auto preset = state().getCurrentPresetIndex();
        const auto from = receivedCount();
        // 50 ms leave time to close the page before the answer arrives. The other case needs no
        // delay.
        harness->kr.device->setReplyLatencyMs (c.closedBeforeTheAnswer ? 50 : 0);

        click (page.getConfirmButton (slot));
        if (c.closedBeforeTheAnswer)
        {
            // The point lies outside the page's box, and a release there hides the page while the
            // answer is still on its way.
            page.mouseUp (mouseAt (page, { 5, 5 }, false));
            ASSERT_FALSE (page.isVisible());
        }
        ASSERT_TRUE (waits::until ([&] { return state().getPresetIRName (preset) == state().getCollectionIRName ((uint8_t) slot); }));
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
        harness->kr.device->setReplyLatencyMs (0);

        // The apply alone reached the device: the slot is not selected a second time.
        auto received = harness->received();
        received.erase (received.begin(), received.begin() + (long) from);
        // All messages are counted, not only applies, so neither a selection by controller nor a
        // read of samples may have gone out.
        ASSERT_EQ (received.size(), 1u);
        EXPECT_EQ (sysexWith (received, { sysex::CMD_APPLY_COLLECTION }, sysex::SUB_SET).size(), 1u);
        EXPECT_EQ (received[0].getRawData()[6], slot);
        // The program notes the slot in its own copy of the preset without sending it, since the
        // device took the slot with the apply.
        EXPECT_EQ (state().getCurrentPresetValueByMidiCC (controller, true), slot) << "the preset's slot";

        // Shown at once, and again when the page is opened anew; opening sends nothing.
        for (const bool reopened : { false, true })
        {
            SCOPED_TRACE (reopened ? "reopened" : "as answered");
            if (reopened)
            {
                page.setVisible (false);
                // The same page object has to come back, as page is used again below.
                ASSERT_EQ (&open<CollectionPage>(), &page);
                ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
            }
            else if (c.closedBeforeTheAnswer)
                continue;
            EXPECT_EQ (page.getSelectedSlot(), slot);
            EXPECT_EQ (page.getNameLabel (slot).findColour (juce::Label::textColourId), juce::Colour (CollectionPage::selectedColour));
            // With no slot selected before, there is no label whose colour could be checked, and
            // -1 must not be used as an index.
            if (before >= 0)
            {
                EXPECT_EQ (page.getNameLabel (before).findColour (juce::Label::textColourId), juce::Colour (CollectionPage::slotColour));
            }
            const auto samples = samplesOf (state().readCollectionIRFile ((uint8_t) slot));
            EXPECT_EQ (0, std::memcmp (page.getSpectrum().getIRSamples(), samples.data(), samples.size() * sizeof (float)))
                << "the slot's curve";
        }
        // Still only the apply, after the page has also been closed and opened again.
        EXPECT_EQ (receivedCount(), from + 1);
    }
    EXPECT_EQ (dismissAlerts(), 0);
}
