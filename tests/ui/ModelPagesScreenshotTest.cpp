// Pictures of the boot-up picture page (idle, importing, crop editor, upload under way) and of the model
// import page of every model (slot list, render under way, a failed import's message, a model
// imported on the simulated device as the program plays it, next to its drum loop page), each
// over the connected top window at 100 %. They go to build/snapshots/ (bootpicture-*.png,
// modelimport-*.png, drumloop-simulated-*.png).

#include <gtest/gtest.h>

#include "demo/KrFamilyProfile.h"
#include "models/PFileUtility.h"
#include "panels/bootpicture/BootPicturePage.h"
#include "panels/image/ModelImportPage.h"
#include "protocol/UserDataKR58MK2.h"
#include "support/PictureBytes.h"
#include "support/ui/LanguageForTest.h"
#include "support/ui/ShellFakes.h"
#include "support/ui/ShellHarness.h"
#include "support/ui/TextFit.h"
#include "widgets/PelToggle.h"
#include "support/Waits.h"

using Widget = StandaloneFilterWindow::Widget;

namespace
{

// Writes one picture, replacing the one an earlier run left. A failed write is only an EXPECT, so
// the test goes on to its remaining pictures. Call this directly, not through snapshot(), when the
// state to be pictured is a passing one.
void writePagePng (const juce::Image& image, const juce::String& name)
{
    const juce::File dir { MAROVISTA_SNAPSHOT_DIR };
    dir.createDirectory();
    const auto file = dir.getChildFile (name + ".png");
    // A juce::FileOutputStream on an existing file starts at its end, so without the delete the
    // new PNG would land behind the old bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out)) << file.getFullPathName();
}

// Pictures a state that lasts: it first waits for the longer of the page's two delays, then paints
// the whole window. A state that may end during that wait needs writePagePng() instead.
void snapshot (StandaloneFilterWindow& w, const juce::String& name)
{
    // Only for the picture (no check reads it): the boot-up picture page's repaint and end
    // steps ran, so an upload's progress and its end show.
    EXPECT_TRUE (waits::delayedCallsRan (juce::jmax (BootPicturePage::repaintDelayMs, BootPicturePage::endStepDelayMs)));
    writePagePng (w.createComponentSnapshot (w.getLocalBounds(), true, 1.0f), name);
}

/** A landscape of bands and circles, so the crop window shows where it is. */
juce::Image landscape (int w, int h)
{
    juce::Image image (juce::Image::RGB, w, h, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1d4e89), 0, 0, juce::Colour (0xfff7b267), 0, (float) h, false));
    g.fillAll();
    g.setColour (juce::Colour (0xff2d6a4f));
    // The hill starts left of the image and runs out at the bottom: for 1200 x 700 it spans x -200
    // to 760 and y 420 to 980. The sun then sits at x 840, y 105, so the two mark opposite sides
    // of the picture.
    g.fillEllipse (-200.0f, h * 0.6f, w * 0.8f, h * 0.8f);
    g.setColour (juce::Colour (0xfffefae0));
    g.fillEllipse (w * 0.7f, h * 0.15f, 120.0f, 120.0f);
    return image;
}

// Writes the picture under the temp directory and hands back its file for a chooser to answer
// with. The stream is closed when the function returns, so the caller gets a completely written
// file.
juce::File writeJpeg (const juce::Image& image, const juce::String& name)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("marovista-shot").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::JPEGImageFormat().writeImageToStream (image, out);
    return file;
}

// The top window with a simulated device on it. The members go in reverse order: the references to
// device and profile are dropped first, then the shell, and the chooser last, so the chooser
// outlives the shell.
struct Connected
{
    // Fills the profile before the device is added, so the program finds the data in place when it
    // connects. GoogleTest's ASSERT macros cannot be used in a constructor, so the outcome is kept
    // in `connected` and each test must assert it before going on.
    explicit Connected (std::shared_ptr<sim::KrFamilyProfile> p) : profile (std::move (p))
    {
        profile->fillTestData (3);
        // Must agree with the number of names on the next line, which is seven.
        profile->neuralSlotCount = 7;
        profile->neuralNames = { "Tweed Deluxe", "Plexi 100", "Recto Modern", "AC Top Boost", "JCM Lead", "Clean Twin", "Bass 800" };
        device = shell.ports().addDevice (profile);
        shell.open().setVisible (true);
        connected = shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); });
        // The second wait is skipped if the connection never came, so a failure does not cost two
        // timeouts.
        connected = connected && waits::sentAndAnswered (shell.engine(), shell.ports());
    }

    ChooserAnswers chooser;
    ShellHarness shell;
    std::shared_ptr<sim::KrFamilyProfile> profile;
    std::shared_ptr<sim::SimDevice> device;
    bool connected = false;
};

/** Opens the connected model's boot-up picture page as the settings page's link does. */
BootPicturePage* openBootPicturePage()
{
    CommonCode::getInstance()->showBootUpPicturePanel();
    // Null when no overlay is open or when it is another page, so callers check the result before
    // using it.
    return dynamic_cast<BootPicturePage*> (CommonCode::getInstance()->getOverlay());
}
} // namespace

// Takes one page through its states in order: idle, crop editor, upload under way, done. Each step
// starts from the state the one before it left.
TEST (ModelPagesScreenshot, BootUpPicturePageStates)
{
    Connected c (sim::makeKr58Profile());
    ASSERT_TRUE (c.connected);
    auto& w = c.shell.top();

    auto* page = openBootPicturePage();
    ASSERT_NE (page, nullptr);
    snapshot (w, "bootpicture-idle-KR58");

    // The answer has to be set before the click, as the click is what asks for a file.
    c.chooser.next = writeJpeg (landscape (1200, 700), "landscape.jpg");
    page->getImportButton().triggerClick();
    ASSERT_TRUE (waits::until ([&] { return page->getCropEditor() != nullptr; }));
    // Moves the crop window off the corner, so the picture shows it inside the landscape.
    page->getCropEditor()->getViewport().setViewPosition (200, 110);
    snapshot (w, "bootpicture-crop-KR58");

    // Slow replies keep the upload under way for the picture.
    c.device->setReplyLatencyMs (1);
    page->getCropEditor()->getOkButton().triggerClick();
    // Waits for part of the upload to be acknowledged, so the progress shown is well past zero.
    ASSERT_TRUE (waits::until ([&] { return page->getAcknowledgedBytes() > 300000; }));
    snapshot (w, "bootpicture-upload-KR58");
    // The rest of the upload no longer has to be slow, so the wait for its end stays short.
    c.device->setReplyLatencyMs (0);
    ASSERT_TRUE (waits::until ([&] { return ! page->isUploading(); }));
    snapshot (w, "bootpicture-done-KR58");
}

TEST (ModelPagesScreenshot, BootUpPicturePageKR58MK2)
{
    auto profile = sim::makeKr58Mk2Profile();
    // Clears the contents but keeps the block's size.
    profile->systemBlock.assign (profile->systemBlock.size(), 0);
    Connected c (profile);
    ASSERT_TRUE (c.connected);
    auto& w = c.shell.top();

    // The device boots with the user's picture: the selector shows it.
    UserDataKR58MK2::getInstance()->setSystemCustomBootPicture (1);
    // Opened only after the setting above is made, so the toggle checked below shows what the page
    // took from it on opening.
    auto* page = openBootPicturePage();
    ASSERT_NE (page, nullptr);
    EXPECT_TRUE (page->getPictureToggle().getToggleState());
    snapshot (w, "bootpicture-idle-KR58MK2");

    c.chooser.next = writeJpeg (landscape (900, 480), "wide.jpg");
    page->getImportButton().triggerClick();
    ASSERT_TRUE (waits::until ([&] { return page->getCropEditor() != nullptr; }));
    snapshot (w, "bootpicture-crop-KR58MK2");
}

TEST (ModelPagesScreenshot, BootUpPicturePageImportingInEveryLanguage)
{
    Connected c (sim::makeKr58Profile());
    ASSERT_TRUE (c.connected);
    auto& w = c.shell.top();
    auto* page = openBootPicturePage();
    ASSERT_NE (page, nullptr);

    // A picture that takes the decoder most of a second: each language's pick drops the one
    // before, so the page stays busy while it is looked at.
    auto slow = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("marovista-shot/slow.png");
    slow.getParentDirectory().createDirectory();
    // 8192 x 6144 is about 50 million pixels; the size is what makes the decode slow. A smaller
    // picture could be finished before the checks in the loop have run.
    const auto bytes = testsupport::largePngWrittenByLibpng (8192, 6144);
    ASSERT_TRUE (slow.replaceWithData (bytes.getData(), bytes.getSize()));
    c.chooser.next = slow;

    // Finds the label by its component name, which is compared untranslated, while its text
    // changes with the language. Only direct children of the page are searched, and the result is
    // null if none matches.
    const auto importingLabel = [page] () -> juce::Label* {
        for (auto* child : page->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getName() == "Image Import")
                return label;
        return nullptr;
    };
    // Relies on the language constants being consecutive from English to Russian.
    for (int language = LANGUAGE_ENGLISH; language <= LANGUAGE_RUSSIAN; ++language)
    {
        const auto name = LanguageManager::getLanguageResourceName (language);
        SCOPED_TRACE (name);
        testsupport::LanguageForTest shown (language);
        // Taken before the click, so the wait ends on this pass's request and not on an earlier
        // one: with 2 requests so far it waits for the third.
        const auto asked = c.chooser.requests.size();
        page->getImportButton().triggerClick();
        ASSERT_TRUE (waits::until ([&] { return c.chooser.requests.size() > asked; }));

        auto* label = importingLabel();
        ASSERT_NE (label, nullptr);
        ASSERT_TRUE (label->isVisible()) << "the decode ended before the page was looked at";
        EXPECT_EQ (label->getText(), juce::translate ("Image Import"));
        EXPECT_FALSE (page->getNoteLabel().isVisible());
        // Each fault is added as a non-fatal failure, so one run reports them all for every
        // language.
        for (const auto& fault : testsupport::pageTextFaults (*page))
            ADD_FAILURE() << fault;
        // Every language is checked, but only three are pictured. The picture is written without
        // snapshot(), whose wait would use up decoding time. The file name keeps what stands
        // between "language_" and "_txt" in the resource name.
        if (language == LANGUAGE_ENGLISH || language == LANGUAGE_GERMAN || language == LANGUAGE_RUSSIAN)
            writePagePng (w.createComponentSnapshot (w.getLocalBounds(), true, 1.0f),
                          "bootpicture-importing-KR58-" + name.fromFirstOccurrenceOf ("language_", false, false)
                                                               .upToFirstOccurrenceOf ("_txt", false, false));
        // Checked again because the decode runs on while the picture is made; a label hidden by
        // now would leave the picture in doubt.
        ASSERT_TRUE (label->isVisible()) << "the decode ended while the page was pictured";
    }

    // Leaving drops the last pick; its answer is handled as the page goes.
    const int answered = c.shell.bus.count (NOTIFY_LANGUAGE_CHANGED);
    CommonCode::getInstance()->closeOverlay();
    EXPECT_TRUE (waits::until ([&] { return c.shell.bus.count (NOTIFY_LANGUAGE_CHANGED) > answered; }));
}

TEST (ModelPagesScreenshot, ModelImportPageOfEveryModel)
{
    // The functions are stored, not their results, so each pass makes its own profile. The name
    // also becomes part of the picture's file name.
    const std::pair<const char*, std::shared_ptr<sim::KrFamilyProfile> (*)()> models[] = {
        { "KR58", sim::makeKr58Profile },
        { "KR58MK2", sim::makeKr58Mk2Profile },
        { "KR580MK2", sim::makeKr580Mk2Profile },
        { "KR916", sim::makeKr916Profile },
    };
    for (const auto& [name, make] : models)
    {
        SCOPED_TRACE (name);
        Connected c (make());
        ASSERT_TRUE (c.connected);
        auto& w = c.shell.top();
        static_cast<juce::Button*> (w.getWidget (Widget::modelImportButton))->triggerClick();
        ASSERT_TRUE (waits::until ([&] { return w.getOpenPanel() != nullptr; }));
        auto* page = dynamic_cast<ModelImportPage*> (w.getOpenPanel());
        ASSERT_NE (page, nullptr);
        snapshot (w, juce::String ("modelimport-idle-") + name);

        // The name is a plain char pointer, so it is wrapped in a juce::String to compare the text
        // and not the addresses.
        if (juce::String (name) == "KR58")
        {
            // The busy picture while a model renders (the answer is held so the page is caught).
            FileChoosers::Answer held;
            // Keeps the answer instead of giving it, so the test decides when the import starts.
            // The handler refers to the local `held`, so it must be removed before this block
            // ends.
            FileChoosers::setHandler ([&] (const FileChoosers::Request&, FileChoosers::Answer a) { held = std::move (a); });
            page->getImportButton().triggerClick();
            ASSERT_TRUE (waits::until ([&] { return held != nullptr; }));
            held (juce::File (MAROVISTA_TESTDATA_DIR).getChildFile ("nam/wavenet.nam"));
            // Taken straight after the answer, without snapshot(), whose wait could let the render
            // finish.
            writePagePng (w.createComponentSnapshot (w.getLocalBounds(), true, 1.0f), juce::String ("modelimport-busy-") + name);
            ASSERT_TRUE (PFileUtility::waitForRender (waits::deadlineMs));
            // The render's end and the page's return to idle are waited for separately, so the
            // page is done with the import before the handler goes.
            ASSERT_TRUE (waits::until ([&] { return page->getState() == modelimport::PageState::idle; }));
            FileChoosers::setHandler (nullptr);
        }
        else
        {
            // A failed import's message under the slot list.
            auto bad = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("marovista-shot/Broken Model.namb");
            bad.getParentDirectory().createDirectory();
            // The file holds just these four characters and no model data, so the import fails.
            bad.replaceWithText ("NAMB");
            c.chooser.next = bad;
            page->getImportButton().triggerClick();
            ASSERT_TRUE (waits::until ([&] { return page->getStatusLabel().getText().isNotEmpty(); }));
            snapshot (w, juce::String ("modelimport-failed-") + name);
        }
    }
}

TEST (ModelPagesScreenshot, ImportOnTheSimulatedDeviceAndItsDrumPageInEnglishAndGerman)
{
    const std::pair<int, const char*> languages[] = { { LANGUAGE_ENGLISH, "English" }, { LANGUAGE_GERMAN, "German" } };
    for (const char* model : { "KR916", "KR58" })
        for (const auto& [language, languageName] : languages)
        {
            SCOPED_TRACE (juce::String (model) + " " + languageName);
            // Set up by hand and not through Connected, which would put its own test data and
            // seven model names into the profile.
            ChooserAnswers chooser;
            ShellHarness shell;
            auto profile = sim::makeKrProfile (model); // as "--simulated-device" plays it
            auto device = shell.ports().addDevice (profile);
            auto& w = shell.open();
            w.setVisible (true);
            ASSERT_TRUE (shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); }));
            ASSERT_TRUE (waits::sentAndAnswered (shell.engine(), shell.ports()));
            LanguageManager::getInstance()->setLanguage (language);

            static_cast<juce::Button*> (w.getWidget (Widget::modelImportButton))->triggerClick();
            ASSERT_TRUE (waits::until ([&] { return w.getOpenPanel() != nullptr; }));
            auto* page = dynamic_cast<ModelImportPage*> (w.getOpenPanel());
            ASSERT_NE (page, nullptr);
            int row = 0;
            // Looks for the first slot shown as empty: if rows 0 and 1 have names and row 2 shows
            // "----", row ends at 2. The bound is tested first, so no label past the last slot is
            // asked for. With no empty slot, row equals the slot count and the assertion below
            // stops the test.
            while (row < modelimport::pageSlotCount && page->getSlotLabel (row).getText() != "----")
                ++row;
            ASSERT_LT (row, modelimport::pageSlotCount);
            const auto at = page->getSlotLabel (row).getBounds().getCentre();
            clickAt (*page, at, at);
            chooser.next = juce::File (MAROVISTA_TESTDATA_DIR).getChildFile ("nam/lstm.nam");
            page->getImportButton().triggerClick();
            // The slot takes the file's name without its extension, and the wait looks at the row
            // clicked above, so it also shows that the import went to the chosen slot.
            ASSERT_TRUE (waits::until ([&] { return page->getSlotLabel (row).getText() == "lstm"; }));
            snapshot (w, juce::String ("modelimport-simulated-") + model + "-" + languageName);

            static_cast<juce::Button*> (w.getWidget (Widget::drumLoopButton))->triggerClick();
            // The import page may still be open at first, so a non-null panel is not enough. The
            // old page pointer is only compared here and must not be used after this, as the page
            // may be gone.
            ASSERT_TRUE (waits::until ([&] { return w.getOpenPanel() != nullptr && w.getOpenPanel() != page; }));
            snapshot (w, juce::String ("drumloop-simulated-") + model + "-" + languageName);
            // The language manager is a shared instance that outlives the pass, so the language is
            // put back for whatever runs next.
            LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
        }
}
