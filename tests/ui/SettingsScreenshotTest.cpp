// Pictures of every model's settings page over a connected simulated device, in English and
// (KR580MK2) German, with a check that no two visible controls overlap and no text is wider
// than its label, and that the link icons stand out from the box at 100 % and 150 %. The
// pictures go to build/snapshots/ (settings-*.png).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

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

const settingslayout::Ctl settingsLinkIcons[] = { settingslayout::Ctl::customMidiIcon,
                                                  settingslayout::Ctl::bootPictureIcon, settingslayout::Ctl::resetIcon };

/** Relative luminance of an sRGB colour, 0 for black to 1 for white. */
double settingsLuminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    {
        const auto s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

double settingsContrast (juce::Colour a, juce::Colour b)
{
    const auto la = settingsLuminance (a), lb = settingsLuminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

/** Faults of the link icons the page shows, drawn at a zoom: an icon whose glyph does not stand
    out from the box behind it at 4.5:1. The glyph is every pixel that differs from the box; its
    edges blend into the box, so a third of them reaching that contrast is asked. */
juce::StringArray iconContrastFaults (SettingsPage& page, float zoom)
{
    juce::StringArray faults;
    const auto picture = page.createComponentSnapshot (page.getLocalBounds(), true, zoom);
    for (const auto id : settingsLinkIcons)
    {
        auto* icon = page.find (id);
        if (icon == nullptr || ! icon->isVisible())
            continue;
        const auto area = (icon->getBounds().toFloat() * zoom).getSmallestIntegerContainer()
                              .getIntersection (picture.getBounds());
        // The box behind the icon: the colour most of the icon's area shows.
        std::map<juce::uint32, int> counts;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ++counts[picture.getPixelAt (x, y).getARGB()];
        const auto box = juce::Colour (std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) {
                                           return a.second < b.second;
                                       })->first);
        int glyph = 0, clear = 0;
        double best = 1.0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                if (c == box)
                    continue;
                const auto contrast = settingsContrast (c, box);
                best = std::max (best, contrast);
                ++glyph;
                clear += contrast >= 4.5 ? 1 : 0;
            }
        if (glyph == 0 || clear * 3 < glyph)
            faults.add ("icon " + juce::String ((int) id) + " at " + juce::String (zoom) + ": " + juce::String (clear)
                        + " of " + juce::String (glyph) + " glyph pixels at 4.5:1 or more against "
                        + box.toDisplayString (false) + ", at best " + juce::String (best, 2) + ":1");
    }
    return faults;
}

template <typename Page>
void checkIconContrast (const sim::KrModelCase& model, const juce::String& name, int expectedIcons)
{
    editortest::EditorHarness h (model, 7, false);
    ASSERT_TRUE (h.connected);
    Page page;
    int shown = 0;
    for (const auto id : settingsLinkIcons)
        shown += page.find (id) != nullptr && page.find (id)->isVisible() ? 1 : 0;
    EXPECT_EQ (shown, expectedIcons) << name;
    for (const auto zoom : { 1.0f, 1.5f })
        EXPECT_EQ (iconContrastFaults (page, zoom).joinIntoString ("; "), "") << name;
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

TEST (SettingsScreenshot, LinkIconsStandOutFromTheBoxOnEveryPage)
{
    // Custom MIDI and the boot picture on the KR58 family, reset to defaults on every KR page.
    checkIconContrast<PelSettingPanelKR58> (sim::krKr58(), "KR58", 3);
    checkIconContrast<PelSettingPanelKR58MK2> (sim::krKr58Mk2(), "KR58MK2", 3);
    checkIconContrast<PelSettingPanelKR212> (sim::krKr212(), "KR212", 1);
    checkIconContrast<PelSettingPanelKR580MK2> (sim::krKr580Mk2(), "KR580MK2", 1);
    checkIconContrast<PelSettingPanelKR916> (sim::krKr916(), "KR916", 1);
}
