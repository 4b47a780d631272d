// The footswitch buttons of the effect editors (a pedal's lower body, the metal footswitch of
// the fader, equaliser and compressor editors) show a normal and a pressed picture; the
// effect's on/off is the light's, so neither picture shows a lit LED.

#include <gtest/gtest.h>

#include <set>

#include "app/CommonCode.h"
#include "panels/editor/PelInstrumentPanelKR58MK2.h"
#include "support/ui/ControlChecks.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/Pixels.h"

using editortest::EditorHarness;

namespace
{
using testsupport::samePixels;

/** Pixels that read as a lit red or green lamp: a strongly saturated, bright red or green. */
int litLampPixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() < 160 || c.getSaturation() < 0.55f || c.getBrightness() < 0.8f)
                continue;
            const auto hue = c.getHue();
            count += (hue <= 0.05f || hue >= 0.95f || (hue >= 0.22f && hue <= 0.45f)) ? 1 : 0;
        }
    return count;
}

constexpr int lampPixelsAllowed = 10;

void expectFootswitchPair (const juce::Image& normal, const juce::Image& pressed, const juce::String& what)
{
    ASSERT_TRUE (normal.isValid()) << what;
    ASSERT_TRUE (pressed.isValid()) << what;
    EXPECT_LT (litLampPixels (normal), lampPixelsAllowed) << what << ": normal picture shows a lit LED";
    EXPECT_LT (litLampPixels (pressed), lampPixelsAllowed) << what << ": pressed picture shows a lit LED";
    EXPECT_FALSE (samePixels (normal, pressed)) << what << ": pressed looks like normal";
}
} // namespace

TEST (EffectFootswitchPicture, EveryModelsFootswitchPicturesShowNoLitLed)
{
    auto& tables = CommonCode::getInstance()->getDisplayConfigTables();
    std::set<std::pair<juce::String, juce::String>> pairs;
    for (const auto& row : DisplayConfigTables::resourceRows())
    {
        const auto* table = tables.getDisplayTable ((int) row.deviceType);
        ASSERT_NE (table, nullptr);
        table->forEach ([&] (const juce::String&, const DisplayConfigEntry& entry) {
            for (const auto* e : entry.elements)
                if (e->type == 4)
                    pairs.insert ({ e->image1, e->image2 });
        });
    }

    // The pedals' bodies and the metal footswitch at least.
    ASSERT_GT (pairs.size(), 20u);
    for (const auto& [normal, pressed] : pairs)
        expectFootswitchPair (CommonCode::loadResourceImage (normal), CommonCode::loadResourceImage (pressed),
                              normal + " / " + pressed);
    CommonCode::deleteInstance();
}

TEST (EffectFootswitchPicture, TheOpenPedalsButtonShowsNoLitLedNormalOrPressed)
{
    EditorHarness h (sim::krKr58Mk2());
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<PelInstrumentPanelKR58MK2>();

    // The preset's DLY "ANALOG DELAY" is open: its body is the module's switch.
    auto* pedal = testsupport::findControl<juce::ImageButton> (editor.getElementControls(), "101 7");
    ASSERT_NE (pedal, nullptr);
    expectFootswitchPair (pedal->getNormalImage(), pedal->getDownImage(), "ANALOG DELAY");
}
