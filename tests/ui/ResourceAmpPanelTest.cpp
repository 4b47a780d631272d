// Amplifier panel pictures paint their knob row under the knobs the editor places on them:
// a painted knob anywhere else would be a second knob that never turns.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"

#include <algorithm>

namespace
{
constexpr const char* configResources[] = { "KR58_DisplayConfig_json",     "KR58MK2_DisplayConfig_json",
                                            "KR212_DisplayConfig_json",    "KR916_DisplayConfig_json",
                                            "KR580MK2_DisplayConfig_json", "KR580_DisplayConfig_json" };
constexpr int knobElement = 2;
constexpr float darkBelow = 0.3f;       // knob caps are near black, the panel is light metal
constexpr int edgeMargin = 40;          // shown pixels at each end left out (panel rim, light)

juce::var loadJson (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data == nullptr ? juce::var() : juce::JSON::parse (juce::String::fromUTF8 (data, size));
}

juce::Image decode (const juce::String& name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
    return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

bool isDark (juce::Colour c)
{
    return c.getAlpha() > 128 && c.getBrightness() < darkBelow;
}
} // namespace

TEST (ResourceAmpPanel, PaintedKnobsLieOnlyUnderTheEditorsControls)
{
    int panels = 0, paintedKnobs = 0;
    for (const auto* resource : configResources)
    {
        const auto config = loadJson (resource);
        ASSERT_TRUE (config.isObject()) << resource;
        for (const auto& property : config.getDynamicObject()->getProperties())
        {
            const auto& entry = property.value;
            const auto image = entry["image"].toString();
            if (! image.startsWith ("Amp_Panel_"))
                continue;
            const auto picture = decode (image);
            ASSERT_TRUE (picture.isValid()) << image;
            const auto* elements = entry["array"].getArray();
            ASSERT_NE (elements, nullptr);

            // Shown size is half the picture; the row runs through the first knob's centre.
            const int scale = 2;
            juce::Array<juce::Rectangle<int>> controls;
            int rowY = -1;
            for (const auto& e : *elements)
            {
                const juce::Rectangle<int> box ((int) e["elementX"], (int) e["elementY"], (int) e["elementWidth"],
                                                (int) e["elementHeight"]);
                controls.add (box);
                if ((int) e["elementType"] == knobElement)
                {
                    rowY = box.getCentreY();
                    paintedKnobs += isDark (picture.getPixelAt (box.getCentreX() * scale, box.getCentreY() * scale)) ? 1 : 0;
                }
            }
            if (rowY < 0)
                continue;
            ++panels;

            for (int x = edgeMargin; x < picture.getWidth() / scale - edgeMargin; ++x)
            {
                if (! isDark (picture.getPixelAt (x * scale, rowY * scale)))
                    continue;
                const bool covered = std::any_of (controls.begin(), controls.end(),
                                                  [&] (const auto& box) { return box.contains (x, rowY); });
                EXPECT_TRUE (covered) << property.name.toString() << " (" << resource << "): " << image
                                      << " paints a knob at x " << x << " where the editor has no control";
                if (! covered)
                    break;
            }
        }
    }
    EXPECT_GT (panels, 100);
    EXPECT_GT (paintedKnobs, panels * 3);  // the pictures do paint their knobs
}
