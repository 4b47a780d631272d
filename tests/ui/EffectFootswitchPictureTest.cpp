// The footswitch buttons of the effect editors (a pedal's lower body, the metal footswitch of
// the fader, equaliser and compressor editors) show a normal and a pressed picture; the
// effect's on/off is the light's, so neither picture shows a lit LED. A pedal's body is the
// lower part of the one pedal its background shows, not a second pedal lying on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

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

/** The first and last opaque column of a row of a picture (its shadow left out), in shown
    pixels (scale picture pixels each), or { -1, -1 } for a clear row. */
std::pair<int, int> opaqueSpan (const juce::Image& image, int y, int scale)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); x += scale)
        if (image.getPixelAt (x, y).getAlpha() > 200)
        {
            first = first < 0 ? x / scale : first;
            last = x / scale;
        }
    return { first, last };
}

/** The mean of the size x size picture pixels from (x, y). */
juce::PixelARGB meanPixel (const juce::Image& picture, int x, int y, int size)
{
    int a = 0, r = 0, g = 0, b = 0;
    for (int dy = 0; dy < size; ++dy)
        for (int dx = 0; dx < size; ++dx)
        {
            const auto p = picture.getPixelAt (x + dx, y + dy).getPixelARGB();
            a += p.getAlpha();
            r += p.getRed();
            g += p.getGreen();
            b += p.getBlue();
        }
    const auto n = size * size;
    return juce::PixelARGB ((juce::uint8) (a / n), (juce::uint8) (r / n), (juce::uint8) (g / n), (juce::uint8) (b / n));
}

int channelDistance (juce::PixelARGB p, juce::PixelARGB q)
{
    return std::max ({ std::abs (p.getAlpha() - q.getAlpha()), std::abs (p.getRed() - q.getRed()),
                       std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
}

/** How the body, laid where the editor lays it, continues its background (a picture of twice
    the shown size): the rows in which its outline strays from the background's by more than two
    shown pixels, and the mean colour distance along its top rows and its rim (the band just
    inside its outline on both sides). */
struct BodyFit
{
    int strayRows = 0;
    double seam = 0.0;
};

BodyFit fitOnBackground (const juce::Image& background, const juce::Image& body, int top, int shownWidth)
{
    constexpr int rimBand = 4, seamRows = 4; // shown pixels
    const int scale = juce::jmax (1, body.getWidth() / shownWidth);
    BodyFit fit;
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y + scale <= body.getHeight(); y += scale)
    {
        const auto shownY = y / scale;
        // A shown row covers two background rows: at a rounded corner they differ.
        const auto [first, last] = opaqueSpan (body, y, scale);
        const auto [upperFirst, upperLast] = opaqueSpan (background, (top + shownY) * 2, 2);
        const auto [lowerFirst, lowerLast] = opaqueSpan (background, (top + shownY) * 2 + 1, 2);
        const auto near = [] (int x, int a, int b) { return x >= std::min (a, b) - 2 && x <= std::max (a, b) + 2; };
        if (! near (first, upperFirst, lowerFirst) || ! near (last, upperLast, lowerLast))
        {
            ++fit.strayRows;
            continue;
        }
        if (first < 0)
            continue;
        const auto compare = [&] (int x)
        {
            sum += channelDistance (meanPixel (body, x * scale, y, scale), meanPixel (background, x * 2, (top + shownY) * 2, 2));
            ++n;
        };
        if (shownY < seamRows)
            for (int x = first; x <= last; ++x)
                compare (x);
        else
            for (int i = 1; i <= rimBand; ++i)
            {
                compare (first + i);
                compare (last - i);
            }
    }
    fit.seam = n == 0 ? 255.0 : sum / n;
    return fit;
}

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

TEST (EffectFootswitchPicture, APedalsBodyIsTheLowerPartOfThePedalItsBackgroundShows)
{
    // Every pedal of every model whose switch spans the background: its outline is the
    // background's own, row by row, and it meets the background along its top and its rim
    // without a seam (no bevel, screws or jacks of its own), normal and pressed.
    auto& tables = CommonCode::getInstance()->getDisplayConfigTables();
    std::set<juce::String> checked;
    for (const auto& row : DisplayConfigTables::resourceRows())
    {
        const auto* table = tables.getDisplayTable ((int) row.deviceType);
        ASSERT_NE (table, nullptr);
        table->forEach ([&] (const juce::String& name, const DisplayConfigEntry& entry) {
            const auto background = CommonCode::loadResourceImage (entry.image);
            if (entry.pointType != 1 || ! background.isValid())
                return;
            for (const auto* e : entry.elements)
            {
                if (e->type != 4 || e->x != 0 || e->width != background.getWidth() / 2)
                    continue;
                for (const auto& image : { e->image1, e->image2 })
                {
                    if (! checked.insert (entry.image + " " + image).second)
                        continue;
                    const auto body = CommonCode::loadResourceImage (image);
                    ASSERT_TRUE (body.isValid()) << image;
                    const auto fit = fitOnBackground (background, body, e->y, e->width);
                    EXPECT_EQ (fit.strayRows, 0) << name << ": " << image << " has an outline of its own on " << entry.image;
                    EXPECT_LT (fit.seam, 24.0) << name << ": " << image << " does not meet " << entry.image;
                }
            }
        });
    }
    // The stompboxes and the wahs of every model.
    EXPECT_GT (checked.size(), 100u);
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
