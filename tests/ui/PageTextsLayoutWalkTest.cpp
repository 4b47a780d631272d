// The settings, pedal, boot-up picture and model import pages of every model in every
// language, opened from the toolbar of the connected top window: every text shows whole
// (nothing cut to "...", no ink cut by its label) and no text runs into another text or a
// control. Pictures of the pages in German and Russian, and of the window at 80 % and
// 150 %, go to build/snapshots/ (texts-*.png).

#include <gtest/gtest.h>

#include "app/LanguageManager.h"
#include "demo/KrFamilyProfile.h"
#include "demo/Tvb550Profile.h"
#include "support/ui/ShellFakes.h"
#include "support/ui/ShellHarness.h"
#include "support/ui/TextFit.h"
#include "support/Waits.h"
#include "panels/bootpicture/BootPicturePage.h"

using Widget = StandaloneFilterWindow::Widget;

namespace
{

struct ModelCase
{
    const char* name;
    std::shared_ptr<sim::SimDeviceProfile> (*make)();
};

template <std::shared_ptr<sim::KrFamilyProfile> (*Make)()>
std::shared_ptr<sim::SimDeviceProfile> kr()
{
    auto p = Make();
    p->fillTestData (3);
    p->neuralSlotCount = 7;
    p->neuralNames = { "Tweed Deluxe", "Plexi 100", "Recto Modern", "AC Top Boost", "JCM Lead", "Clean Twin", "Bass 800" };
    return p;
}

std::shared_ptr<sim::SimDeviceProfile> tvb550()
{
    return sim::makeTvb550Profile (3);
}

const ModelCase models[] = {
    { "KR58", kr<sim::makeKr58Profile> },         { "KR58MK2", kr<sim::makeKr58Mk2Profile> },
    { "KR212", kr<sim::makeKr212Profile> },       { "TVB550", tvb550 },
    { "KR580MK2", kr<sim::makeKr580Mk2Profile> }, { "KR916", kr<sim::makeKr916Profile> },
};

/** Languages whose pages are also pictured: the longest Latin and Cyrillic texts. */
bool pictured (int language)
{
    return language == LANGUAGE_GERMAN || language == LANGUAGE_RUSSIAN;
}

juce::String languageName (int language)
{
    return LanguageManager::getLanguageResourceName (language).fromFirstOccurrenceOf ("language_", false, false)
        .upToFirstOccurrenceOf ("_txt", false, false);
}

void writePng (const juce::Image& image, const juce::String& name)
{
    const juce::File dir { MAROVISTA_SNAPSHOT_DIR };
    dir.createDirectory();
    const auto file = dir.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out)) << file.getFullPathName();
}

void snapshot (StandaloneFilterWindow& w, const juce::String& name)
{
    // Only for the picture (no check reads it): the boot-up picture page's repaint step ran.
    EXPECT_TRUE (waits::delayedCallsRan (BootPicturePage::repaintDelayMs));
    writePng (w.createComponentSnapshot (w.getLocalBounds(), true, 1.0f), name);
}

void setLanguage (int language)
{
    LanguageManager::getInstance()->setLanguage (language);
    LanguageManager::getInstance()->refresh();
}

/** The top window connected to a simulated device of a model. */
struct Connected
{
    explicit Connected (const ModelCase& model)
    {
        device = shell.ports().addDevice (model.make());
        shell.open().setVisible (true);
        connected = shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); });
        connected = connected && waits::sentAndAnswered (shell.engine(), shell.ports());
    }

    ~Connected() { setLanguage (LANGUAGE_ENGLISH); }

    ChooserAnswers chooser;
    ShellHarness shell;
    std::shared_ptr<sim::SimDevice> device;
    bool connected = false;
};

/** A page the walk opens: the toolbar button that opens it, or the overlay call. */
struct PageCase
{
    const char* name;
    Widget button;      ///< the toolbar button, or closeButton for the boot-up picture overlay
};

const PageCase pages[] = {
    { "settings", Widget::settingsButton },
    { "pedal", Widget::pedalButton },
    { "modelimport", Widget::modelImportButton },
    { "bootpicture", Widget::closeButton },
};

/** Opens a page the way the user does; null when the model has no such page. */
juce::Component* openPage (StandaloneFilterWindow& w, const PageCase& page)
{
    w.closePanels();
    CommonCode::getInstance()->closeOverlay();

    if (page.button == Widget::closeButton)
    {
        // Settings' "Custom Boot Up Picture" text opens it.
        CommonCode::getInstance()->showBootUpPicturePanel();
        return CommonCode::getInstance()->getOverlay();
    }

    auto* button = static_cast<juce::Button*> (w.getWidget (page.button));
    if (! button->isVisible())
        return nullptr;
    button->triggerClick();
    // The click comes through the message loop.
    EXPECT_TRUE (waits::until ([&] { return w.getOpenPanel() != nullptr; })) << page.name;
    return w.getOpenPanel();
}

void closePage (StandaloneFilterWindow& w)
{
    w.closePanels();
    CommonCode::getInstance()->closeOverlay();
}
} // namespace

TEST (PageTextsLayoutWalk, EveryCaptionOfTheSettingsPedalBootPictureAndModelImportPagesFitsInEveryLanguage)
{
    int pagesWalked = 0;
    for (const auto& model : models)
    {
        SCOPED_TRACE (model.name);
        Connected c (model);
        ASSERT_TRUE (c.connected);
        auto& w = c.shell.top();
        int reported = 0;

        for (int language = LANGUAGE_ENGLISH; language <= LANGUAGE_RUSSIAN; ++language)
        {
            setLanguage (language);
            for (const auto& page : pages)
            {
                auto* shown = openPage (w, page);
                if (shown == nullptr)
                    continue;
                ++pagesWalked;
                const auto where = juce::String (model.name) + " " + page.name + " " + languageName (language);
                if (pictured (language))
                    snapshot (w, "texts-" + juce::String (page.name) + "-" + model.name + "-" + languageName (language));

                for (const auto& fault : testsupport::pageTextFaults (*shown))
                    if (reported++ < 40)
                        ADD_FAILURE() << where << ": " << fault;
                closePage (w);
            }
        }
    }
    // Settings on six models, pedal on five, model import on four, boot-up picture on two.
    EXPECT_EQ (pagesWalked, 17 * 10);
}

TEST (PageTextsLayoutWalk, TheWindowAtItsSmallestAndLargestZoomShowsItsToolbarTextsWhole)
{
    Connected c (models[5]);
    ASSERT_TRUE (c.connected);
    auto& w = c.shell.top();

    for (int language : { LANGUAGE_ENGLISH, LANGUAGE_GERMAN, LANGUAGE_KOREAN })
    {
        setLanguage (language);
        for (int zoom : { 1, 8 })
        {
            w.setZoom (zoom);
            const auto where = "zoom " + juce::String (zoom) + " " + languageName (language);
            if (language != LANGUAGE_KOREAN)
                snapshot (w, "texts-window-zoom" + juce::String (zoom) + "-" + languageName (language));

            // The toolbar texts: each whole, and none running into another.
            std::vector<testsupport::ShownText> texts;
            for (auto widget : { Widget::programNameLabel, Widget::zoomLabel, Widget::tempoLabel, Widget::bpmLabel,
                                 Widget::presetNameLabel })
            {
                auto* label = dynamic_cast<juce::Label*> (w.getWidget (widget));
                ASSERT_NE (label, nullptr);
                if (! label->isVisible())
                    continue;
                EXPECT_EQ (testsupport::labelTextFault (*label), "") << where << " \"" << label->getText() << "\"";
                texts.push_back ({ label, w.getLocalArea (label, testsupport::inkBounds (testsupport::labelGlyphs (*label))) });
            }

            // The program's name and the zoom step read as two words: a visible gap between them.
            const auto name = texts[0].ink, step = texts[1].ink;
            EXPECT_GE (step.getX() - name.getRight(), 6.0f) << where << ": " << name.toString() << " / " << step.toString();
            for (size_t a = 0; a < texts.size(); ++a)
                for (size_t b = a + 1; b < texts.size(); ++b)
                    EXPECT_FALSE (texts[a].ink.intersects (texts[b].ink))
                        << where << " \"" << texts[a].label->getText() << "\" / \"" << texts[b].label->getText() << "\"";
        }
    }
}
