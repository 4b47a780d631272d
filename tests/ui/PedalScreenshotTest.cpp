// Pictures of every model's pedal page over a connected simulated device, with the KR58's
// action menu and value panel open. The pictures go to build/snapshots/ (pedal-*.png).

#include <gtest/gtest.h>

#include "panels/pedal/PelPedalSettingPanelKR212.h"
#include "panels/pedal/PelPedalSettingPanelKR58.h"
#include "panels/pedal/PelPedalSettingPanelKR580MK2.h"
#include "panels/pedal/PelPedalSettingPanelKR58MK2.h"
#include "panels/pedal/PelPedalSettingPanelKR916.h"
#include "support/ui/EditorHarness.h"
#include "SettingsTestSupport.h"

using namespace pedalrules;

namespace
{
/** Labels whose text does not fit even squeezed to 70 %. */
juce::StringArray clippedLabels (juce::Component& page)
{
    // Looks at the page's direct children and passes over hidden labels. A text 100 pixels wide
    // fits if 70 are left between the label's borders.
    juce::StringArray clipped;
    for (auto* c : page.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (c); l != nullptr && l->isVisible())
            if (l->getFont().getStringWidthFloat (l->getText()) * 0.7f > (float) (l->getWidth() - l->getBorderSize().getLeftAndRight()))
                clipped.add (l->getText());
    return clipped;
}

void presetGroup (editortest::EditorHarness& h, const PedalGroup& g, std::initializer_list<std::pair<int, uint8_t>> heads)
{
    // The pointer is fetched and written through under one hold of the state's lock. These are
    // bare byte writes that tell no open page, so a caller that has one must post the change
    // itself.
    const juce::ScopedLock sl (h.state().getLock());
    auto* part = h.state().getCurrentPresetPart();
    g.toPart (part);
    for (auto [i, v] : heads)
        part[i] = v;
}
} // namespace

TEST (PedalScreenshot, KrLinePagesWithTheirOverlays)
{
    for (bool mk2 : { false, true })
    {
        editortest::EditorHarness h (mk2 ? sim::krKr58Mk2() : sim::krKr58(), 7, false);
        ASSERT_TRUE (h.connected);
        {
            // Scoped so that the device's lock is released before the page is built and the device
            // has to answer it.
            auto lock = h.kr.device->lockState();
            h.kr.profile().pedalType = 2;
        }
        // The bytes follow PedalGroup's order: CTRL on DLY with S.TAP ON, the two switches, the
        // second parameter of AMP (0x13) and of MOD (0x14), then each pedal's value range, 10 to
        // 90 for the first.
        presetGroup (h, { 0x28, 13, 14, 0x13, 0x14, 10, 90, 0, 100 }, { { 3, 36 }, { 6, 23 } });
        std::unique_ptr<KrPedalPage> page;
        if (mk2)
            page = std::make_unique<PelPedalSettingPanelKR58MK2>();
        else
            page = std::make_unique<PelPedalSettingPanelKR58>();
        EXPECT_TRUE (h.gatheredSentAndAnswered());
        // Written again once the exchange is over, so the pictures show these values whatever it
        // left in the part.
        presetGroup (h, { 0x28, 13, 14, 0x13, 0x14, 10, 90, 0, 100 }, { { 3, 36 }, { 6, 23 } });
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PEDAL_SETTINGS_CHANGED, nullptr, 0);
        const juce::String name = mk2 ? "pedal-kr58mk2" : "pedal-kr58";
        settingstest::writeSnapshot (*page, name);
        settingstest::writeSnapshot (*page, name + "-150", 1.5f);
        // Joined into one string so that a failure lists the clipped texts.
        EXPECT_EQ (clippedLabels (*page).joinIntoString ("; "), "") << name;

        // Press and release at one point make a click, which opens the T switch's menu.
        const auto at = page->getClickable (switchT)->getBounds().getCentre();
        page->mouseDown (settingstest::mouseEvent (*page, at, at, true));
        page->mouseUp (settingstest::mouseEvent (*page, at, at, false));
        ASSERT_NE (page->getActionMenu(), nullptr);
        settingstest::writeSnapshot (*page, name + "-menu");
        // Closed here so that it is not in the value panel's picture.
        page->closeActionMenu();

        if (! mk2)
        {
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto p = page->getClickable (exp1Parameter)->getBounds().getCentre().toFloat();
            const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
            const auto now = juce::Time::getCurrentTime();
            // Built by hand to carry the right button. One event serves for press and release,
            // with the same position and time for both, so it is a click without a drag.
            const juce::MouseEvent e (source, p, right, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, page.get(), page.get(), now, p, now, 1, false);
            page->mouseDown (e);
            page->mouseUp (e);
            ASSERT_NE (page->getValuePanel(), nullptr);
            auto* panel = page->getValuePanel();
            // The first pedal's upper value is 90, which puts the thumb at 696 + 152 = 848; the
            // picture waits for that.
            EXPECT_TRUE (waits::until ([&] { return panel->getMaximumThumb().getX() == thumbXForValue (90); }));
            settingstest::writeSnapshot (*page, name + "-values");
        }
    }
}

TEST (PedalScreenshot, MicLinePages)
{
    const struct
    {
        sim::KrModelCase model;
        const char* name;
    } cases[] = { { sim::krKr212(), "pedal-kr212" }, { sim::krKr580Mk2(), "pedal-kr580mk2" }, { sim::krKr916(), "pedal-kr916" } };
    for (const auto& c : cases)
    {
        editortest::EditorHarness h (c.model, 7, false);
        ASSERT_TRUE (h.connected);
        h.state().setModuleType (0, 2);
        std::unique_ptr<MicPedalPage> page;
        const juce::String name (c.name);
        if (name == "pedal-kr212")
            page = std::make_unique<PelPedalSettingPanelKR212>();
        else if (name == "pedal-kr580mk2")
            page = std::make_unique<PelPedalSettingPanelKR580MK2>();
        else
        {
            {
                const juce::ScopedLock sl (h.state().getLock());
                // The two footswitch functions, DLY w S.T. (23) and SCN3:OFF (25), sit at 121 and
                // 122 here. They go in before the page is built, as no notification follows.
                h.state().getCurrentPresetPart()[121] = 23;
                h.state().getCurrentPresetPart()[122] = 25;
            }
            page = std::make_unique<PelPedalSettingPanelKR916>();
        }
        settingstest::writeSnapshot (*page, name);
        settingstest::writeSnapshot (*page, name + "-150", 1.5f);
        EXPECT_EQ (clippedLabels (*page).joinIntoString ("; "), "") << name;
    }
}
