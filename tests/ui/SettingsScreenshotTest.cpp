// Pictures of every model's settings page over a connected simulated device, in English and
// (KR580MK2) German, with a check that no two visible controls overlap and no text is wider
// than its label. The pictures go to build/snapshots/ (settings-*.png).

#include <gtest/gtest.h>

#include "panels/settings/PelSettingPanel.h"
#include "panels/settings/PelSettingPanelKR212.h"
#include "panels/settings/PelSettingPanelKR58.h"
#include "panels/settings/PelSettingPanelKR580MK2.h"
#include "panels/settings/PelSettingPanelKR58MK2.h"
#include "panels/settings/PelSettingPanelKR916.h"
#include "support/sim/Tvb550Harness.h"
#include "support/ui/EditorHarness.h"
#include "SettingsTestSupport.h"

namespace
{
/** Visible controls (the box marker aside) that overlap, and labels whose text does not fit. */
juce::StringArray layoutFaults (const SettingsPage& page)
{
    juce::StringArray faults;
    std::vector<std::pair<settingslayout::Ctl, juce::Component*>> shown;
    for (int i = 0; i < (int) settingslayout::Ctl::count; ++i)
    {
        const auto id = (settingslayout::Ctl) i;
        auto* c = page.find (id);
        if (c == nullptr || ! c->isVisible() || id == settingslayout::Ctl::dialogArea)
            continue;
        if (auto* l = dynamic_cast<juce::Label*> (c))
        {
            // Labels squeeze a long text to 70 % before they cut it; a tall label takes two lines.
            const auto width = l->getFont().getStringWidthFloat (l->getText()) * 0.7f;
            const auto lines = juce::jmax (1, (int) ((float) l->getHeight() / l->getFont().getHeight()));
            if (width > (float) (lines * (l->getWidth() - l->getBorderSize().getLeftAndRight())))
                faults.add ("clipped " + juce::String (i) + " \"" + l->getText() + "\"");
        }
        for (auto& [otherId, other] : shown)
            if (c->getBounds().intersects (other->getBounds()))
                faults.add ("overlap " + juce::String (i) + " " + juce::String ((int) otherId));
        shown.emplace_back (id, c);
    }
    return faults;
}

template <typename Page>
void shootKr (const sim::KrModelCase& model, const juce::String& name, int language = LANGUAGE_ENGLISH)
{
    editortest::EditorHarness h (model, 7, false);
    ASSERT_TRUE (h.connected);
    h.state().setUsbRecordingLevel (62);
    h.state().setUsbPlaybackLevel (50);
    h.state().setSystemRoutingMode (1);
    LanguageManager::getInstance()->setLanguage (language);
    Page page;
    settingstest::writeSnapshot (page, name);
    EXPECT_EQ (layoutFaults (page).joinIntoString ("; "), "") << name;
    LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
}
} // namespace

TEST (SettingsScreenshot, EveryModelsPage)
{
    shootKr<PelSettingPanelKR58> (sim::krKr58(), "settings-kr58");
    shootKr<PelSettingPanelKR58MK2> (sim::krKr58Mk2(), "settings-kr58mk2");
    shootKr<PelSettingPanelKR212> (sim::krKr212(), "settings-kr212");
    shootKr<PelSettingPanelKR580MK2> (sim::krKr580Mk2(), "settings-kr580mk2");
    shootKr<PelSettingPanelKR580MK2> (sim::krKr580Mk2(), "settings-kr580mk2-german", LANGUAGE_GERMAN);
    shootKr<PelSettingPanelKR916> (sim::krKr916(), "settings-kr916");

    LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
    CommonCode::getInstance();
    sim::Tvb550Harness h;
    ASSERT_TRUE (h.startAndSettle());
    PelSettingPanel page;
    settingstest::writeSnapshot (page, "settings-tvb550");
    EXPECT_EQ (layoutFaults (page).joinIntoString ("; "), "");
    CommonCode::deleteInstance();
}
