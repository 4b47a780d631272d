/*
 * Opens the top window in a ShellHarness and presses its toolbar buttons, checking which settings
 * or pedal page appears for a device type and how it goes away again. The device type and the
 * language live in singletons, so a test picks the type with connectAs before it opens a page, and
 * the language test puts English back when it is done. The pages are judged through the window's
 * open panel, which is null once a page has closed.
 */
#include <gtest/gtest.h>

#include "app/LanguageManager.h"
#include "panels/settings/SettingsPage.h"
#include "support/ui/ShellFakes.h"
#include "support/ui/MouseEvents.h"
#include "support/ui/ShellHarness.h"
#include "widgets/PelButtons.h"
#include "protocol/AppPreferences.h"

using Widget = StandaloneFilterWindow::Widget;
using settingslayout::Ctl;

namespace
{
// Simulates a connection without a device: the type is set first, so whoever reacts to the
// notification by reading the type already finds the new one.
void connectAs (int deviceType)
{
    juce::uint8 state = 1;
    ModelerConfig::getInstance()->setDeviceType (deviceType);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_CONNECTION_STATE, &state, 1);
}

// Presses the settings button and returns what is open afterwards. The result is null when the
// press closed the page or another kind of panel is open, so the same call also serves as the
// second press.
SettingsPage* openSettings (StandaloneFilterWindow& w)
{
    testsupport::triggerClickAndWait (*static_cast<juce::Button*> (w.getWidget (Widget::settingsButton)));
    return dynamic_cast<SettingsPage*> (w.getOpenPanel());
}
} // namespace

TEST (SettingsWindow, ALanguagePickedOnThePageReachesTheWholeWindowAndIsSavedAtOnce)
{
    for (int type : { DEVICE_TYPE_KR58, DEVICE_TYPE_KR580MK2, DEVICE_TYPE_TVB550 })
    {
        ShellHarness shell;
        auto& w = shell.open();
        connectAs (type);
        // A part of the main window that follows the language as every registered panel does.
        juce::Component elsewhere;
        // The English text doubles as the translation key that the checks below look up.
        juce::Label status ("USB Connect", "USB Connect");
        elsewhere.addAndMakeVisible (status);
        shell.main().addAndMakeVisible (elsewhere);
        // Registered by address, so it has to be removed again before this local component goes
        // out of scope.
        LanguageManager::getInstance()->addLabels (&elsewhere);
        const auto englishStatus = status.getText();

        auto* page = openSettings (w);
        ASSERT_NE (page, nullptr) << type;
        auto& box = *static_cast<juce::ComboBox*> (page->find (Ctl::languageBox));
        EXPECT_EQ (box.getSelectedId(), LANGUAGE_ENGLISH);
        EXPECT_EQ (box.getNumItems(), 10);
        // Counted just before the choice, so that posts from opening the window and page are not
        // included.
        const auto posts = shell.bus.count (NOTIFY_LANGUAGE_CHANGED);

        // The synchronous notification runs the box's handler inside this call, so the checks
        // below need no waiting.
        box.setSelectedId (LANGUAGE_GERMAN, juce::sendNotificationSync);

        EXPECT_EQ (LanguageManager::getInstance()->getLanguage(), LANGUAGE_GERMAN);
        EXPECT_EQ (shell.bus.count (NOTIFY_LANGUAGE_CHANGED) - posts, 1);
        EXPECT_EQ (status.getText(), juce::translate ("USB Connect"));
        // juce::translate returns its input when no translation is loaded, so the comparison above
        // would also hold for an untouched English label; this one rules that out.
        EXPECT_NE (status.getText(), englishStatus);
        auto* ok = dynamic_cast<PelButtonLanguage*> (page->find (Ctl::okButton));
        ASSERT_NE (ok, nullptr);
        EXPECT_EQ (ok->getLanguageSuffix(), "_German_png");
        auto* title = dynamic_cast<juce::Label*> (page->find (Ctl::title));
        EXPECT_EQ (title->getText(), juce::translate ("Settings"));
        EXPECT_TRUE (dynamic_cast<juce::Label*> (page->find (Ctl::versionLabel))->getText().startsWith (juce::translate ("Version") + ":"));

        // Cancel closes the page through the top window; the language stays.
        page->applyAndClose();
        EXPECT_EQ (w.getOpenPanel(), nullptr);
        EXPECT_EQ (LanguageManager::getInstance()->getLanguage(), LANGUAGE_GERMAN);
        // Read from the stored preferences, not from the manager, whose value would be German even
        // if nothing had been saved. Byte 1 holds the language.
        const auto saved = appPreferencesFile::readAndRewrite();
        EXPECT_EQ (saved.bytes[1], LANGUAGE_GERMAN);
        LanguageManager::getInstance()->removeLabels (&elsewhere);
        // The manager and the saved preferences outlast the shell of this round; without the reset
        // the next round would fail its check that the box starts in English.
        LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
        appPreferencesFile::save (AppPreferences {});
    }
}

TEST (SettingsWindow, TheToolbarOpensEachModelsPageAndASecondPressClosesIt)
{
    const std::pair<int, const char*> pages[] = { { DEVICE_TYPE_KR58, "PelSettingPanelKR58" },
                                                  { DEVICE_TYPE_KR58MK2, "PelSettingPanelKR58MK2" },
                                                  { DEVICE_TYPE_KR212, "PelSettingPanelKR212" },
                                                  { DEVICE_TYPE_KR580MK2, "PelSettingPanelKR580MK2" },
                                                  { DEVICE_TYPE_KR916, "PelSettingPanelKR916" },
                                                  { DEVICE_TYPE_TVB550, "PelSettingPanel" } };
    // One window serves all the models, so the page has to follow each change of type and not stay
    // with the first one opened.
    ShellHarness shell;
    auto& w = shell.open();
    for (auto [type, name] : pages)
    {
        connectAs (type);
        auto* page = openSettings (w);
        ASSERT_NE (page, nullptr) << name;
        EXPECT_EQ (page->getName(), name);
        EXPECT_EQ (page->getParentComponent(), w.getMagnifierComponent());
        openSettings (w);
        EXPECT_EQ (w.getOpenPanel(), nullptr) << name;
    }
}

TEST (SettingsWindow, PedalPagesOpenFromTheToolbarAndCloseOnAReleaseOutsideTheirBox)
{
    // The boxes sit in different places, so each model brings its own inside point, while the
    // outside point (100, 600) is shared and must stay clear of every box listed here.
    const struct
    {
        int type;
        const char* name;
        juce::Point<int> insideBox;
    } pages[] = { { DEVICE_TYPE_KR58, "PelPedalSettingPanelKR58", { 700, 230 } },
                  { DEVICE_TYPE_KR58MK2, "PelPedalSettingPanelKR58MK2", { 700, 230 } },
                  { DEVICE_TYPE_KR212, "PelPedalSettingPanelKR212", { 660, 100 } },
                  { DEVICE_TYPE_KR580MK2, "PelPedalSettingPanelKR580MK2", { 600, 320 } },
                  { DEVICE_TYPE_KR916, "PelPedalSettingPanelKR916", { 630, 320 } } };
    ShellHarness shell;
    auto& w = shell.open();
    for (const auto& p : pages)
    {
        connectAs (p.type);
        testsupport::triggerClickAndWait (*static_cast<juce::Button*> (w.getWidget (Widget::pedalButton)));
        auto* page = w.getOpenPanel();
        ASSERT_NE (page, nullptr) << p.name;
        EXPECT_EQ (page->getName(), p.name);

        // The inside click comes first because the outside click ends the page. After that one
        // only the window is asked, since the page pointer may no longer be valid.
        clickAt (*page, p.insideBox, p.insideBox);
        EXPECT_EQ (w.getOpenPanel(), page) << p.name;
        clickAt (*page, { 100, 600 }, { 100, 600 });
        EXPECT_EQ (w.getOpenPanel(), nullptr) << p.name;
    }
}
