// Amplifier panel pictures paint their knob row under the knobs the editor places on them:
// a painted knob anywhere else would be a second knob that never turns. The neural-model
// panel gives the white name the editor writes on it a dark ground.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "support/ui/BuiltInResources.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int knobElement = 2;
constexpr float darkBelow = 0.3f;       // knob caps are near black, the panel is light metal
constexpr int edgeMargin = 40;          // shown pixels at each end left out (panel rim, light)

bool isDark (juce::Colour c)
{
    return c.getAlpha() > 128 && c.getBrightness() < darkBelow;
}

/** Relative luminance of an opaque colour, as contrast ratios are reckoned. */
float ampPanelLuminance (juce::Colour c)
{
    const auto linear = [] (juce::uint8 v) {
        const auto f = (float) v / 255.0f;
        return f <= 0.04045f ? f / 12.92f : std::pow ((f + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear (c.getRed()) + 0.7152f * linear (c.getGreen()) + 0.0722f * linear (c.getBlue());
}
} // namespace

TEST (ResourceAmpPanel, PaintedKnobsLieOnlyUnderTheEditorsControls)
{
    int panels = 0, paintedKnobs = 0;
    testsupport::forEachEditorEntry ([&] (const juce::String& resource, const juce::String& editor, const juce::var& entry) {
        const auto image = entry["image"].toString();
        if (! image.startsWith ("Amp_Panel_"))
            return;
        const auto picture = testsupport::builtInPicture (image);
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
            return;
        ++panels;

        for (int x = edgeMargin; x < picture.getWidth() / scale - edgeMargin; ++x)
        {
            if (! isDark (picture.getPixelAt (x * scale, rowY * scale)))
                continue;
            const bool covered = std::any_of (controls.begin(), controls.end(),
                                              [&] (const auto& box) { return box.contains (x, rowY); });
            EXPECT_TRUE (covered) << editor << " (" << resource << "): " << image
                                  << " paints a knob at x " << x << " where the editor has no control";
            if (! covered)
                break;
        }
    });
    EXPECT_GT (panels, 100);
    EXPECT_GT (paintedKnobs, panels * 3);  // the pictures do paint their knobs
}

TEST (ResourceAmpPanel, NeuralModelNamesStandOnADarkGround)
{
    // The editor writes the model's name in white into its label: the panel under the text's
    // band needs a contrast of at least 4.5 to 1 with white.
    constexpr int nameLabel = 10;
    constexpr float leastContrast = 4.5f;
    int labels = 0;
    testsupport::forEachEditorEntry ([&] (const juce::String& resource, const juce::String& editor, const juce::var& entry) {
        if (editor != "NAM")
            return;
        const auto picture = testsupport::builtInPicture (entry["image"].toString());
        ASSERT_TRUE (picture.isValid()) << entry["image"].toString();
        for (const auto& e : *entry["array"].getArray())
        {
            if ((int) e["elementType"] != nameLabel)
                continue;
            ++labels;
            // Shown at half the picture; the text is centred, its height the label's font height.
            const int scale = 2;
            const juce::Rectangle<int> box ((int) e["elementX"], (int) e["elementY"], (int) e["elementWidth"],
                                            (int) e["elementHeight"]);
            const auto band = box.withSizeKeepingCentre (box.getWidth() / 2, (int) e["parameter1"]) * scale;
            int pixels = 0, readable = 0;
            for (int y = band.getY(); y < band.getBottom(); ++y)
                for (int x = band.getX(); x < band.getRight(); ++x)
                {
                    ++pixels;
                    readable += 1.05f / (ampPanelLuminance (picture.getPixelAt (x, y)) + 0.05f) >= leastContrast ? 1 : 0;
                }
            EXPECT_GE (readable * 100, pixels * 95)
                << resource << ": " << entry["image"].toString() << " leaves white text readable on " << readable
                << " of " << pixels << " pixels under the name";
        }
    });
    EXPECT_GT (labels, 0);
}
