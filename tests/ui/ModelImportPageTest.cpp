/*
 * Drives the model import page inside the real top window against a simulated device, and checks
 * both what the user sees and what the device received. A fixture connects the window, opens the
 * page and holds the file chooser's answer, so a test picks a file, waits for the page state to
 * settle and then reads the device's record under its lock. Clicks, renders and device replies
 * finish through the message loop, so each outcome that depends on them is waited for before it is
 * compared. The parameterised tests repeat the same steps for the device models in one table,
 * while the plain ones cover selection, deletion, unavailable rows and translations. The last
 * group checks the page's rules as plain functions, with no window or device.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "BinaryData.h"
#include "core/ModelFileTestSupport.h"
#include "demo/KrFamilyProfile.h"
#include "models/PFileUtility.h"
#include "panels/image/ModelImportPage.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "protocol/SysexCodec.h"
#include "protocol/UserDataBase.h"
#include "support/ui/ShellFakes.h"
#include "support/ui/ShellHarness.h"

using Widget = StandaloneFilterWindow::Widget;
using modelimport::PageState;

namespace
{
// Pairs the simulated device with the profile the page uses for it. Both function pointers must
// describe the same model, since tests reach the page's protocol through pageProfile and the
// device through makeProfile.
struct ImportCase
{
    const char* name;
    std::shared_ptr<sim::KrFamilyProfile> (*makeProfile)();
    const char* panelName;
    const ModelImportProfile& (*pageProfile)();
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ImportCase. Without it a failing case would be printed as raw bytes.
void PrintTo (const ImportCase& c, std::ostream* os) { *os << c.name; }

// The plain tests pick entries by index (0 is KR58, 2 is KR580MK2, 3 is KR916), so a new model
// belongs at the end. The name also becomes the suffix of the test name and so must be unique and
// made of letters and digits.
const ImportCase importCases[] = {
    { "KR58", sim::makeKr58Profile, "PelImagePanelKR58", modelimport::kr58Profile },
    { "KR58MK2", sim::makeKr58Mk2Profile, "PelImagePanelKR58MK2", modelimport::kr58Mk2Profile },
    { "KR580MK2", sim::makeKr580Mk2Profile, "PelImagePanelKR580MK2", modelimport::kr580Mk2Profile },
    { "KR916", sim::makeKr916Profile, "PelImagePanelKR916", modelimport::kr916Profile },
};

/** Holds the file chooser's answer until the test gives it, so a test sees the page right
    after the choice, before the message loop turns. */
class HeldChooser
{
public:
    HeldChooser()
    {
        // The handler captures this, so the object must stay where it was built for as long as the
        // handler is installed. Each request is kept in the list, but only the newest answer is
        // held.
        FileChoosers::setHandler ([this] (const FileChoosers::Request& r, FileChoosers::Answer a) {
            requests.push_back (r);
            answer = std::move (a);
        });
    }
    ~HeldChooser() { FileChoosers::setHandler (nullptr); }

    /** Answers the open request with a file (File() cancels). */
    void choose (const juce::File& file)
    {
        // A failed ASSERT leaves only this function, not the calling test, which then goes on
        // without a file having been chosen.
        ASSERT_TRUE (answer != nullptr);
        // The answer is moved out and the member cleared before the call. Calling it may open
        // another chooser, whose answer would be lost if the member were cleared afterwards. The
        // explicit null is needed because a moved-from callable need not compare equal to null.
        auto a = std::move (answer);
        answer = nullptr;
        a (file);
    }

    std::vector<FileChoosers::Request> requests;
    // Null while no request is open, which is how clickImport tells that the page has asked for a
    // file.
    FileChoosers::Answer answer;
};

/** The neural slots a simulated device holds. */
using SlotSetUp = void (*) (sim::KrFamilyProfile&);

/** Four slots, two of them named. */
void fourSlotsTwoNamed (sim::KrFamilyProfile& p)
{
    p.neuralSlotCount = 4;
    // Fewer names than slots: slots 2 and 3 exist on the device but have no name.
    p.neuralNames = { "Tweed", "Plexi" };
}

/** The top window connected to a simulated model with four neural slots (two named), or as
    slots sets them up, and its model import page open. */
class ImportPageFixture
{
public:
    // Passing nullptr for slots keeps the slots that the profile and fillTestData provide. A
    // constructor cannot use ASSERT, so the outcome is left in connected and page, and a test must
    // check both before it touches the page.
    explicit ImportPageFixture (const ImportCase& c, SlotSetUp slots = fourSlotsTwoNamed)
    {
        profile = c.makeProfile();
        profile->fillTestData (11);
        // Runs after fillTestData so that its slots win, and before addDevice so that the device
        // already has them when the window connects and reads them.
        if (slots != nullptr)
            slots (*profile);
        device = shell.ports().addDevice (profile);
        auto& w = shell.open();
        // The second wait runs only if the connection was seen. It lets the traffic that follows
        // the connection finish, so the page opens on data that has already been read.
        connected = shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); })
                    && waits::sentAndAnswered (shell.engine(), shell.ports());
        // triggerClick only posts the click, so the panel exists some time after this line and has
        // to be waited for.
        static_cast<juce::Button*> (w.getWidget (Widget::modelImportButton))->triggerClick();
        EXPECT_TRUE (waits::until ([&] { return w.getOpenPanel() != nullptr; })) << "the model import page did not open";
        // Stays null if no panel opened or if the open one is of another type.
        page = dynamic_cast<ModelImportPage*> (w.getOpenPanel());
    }

    ~ImportPageFixture()
    {
        // A render's result is handed to the message thread as a posted message.
        waits::check (PFileUtility::waitForRender (waits::deadlineMs) && waits::postedMessagesRan(), "the render ended and its result was handed over");
    }

    /** Clicks Import and answers the chooser with file. */
    void clickImport (const juce::File& file)
    {
        // The wait comes before the answer is given, and the message loop does not turn after it.
        // When this returns, the page is therefore exactly as the choice left it, and a test can
        // check the rendering state without a race.
        page->getImportButton().triggerClick();
        EXPECT_TRUE (waits::until ([&] { return chooser.answer != nullptr; })) << "the file chooser was not asked";
        chooser.choose (file);
    }

    // A running count of neural slot commands the device has received. Comparing it before and
    // after an action shows whether anything was sent, provided the outgoing traffic has been
    // drained first.
    int neuralRequests()
    {
        auto lock = device->lockState();
        return profile->requestCounts[sysex::CMD_NEURAL_SLOT];
    }

    // A running total over all slots. Read it before an import and hand it to waitForModel, so
    // that an earlier upload is not taken for the new one.
    int uploadsFinished()
    {
        auto lock = device->lockState();
        return profile->neuralUploadsFinished;
    }

    /** Waits until the device holds a whole model for the slot. */
    bool waitForModel (int slot, int uploadsBefore)
    {
        // Each poll takes and releases the device's lock inside uploadsFinished, and the last
        // lambda takes it again only after both waits have passed. The lock is thus never held
        // across a wait.
        return waits::until ([&] { return uploadsFinished() > uploadsBefore; })
               && waits::sentAndAnswered (shell.engine(), shell.ports()) && [&] {
                      auto lock = device->lockState();
                      // count looks without inserting, so a slot that was never written is
                      // reported as missing rather than created empty.
                      return profile->neuralModels.count (slot) == 1 && profile->neuralInfo.count (slot) == 1;
                  }();
    }

    // The model is two float arrays laid end to end: half 0 starts at byte 0, half 1 at byte
    // kToneImageLength * 4. Nothing checks the stored size here, so call it only after
    // waitForModel has succeeded for the slot, and only with a half of 0 or 1.
    std::vector<float> sentArray (int slot, int half)
    {
        auto lock = device->lockState();
        const auto& bytes = profile->neuralModels[slot];
        std::vector<float> values (kToneImageLength);
        std::memcpy (values.data(), bytes.data() + half * kToneImageLength * 4, kToneImageLength * 4);
        return values;
    }

    std::vector<uint8_t> sentInfo (int slot)
    {
        auto lock = device->lockState();
        // Returns a copy made under the lock, so the caller can examine it while the device goes
        // on working.
        return profile->neuralInfo[slot];
    }

    int sentKind (int slot)
    {
        auto lock = device->lockState();
        return profile->neuralModelKinds[slot];
    }

    // Declared before the shell, so it is built first and destroyed last: the chooser handler is
    // in place for the whole life of the window.
    HeldChooser chooser;
    ShellHarness shell;
    // Shared with the simulated device once addDevice has run. From then on, read or change it
    // only while holding device->lockState().
    std::shared_ptr<sim::KrFamilyProfile> profile;
    std::shared_ptr<sim::SimDevice> device;
    // Not owned here. A test that closes the page must take the next one from getOpenPanel instead
    // of using this pointer again.
    ModelImportPage* page = nullptr;
    bool connected = false;
    modeltest::TempFolder folder;
};

/** One of the example models shipped with the tests. */
juce::File exampleModel (const char* name) { return juce::File (MAROVISTA_TESTDATA_DIR).getChildFile ("nam").getChildFile (name); }

juce::File fileIn (const modeltest::TempFolder& folder, const std::string& name) { return juce::File (folder.file (name)); }

// Press and release are separate points so that a test can press on one row and let go on another.
void click (juce::Component& c, juce::Point<int> down, juce::Point<int> up) { clickAt (c, down, up); }

juce::String nameOfInfo (const std::vector<uint8_t>& info)
{
    // The name fills at most the first 32 bytes of the block. strnlen stops there, so a name that
    // uses all 32 with no terminator does not run on into the kind byte at offset 32.
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (info.data()), (int) strnlen (reinterpret_cast<const char*> (info.data()), 32));
}

// Holds nothing itself. Each test builds its own ImportPageFixture, because the slot set-up
// differs between tests and one test needs two devices in turn.
class ModelImportPageTest : public ::testing::TestWithParam<ImportCase>
{
};
} // namespace

TEST_P (ModelImportPageTest, NamModelIsRenderedWithTheBusyPictureAndSentAsAToneImage)
{
    ImportPageFixture f (GetParam());
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);
    EXPECT_EQ (f.page->getName(), GetParam().panelName);

    // Slot 2 chosen by a click on its label.
    const auto slot2 = f.page->getSlotLabel (2).getBounds().getCentre();
    // Pressed and released at the same point, which counts as a selection. The import below then
    // has to land in slot 2 rather than in slot 0, the row selected at the start.
    click (*f.page, slot2, slot2);
    EXPECT_EQ (f.page->getSlotLabel (2).findColour (juce::Label::textColourId), juce::Colour (ModelImportPage::selectedSlotColour));

    const int before = f.uploadsFinished();
    f.clickImport (exampleModel ("wavenet.nam"));
    ASSERT_EQ (f.chooser.requests.size(), 1u);
    EXPECT_EQ (f.chooser.requests[0].title, "Import Image");
    EXPECT_EQ (f.chooser.requests[0].patterns, "*.image;*.nam;*.namb");

    // Right after the choice the model renders: busy picture up, buttons off.
    EXPECT_EQ (f.page->getState(), PageState::rendering);
    // The message loop has not turned since the choice, so even a render that has already finished
    // cannot have been reported to the page yet.
    EXPECT_TRUE (f.page->isBusyShown());
    EXPECT_FALSE (f.page->getImportButton().isEnabled());
    EXPECT_FALSE (f.page->getDeleteButton().isEnabled());

    ASSERT_TRUE (waits::until ([&] { return f.page->getState() == PageState::idle; }));
    EXPECT_FALSE (f.page->isBusyShown());
    EXPECT_TRUE (f.page->getImportButton().isEnabled());
    EXPECT_EQ (f.page->getStatusLabel().getText(), "");

    // The page is idle as soon as it has handed the model over for sending, which can be before
    // the device has the whole upload. The device is therefore waited for separately.
    ASSERT_TRUE (f.waitForModel (2, before));
    EXPECT_EQ (f.sentKind (2), ModelKindRenderedNam);
    const auto info = f.sentInfo (2);
    ASSERT_EQ (info.size(), 128u);
    EXPECT_EQ (nameOfInfo (info), "wavenet");
    EXPECT_EQ (info[32], ModelKindRenderedNam);
    EXPECT_EQ (info[33], 1);
    // The last 16 of the 128 bytes carry no data and must go out as zeros.
    for (size_t i = 112; i < 128; ++i)
        EXPECT_EQ (info[i], 0) << i;
    for (int half = 0; half < 2; ++half)
        for (float v : f.sentArray (2, half))
            ASSERT_TRUE (std::isfinite (v));

    // The slot list is read again once the device took the model.
    EXPECT_TRUE (waits::until ([&] { return f.page->getSlotLabel (2).getText() == "wavenet"; }));
}

// Neither file needs a render, so the page is already idle when clickImport returns. Both imports
// go to slot 0, so the second also shows that a new model replaces the kind, name and arrays of
// the one before.
TEST_P (ModelImportPageTest, LiteNambAndToneImageAreSentAtOnceWithTheirKinds)
{
    ImportPageFixture f (GetParam());
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);

    // A lite-family ".namb" of 267 weights (the extension in capitals): kind 3, weights then zeros.
    const auto namb = fileIn (f.folder, "Lite.NAMB");
    modeltest::writeBytes (namb.getFullPathName().toStdString(), modeltest::nambBytes (267));
    int before = f.uploadsFinished();
    f.clickImport (namb);
    EXPECT_EQ (f.page->getState(), PageState::idle);
    ASSERT_TRUE (f.waitForModel (0, before));
    EXPECT_EQ (f.sentKind (0), ModelKindLiteWeights);
    EXPECT_EQ (nameOfInfo (f.sentInfo (0)), "Lite");
    EXPECT_EQ (f.sentInfo (0)[32], ModelKindLiteWeights);
    const auto first = f.sentArray (0, 0);
    const auto second = f.sentArray (0, 1);
    // The expected weights follow i * 0.5 - 3: index 0 gives -3, index 6 gives 0 and index 266
    // gives 130. All of them are exact in a float, so comparing with == is sound.
    for (int i = 0; i < 267; ++i)
        ASSERT_EQ (first[(size_t) i], (float) i * 0.5f - 3.0f) << i;
    for (int i = 267; i < kToneImageLength; ++i)
        ASSERT_EQ (first[(size_t) i], 0.0f) << i;
    for (float v : second)
        ASSERT_EQ (v, 0.0f);

    // A ".image" file: kind 1, the decoded arrays and the gain as the slot value.
    std::vector<float> a (kToneImageLength), b (kToneImageLength);
    // The two arrays follow different curves, so sending them in swapped order would be noticed.
    for (int i = 0; i < kToneImageLength; ++i)
    {
        a[(size_t) i] = std::sin ((float) i * 0.01f);
        b[(size_t) i] = 0.25f - (float) i * 0.0001f;
    }
    const auto bytes = modeltest::toneImageBytes (a, b, 0.75f);
    modelfiles::ToneImageData expected {};
    // The expected arrays come from decoding the same bytes, not from a and b. The test therefore
    // shows that the page sends what the decoder yields, and does not judge the decoder itself.
    ASSERT_TRUE (modelfiles::decodeToneImageFile (bytes.data(), bytes.size(), expected));
    const auto image = fileIn (f.folder, "Crunch.image");
    modeltest::writeBytes (image.getFullPathName().toStdString(), bytes);

    // Read again because the first import has already raised the count. With the old value
    // waitForModel could return at once and the checks would see the Lite model.
    before = f.uploadsFinished();
    f.clickImport (image);
    EXPECT_EQ (f.page->getState(), PageState::idle);
    ASSERT_TRUE (f.waitForModel (0, before));
    EXPECT_EQ (f.sentKind (0), ModelKindToneImage);
    const auto info = f.sentInfo (0);
    EXPECT_EQ (nameOfInfo (info), "Crunch");
    float slotValue = 0.0f;
    // Copied bytewise because the float sits at offset 52 of a byte vector. 0.75 is exact in a
    // float, so it must come back unchanged.
    std::memcpy (&slotValue, info.data() + 52, sizeof (slotValue));
    EXPECT_EQ (slotValue, 0.75f);
    EXPECT_EQ (f.sentArray (0, 0), std::vector<float> (expected.first, expected.first + kToneImageLength));
    EXPECT_EQ (f.sentArray (0, 1), std::vector<float> (expected.second, expected.second + kToneImageLength));
}

// The failures arise at different stages: by extension, while decoding, in the lite-family check
// and in the renderer. The same checks run after each, so no stage may leave the busy picture up
// or the buttons off.
TEST_P (ModelImportPageTest, EveryFailedImportReturnsToIdleSaysWhyAndSendsNothing)
{
    ImportPageFixture f (GetParam());
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);

    const auto write = [&] (const std::string& name, const std::vector<uint8_t>& bytes) {
        const auto file = fileIn (f.folder, name);
        modeltest::writeBytes (file.getFullPathName().toStdString(), bytes);
        return file;
    };
    const auto text = [&] (const std::string& name, const std::string& content) {
        const auto file = fileIn (f.folder, name);
        modeltest::writeText (file.getFullPathName().toStdString(), content);
        return file;
    };

    std::vector<float> nan (kToneImageLength, 0.1f);
    // One bad value among good ones has to be enough to refuse the whole file.
    nan[17] = std::numeric_limits<float>::quiet_NaN();

    struct Failure
    {
        juce::File file;
        // The start of the text expected on the page. An empty string means that any non-empty
        // text will do, for messages worded by other code.
        juce::String message;
    };
    // The infinite case has two finite arrays and only its gain is infinite, so the gain must be
    // checked as well as the arrays. 268 weights is one more than the 267 accepted in the test
    // above, so a near match is not enough.
    const std::vector<Failure> failures {
        { text ("notes.txt", "hello"), modelimport::failure::unknownFile },
        { write ("short.image", std::vector<uint8_t> (9187, 0)), modelimport::failure::toneImageUnreadable },
        { write ("nan.image", modeltest::toneImageBytes (nan, std::vector<float> (kToneImageLength, 0.0f), 1.0f)),
          modelimport::failure::notFinite },
        { write ("infinite.image", modeltest::toneImageBytes (std::vector<float> (kToneImageLength, 0.0f),
                                                              std::vector<float> (kToneImageLength, 0.0f),
                                                              std::numeric_limits<float>::infinity())),
          modelimport::failure::notFinite },
        { write ("odd.namb", modeltest::nambBytes (268)),
          juce::String (modelimport::failure::nambInvalid)
              + "Binary num_weights (268) does not match any lite-family architecture" },
        { text ("four.nam", modeltest::liteDocument (4).dump()), "" }, // the lite check's own text
        { text ("broken.nam", "{ \"version\": "), juce::String (modelimport::failure::namUnreadable) },
        { text ("silent.nam", modeltest::linearDocument ({ 0.0f }).dump()), "" }, // the renderer's text
    };

    for (const auto& failure : failures)
    {
        SCOPED_TRACE (failure.file.getFileName());
        const int requestsBefore = f.neuralRequests();
        f.clickImport (failure.file);
        ASSERT_TRUE (waits::until ([&] { return f.page->getState() == PageState::idle; }));
        // An unchanged count proves something only once nothing can still be on its way. The
        // render is finished first, then its posted result is handled, then whatever that queued
        // is sent and answered.
        ASSERT_TRUE (PFileUtility::waitForRender (waits::deadlineMs));
        ASSERT_TRUE (waits::postedMessagesRan());
        ASSERT_TRUE (waits::sentAndAnswered (f.shell.engine(), f.shell.ports()));

        EXPECT_FALSE (f.page->isBusyShown());
        EXPECT_TRUE (f.page->getImportButton().isEnabled());
        EXPECT_TRUE (f.page->getDeleteButton().isEnabled());
        const auto shown = f.page->getStatusLabel().getText();
        EXPECT_TRUE (shown.isNotEmpty());
        if (failure.message.isNotEmpty())
        {
            // Only the start is compared, since the page may add a detail, such as the parser's
            // own words, after the fixed text.
            EXPECT_TRUE (shown.startsWith (failure.message)) << shown;
        }
        EXPECT_EQ (f.neuralRequests(), requestsBefore);
    }

    // The next good import clears the message.
    const auto lite = write ("ok.namb", modeltest::nambBytes (890));
    f.clickImport (lite);
    EXPECT_EQ (f.page->getStatusLabel().getText(), "");
}

// The render is not cut short by the close: it runs to its end and its result arrives when the
// page is gone. The test lets all of that happen before it counts the requests.
TEST_P (ModelImportPageTest, ClosingThePageDuringARenderSendsNothingLater)
{
    ImportPageFixture f (GetParam());
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);

    f.clickImport (exampleModel ("lstm.nam"));
    // Makes sure the close really falls within a render. Otherwise the rest would pass without
    // testing anything.
    EXPECT_EQ (f.page->getState(), PageState::rendering);
    const int requestsBefore = f.neuralRequests();

    EXPECT_TRUE (f.shell.top().closePanels());
    EXPECT_EQ (ModelImportPage::getCurrentImagePanel(), nullptr);
    ASSERT_TRUE (PFileUtility::waitForRender (waits::deadlineMs));
    // The render's result is handed to the message thread; anything it queued would be sent.
    ASSERT_TRUE (waits::postedMessagesRan());
    ASSERT_TRUE (waits::sentAndAnswered (f.shell.engine(), f.shell.ports()));
    EXPECT_EQ (f.neuralRequests(), requestsBefore);

    // A page opened afterwards is idle and ignores the old render.
    static_cast<juce::Button*> (f.shell.top().getWidget (Widget::modelImportButton))->triggerClick();
    ASSERT_TRUE (waits::until ([&] { return f.shell.top().getOpenPanel() != nullptr; })) << "the model import page did not open";
    // Taken from the window again, because f.page pointed to the page that has been closed.
    auto* again = dynamic_cast<ModelImportPage*> (f.shell.top().getOpenPanel());
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getState(), PageState::idle);
}

/** Ten slots, the first two and the fifth named: a device set up apart from the simulated
    devices' own data. */
void tenSlotsThreeNamed (sim::KrFamilyProfile& p)
{
    p.neuralSlotCount = 10;
    // The two empty strings keep the fifth name at index 4, so row 2 is the first one without a
    // model.
    p.neuralNames = { "Bassman", "AC30", "", "", "JCM800" };
}

// The row is found the way a user would find it, by its text, and not by a fixed number, so the
// test also works with the slots a simulated device starts with.
TEST_P (ModelImportPageTest, NamModelImportedIntoTheFirstEmptyRowShowsItsNameThere)
{
    // The demo's device as the program plays it, and a device with ten slots set up here.
    const std::pair<const char*, SlotSetUp> devices[] = { { "simulated device as it starts", nullptr },
                                                          { "ten slots, three named", tenSlotsThreeNamed } };
    for (const auto& [what, slots] : devices)
    {
        SCOPED_TRACE (what);
        ImportPageFixture f (GetParam(), slots);
        ASSERT_TRUE (f.connected);
        ASSERT_NE (f.page, nullptr);

        // A new user picks the first row that shows no model.
        int row = -1;
        // Stops at the first match, because row is then no longer negative. With the names Bassman
        // and AC30 in rows 0 and 1, it ends with row 2.
        for (int i = 0; i < modelimport::pageSlotCount && row < 0; ++i)
            if (f.page->getSlotLabel (i).getText() == "----")
                row = i;
        ASSERT_GE (row, 0);
        const auto at = f.page->getSlotLabel (row).getBounds().getCentre();
        click (*f.page, at, at);
        EXPECT_EQ (f.page->getSlotLabel (row).findColour (juce::Label::textColourId),
                   juce::Colour (ModelImportPage::selectedSlotColour));

        const int before = f.uploadsFinished();
        f.clickImport (exampleModel ("lstm.nam"));
        EXPECT_TRUE (f.page->isBusyShown());
        ASSERT_TRUE (waits::until ([&] { return f.page->getState() == PageState::idle; }));
        EXPECT_EQ (f.page->getStatusLabel().getText(), "");

        // The device holds the model in one of its own slots, and the row lists it.
        ASSERT_TRUE (f.waitForModel (row, before));
        {
            auto lock = f.device->lockState();
            // Rows past the device's slots show "----" too, so the text alone does not prove that
            // the chosen row has a slot behind it.
            EXPECT_LT (row, f.profile->neuralSlotCount);
        }
        EXPECT_TRUE (waits::until ([&] { return f.page->getSlotLabel (row).getText() == "lstm"; }))
            << f.page->getSlotLabel (row).getText();
    }
}

// The case name is used as the suffix, which gives test names ending in /KR58 and so on instead of
// a bare index.
INSTANTIATE_TEST_SUITE_P (Models, ModelImportPageTest, ::testing::ValuesIn (importCases),
                          [] (const ::testing::TestParamInfo<ImportCase>& i) { return std::string (i.param.name); });

TEST (ModelImportPage, SlotListSelectionDeleteAndClosingByClick)
{
    ImportPageFixture f (importCases[0]);
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);
    auto& page = *f.page;

    EXPECT_EQ (page.getSlotLabel (0).getText(), "Tweed");
    EXPECT_EQ (page.getSlotLabel (1).getText(), "Plexi");
    // Starts at 4 because the fixture's device has four slots, so the rows from here on have none
    // behind them.
    for (int i = 4; i < modelimport::pageSlotCount; ++i)
        EXPECT_EQ (page.getSlotLabel (i).getText(), "----") << i;

    // A press on slot 3 released on slot 1 selects nothing; a click on slot 3 selects it.
    const auto at = [&] (int slot) { return page.getSlotLabel (slot).getBounds().getCentre(); };
    const auto colourOf = [&] (int slot) { return page.getSlotLabel (slot).findColour (juce::Label::textColourId); };
    EXPECT_EQ (colourOf (0), juce::Colour (ModelImportPage::selectedSlotColour));
    // Slot 0 is selected before this. A selection needs press and release on the same row.
    click (page, at (3), at (1));
    EXPECT_NE (page.getSlotLabel (3).findColour (juce::Label::textColourId), juce::Colour (ModelImportPage::selectedSlotColour));
    click (page, at (3), at (3));
    EXPECT_EQ (page.getSlotLabel (3).findColour (juce::Label::textColourId), juce::Colour (ModelImportPage::selectedSlotColour));
    EXPECT_EQ (colourOf (0), juce::Colour (ModelImportPage::slotColour));

    // Delete empties slot 3 on the device and rests the buttons for a second.
    {
        auto lock = f.device->lockState();
        // Puts a model straight into the device so that the delete has something to remove. The
        // block ends before the click, so the lock is free again for the polls that follow.
        f.profile->neuralModels[3] = std::vector<uint8_t> (8192, 1);
    }
    page.getDeleteButton().triggerClick();
    ASSERT_TRUE (waits::until ([&] { return page.getState() == PageState::deleting; }));
    EXPECT_FALSE (page.getImportButton().isEnabled());

    // While busy, a click outside the box does nothing. Clicked as soon as the page is busy: on a
    // loaded machine the second of rest after the delete can pass before a later click.
    click (page, { 20, 20 }, { 20, 20 });
    // Asserted rather than expected, because page is a reference and the lines below could not use
    // it if the panel had closed.
    ASSERT_EQ (f.shell.top().getOpenPanel(), &page);
    ASSERT_TRUE (waits::until ([&] { auto lock = f.device->lockState(); return f.profile->neuralModels.count (3) == 0; }));
    ASSERT_TRUE (waits::until ([&] { return page.getState() == PageState::idle; }));
    EXPECT_TRUE (page.getImportButton().isEnabled());

    // Inside the box on no label: stays. Outside while idle: the page closes.
    click (page, page.getBoxBounds().getCentre(), page.getBoxBounds().getCentre());
    EXPECT_EQ (f.shell.top().getOpenPanel(), &page);
    click (page, { 20, 20 }, { 20, 20 });
    EXPECT_EQ (f.shell.top().getOpenPanel(), nullptr);
}

// Covers three slots, none, and more than the page has rows. The selection is also forced onto a
// row with no slot, to show that Import and Delete check it themselves and do not rely on the
// click having been refused.
TEST (ModelImportPage, RowsPastTheDevicesSlotsAreUnavailableAndImportOrDeleteThereSaysWhy)
{
    struct Case
    {
        const ImportCase& model;
        SlotSetUp slots;
        // Never more than the page's ten rows: a device with 12 slots still gives 10 here.
        int available;       // rows the device's slots cover
        const char* reason;  // what a click on another row, Import or Delete there say
    };
    const Case cases[] = {
        { importCases[0], [] (sim::KrFamilyProfile& p) { p.neuralSlotCount = 3; p.neuralNames = { "Tweed", "Plexi", "Recto" }; },
          3, "The device has 3 model slots: choose one of the first 3 rows." },
        { importCases[3], [] (sim::KrFamilyProfile& p) { p.neuralSlotCount = 0; p.neuralNames = {}; },
          0, "The device has reported no model slots." },
        { importCases[2], [] (sim::KrFamilyProfile& p) { p.neuralSlotCount = 12; p.neuralNames = { "Tweed" }; },
          10, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.model.name) + " with " + std::to_string (c.available) + " rows");
        ImportPageFixture f (c.model, c.slots);
        ASSERT_TRUE (f.connected);
        ASSERT_NE (f.page, nullptr);
        auto& page = *f.page;
        // The selected row is kept in the protocol's user data and not in the page, which lets the
        // test set a selection that no click would produce.
        auto& deviceState = c.model.pageProfile().protocol().getUserData();
        const auto colourOf = [&] (int row) { return page.getSlotLabel (row).findColour (juce::Label::textColourId); };
        const auto at = [&] (int row) { return page.getSlotLabel (row).getBounds().getCentre(); };

        for (int row = 0; row < modelimport::pageSlotCount; ++row)
        {
            if (row < c.available)
            {
                EXPECT_NE (colourOf (row), juce::Colour (ModelImportPage::unavailableSlotColour)) << row;
                EXPECT_NE (page.getSlotLabel (row).getText(), "") << row;
            }
            else
            {
                EXPECT_EQ (colourOf (row), juce::Colour (ModelImportPage::unavailableSlotColour)) << row;
                EXPECT_EQ (page.getSlotLabel (row).getText(), "----") << row;
            }
        }
        // With every row backed by a slot there is none left to refuse, so this case ends here and
        // its empty reason is never compared.
        if (c.available == modelimport::pageSlotCount)
            continue;

        // A click on a row past the slots selects nothing and says why.
        const int past = modelimport::pageSlotCount - 1;
        // The last row, index 9, lies past the slots of both remaining cases.
        click (page, at (past), at (past));
        EXPECT_EQ (colourOf (past), juce::Colour (ModelImportPage::unavailableSlotColour));
        EXPECT_NE (deviceState.getBlackBoxSelection(), past);
        EXPECT_EQ (page.getStatusLabel().getText(), c.reason);

        // A selection left past the slots (a device with more slots before): Import and
        // Delete send nothing, open no file chooser and say why.
        deviceState.setBlackBoxSelection (past);
        page.refreshSlotList();
        // Cleared because the click on the row has already put the same text there. Without this
        // the wait below would pass before Import had done anything.
        page.getStatusLabel().setText ({}, juce::dontSendNotification);
        const int requestsBefore = f.neuralRequests();
        page.getImportButton().triggerClick();
        // The click comes through the message loop.
        EXPECT_TRUE (waits::until ([&] { return page.getStatusLabel().getText() == c.reason; }));
        EXPECT_TRUE (f.chooser.requests.empty());
        EXPECT_EQ (page.getStatusLabel().getText(), c.reason);
        EXPECT_EQ (page.getState(), PageState::idle);

        // Cleared again so that the text can only come from Delete.
        page.getStatusLabel().setText ({}, juce::dontSendNotification);
        page.getDeleteButton().triggerClick();
        EXPECT_TRUE (waits::until ([&] { return page.getStatusLabel().getText() == c.reason; }));
        EXPECT_EQ (page.getState(), PageState::idle);
        EXPECT_EQ (page.getStatusLabel().getText(), c.reason);
        // Lets anything the two clicks might have queued reach the device before the count is
        // compared.
        ASSERT_TRUE (waits::sentAndAnswered (f.shell.engine(), f.shell.ports()));
        EXPECT_EQ (f.neuralRequests(), requestsBefore);
        EXPECT_TRUE (page.getImportButton().isEnabled());
    }
}

TEST (ModelImportPage, TheUnavailableRowMessageFollowsTheLanguageWithItsCountsFilledIn)
{
    const char* const keys[] = { "The device has reported no model slots.",
                                 "The device has one model slot: choose the first row.",
                                 "The device has %1 model slots: choose one of the first %2 rows." };
    // Relies on the language numbers running without gaps from English to Russian. English needs
    // the entries as well, although its text is the key itself.
    for (int language = LANGUAGE_ENGLISH; language <= LANGUAGE_RUSSIAN; ++language)
    {
        int size = 0;
        const auto name = LanguageManager::getLanguageResourceName (language);
        const char* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
        ASSERT_NE (data, nullptr) << name;
        const auto text = juce::String::fromUTF8 (data, size);
        for (const auto* key : keys)
            EXPECT_TRUE (text.contains ("\"" + juce::String (key) + "\"=\"")) << name << ": " << key;
    }

    // Each language says it in its own words, with both counts in it.
    juce::StringArray shown;
    for (int language = LANGUAGE_ENGLISH; language <= LANGUAGE_RUSSIAN; ++language)
    {
        LanguageManager::getInstance()->setLanguage (language);
        // 12 slots make the two counts differ: %1 becomes 12, the device's slots, and %2 becomes
        // 10, the rows of the page. A text with only one of them, or with a % left over, fails.
        const auto text = modelimport::slotUnavailableText (12);
        EXPECT_TRUE (text.contains ("12") && text.contains ("10") && ! text.contains ("%")) << language << ": " << text;
        shown.addIfNotAlreadyThere (text);
    }
    // Equal texts are added only once. With language numbers counting from 1, two languages that
    // share a text, for instance because one fell back to English, leave the list short.
    EXPECT_EQ (shown.size(), LANGUAGE_RUSSIAN);
    // The language is shared by the whole process, so it is put back before other checks compare
    // English text.
    LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);

    // On the page, in German: a click on a row past the device's three slots.
    ImportPageFixture f (importCases[0], [] (sim::KrFamilyProfile& p) {
        p.neuralSlotCount = 3;
        p.neuralNames = { "Tweed", "Plexi", "Recto" };
    });
    ASSERT_TRUE (f.connected);
    ASSERT_NE (f.page, nullptr);
    auto& page = *f.page;
    const std::pair<int, const char*> languages[] = {
        { LANGUAGE_GERMAN, "Das Gerät hat 3 Modellplätze: Wählen Sie eine der ersten 3 Zeilen." },
        { LANGUAGE_RUSSIAN, "Слотов моделей в устройстве: 3. Выберите одну из первых 3 строк." },
        { LANGUAGE_FRENCH, "L'appareil a 3 emplacements de modèle : choisissez l'une des 3 premières lignes." },
        { LANGUAGE_THAI, "อุปกรณ์มีช่องโมเดล 3 ช่อง: เลือกหนึ่งใน 3 แถวแรก" },
        { LANGUAGE_KOREAN, "장치에 모델 슬롯이 3개 있습니다. 처음 3개 행 중 하나를 선택하세요." },
    };
    const auto past = page.getSlotLabel (modelimport::pageSlotCount - 1).getBounds().getCentre();
    const juce::File snapshots { MAROVISTA_SNAPSHOT_DIR };
    snapshots.createDirectory();
    for (const auto& [language, expected] : languages)
    {
        LanguageManager::getInstance()->setLanguage (language);
        LanguageManager::getInstance()->refresh();
        // Cleared so that the text compared below comes from this language's click and not from
        // the round before.
        page.getStatusLabel().setText ({}, juce::dontSendNotification);
        click (page, past, past);
        // fromUTF8 is required: juce::String does not read a plain char pointer as UTF-8, and
        // these sentences hold letters outside ASCII.
        EXPECT_EQ (page.getStatusLabel().getText(), juce::String::fromUTF8 (expected)) << language;
        EXPECT_EQ (page.getStatusLabel().getFont().getTypefaceName(),
                   LanguageManager::getLanguageFont (language, false, 15.0f).getTypefaceName())
            << language;

        // The text inside the label's two lines, for a look at the long languages.
        const auto& label = page.getStatusLabel();
        const auto font = label.getFont();
        juce::GlyphArrangement lines;
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        // Wraps the text to the label's inner width, with the borders taken off. The box around
        // all glyphs (-1 means up to the last) must then be no taller than the inner area, so a
        // translation that wraps to too many lines fails.
        lines.addJustifiedText (font, label.getText(), 0.0f, 0.0f, (float) area.getWidth(),
                                juce::Justification::centred);
        EXPECT_LE (lines.getBoundingBox (0, -1, true).getHeight(), (float) area.getHeight()) << language;
        const auto image = f.shell.top().createComponentSnapshot (f.shell.top().getLocalBounds(), true, 1.0f);
        const auto file = snapshots.getChildFile ("model-import-unavailable-" + juce::String (language) + ".png");
        // FileOutputStream appends to a file that exists, so an image from an earlier run has to
        // go first. The picture is only for looking at; nothing compares it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
    LanguageManager::getInstance()->refresh();
}

TEST (ModelImportRules, ExtensionsAreComparedWithoutCase)
{
    using modelimport::FileKind;
    // Only the part after the last dot counts: a.b.nam is a model, a.namb.txt is not. A bare "nam"
    // has no dot and so no extension.
    const std::pair<const char*, FileKind> cases[] = {
        { "a.image", FileKind::toneImage }, { "a.IMAGE", FileKind::toneImage }, { "a.nam", FileKind::namModel },
        { "A.NAM", FileKind::namModel },    { "a.Namb", FileKind::nambModel },  { "a.namb.txt", FileKind::unknown },
        { "nam", FileKind::unknown },       { "a.b.nam", FileKind::namModel },  { "a.", FileKind::unknown },
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ (modelimport::kindOfFile (name), kind) << name;
}

TEST (ModelImportRules, RowsOnTheDeviceAndWhatAnEmptySlotShows)
{
    struct Row { int row, deviceSlots; bool onDevice; };
    // A row counts only if it is not negative, lies below the device's slot count and lies on the
    // page. Of 64 slots, row 9 is therefore accepted and row 10 refused, although the device has a
    // slot 10.
    const Row rows[] = { { 0, 3, true }, { 2, 3, true }, { 3, 3, false }, { 9, 3, false }, { 0, 0, false },
                         { 9, 10, true }, { 9, 64, true }, { 10, 64, false }, { -1, 10, false } };
    for (const auto& r : rows)
        EXPECT_EQ (modelimport::isDeviceSlot (r.row, r.deviceSlots), r.onDevice) << r.row << " of " << r.deviceSlots;

    EXPECT_EQ (modelimport::slotText (""), "----");
    // A name made only of spaces counts as empty, so the row does not look blank.
    EXPECT_EQ (modelimport::slotText ("  "), "----");
    EXPECT_EQ (modelimport::slotText ("Tweed"), "Tweed");
    // One slot has a sentence of its own, since the general one with its counts would read wrongly
    // in the singular.
    EXPECT_EQ (modelimport::slotUnavailableText (1), "The device has one model slot: choose the first row.");
    EXPECT_EQ (modelimport::slotUnavailableText (4), "The device has 4 model slots: choose one of the first 4 rows.");
}

TEST (ModelImportRules, StatesIgnoreEventsThatDoNotBelong)
{
    using modelimport::PageEvent;
    struct Step
    {
        PageState from;
        PageEvent event;
        PageState to;
    };
    // Where from and to are equal, the event must be ignored. A result that arrives during a
    // delete, for example, does not end the rest early; deleteRested does.
    const Step steps[] = {
        { PageState::idle, PageEvent::importChosen, PageState::loading },
        { PageState::loading, PageEvent::renderStarted, PageState::rendering },
        { PageState::loading, PageEvent::sent, PageState::idle },
        { PageState::loading, PageEvent::failed, PageState::idle },
        { PageState::rendering, PageEvent::sent, PageState::idle },
        { PageState::rendering, PageEvent::failed, PageState::idle },
        { PageState::idle, PageEvent::sent, PageState::idle },          // a late render on an idle page
        { PageState::rendering, PageEvent::importChosen, PageState::rendering },
        { PageState::rendering, PageEvent::deleteStarted, PageState::rendering },
        { PageState::idle, PageEvent::deleteStarted, PageState::deleting },
        { PageState::deleting, PageEvent::sent, PageState::deleting },
        { PageState::deleting, PageEvent::deleteRested, PageState::idle },
        { PageState::idle, PageEvent::renderStarted, PageState::idle },
    };
    for (const auto& s : steps)
        EXPECT_EQ (modelimport::nextState (s.from, s.event), s.to) << (int) s.from << " " << (int) s.event;
}

TEST (ModelImportRules, FinitenessAndInfoBlock)
{
    // 1e30 is very large but still finite, so size alone must not cause a refusal.
    float values[4] = { 0.0f, -1.0f, 1e30f, 2.0f };
    EXPECT_TRUE (modelimport::allFinite (values, 4));
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        values[3] = bad;
        EXPECT_FALSE (modelimport::allFinite (values, 4));
        // The bad value sits at index 3, so a count of 3 must pass: the check may not look beyond
        // the length it is given.
        EXPECT_TRUE (modelimport::allFinite (values, 3));
    }

    const auto record = modelfiles::makeModelInfo ("x/Clean.nam", ModelKindLiteWeights, 1.0f);
    const auto block = modelimport::infoBlockOf (record);
    // The block begins with the record's bytes unchanged, and the loop then requires zeros from
    // the end of the record to the end of the block.
    EXPECT_EQ (std::memcmp (block.data(), &record, sizeof (record)), 0);
    for (size_t i = sizeof (record); i < block.size(); ++i)
        EXPECT_EQ (block[i], 0);
}
