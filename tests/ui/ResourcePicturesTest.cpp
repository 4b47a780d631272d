// What the built-in pictures show: pictures of different things look different (any two pedal
// editors of a family, in colours of their own too; pedals users took for one another apart in
// colour at a glance, two of a family near in colour apart in shape), a localised picture carries
// its language, the up and down arrows of the toolbar stand upright, the tick boxes are ticked
// only when on, the small keys carry large centred pictograms, the wah editors are rockers whose
// treadle meets the background, the PL and S/R tiles are drawn like the VOL tile, pressed fader
// caps keep the lit rim, the user icon is a figure, the looper's undo and redo are arrows turning
// back, and the toolbar's pedal glyph is sized like the others.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "support/ui/Pixels.h"
#include "support/ui/BuiltInResources.h"
#include "support/PictureManifest.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace
{
using testsupport::samePixels;

bool clearlyDifferent (juce::PixelARGB a, juce::PixelARGB b)
{
    constexpr int step = 64;
    return std::abs (a.getAlpha() - b.getAlpha()) > step || std::abs (a.getRed() - b.getRed()) > step
           || std::abs (a.getGreen() - b.getGreen()) > step || std::abs (a.getBlue() - b.getBlue()) > step;
}
bool tickYellow (juce::PixelARGB p)
{
    return p.getAlpha() > 200 && p.getRed() > 200 && p.getGreen() > 160 && p.getBlue() < 90;
}

/** Pixels a key's pictogram is drawn in: white, or amber when pressed. */
bool keyInk (juce::PixelARGB p)
{
    return p.getAlpha() > 200 && p.getRed() > 200 && p.getGreen() > 140;
}

/** Bounds of the pixels inside the area that pass the test. */
juce::Rectangle<int> pictureInkBounds (const juce::Image& picture, juce::Rectangle<int> area,
                                bool (*ink) (juce::PixelARGB))
{
    juce::Rectangle<int> found;
    bool any = false;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (ink (picture.getPixelAt (x, y).getPixelARGB()))
            {
                const juce::Rectangle<int> dot (x, y, 1, 1);
                found = any ? found.getUnion (dot) : dot;
                any = true;
            }
    return found;
}

/** The lit rim of a control under the pointer. */
bool rimAmber (juce::Colour c)
{
    return c.getAlpha() > 128 && c.getRed() > 150 && c.getGreen() > 90 && c.getRed() - c.getBlue() > 100;
}

/** A picture's pixels, row by row, for comparisons of many pairs. */
std::vector<juce::PixelARGB> pixelsOf (const juce::Image& picture)
{
    std::vector<juce::PixelARGB> pixels;
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
    pixels.reserve ((size_t) (picture.getWidth() * picture.getHeight()));
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            pixels.push_back (data.getPixelColour (x, y).getPixelARGB());
    return pixels;
}

/** Mean of the largest channel difference of each pixel, 0 for equal pictures, 255 at most. */
float meanPixelDistance (const std::vector<juce::PixelARGB>& a, const std::vector<juce::PixelARGB>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
    {
        const auto p = a[i], q = b[i];
        sum += std::max ({ std::abs (p.getAlpha() - q.getAlpha()), std::abs (p.getRed() - q.getRed()),
                           std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
    }
    return (float) (sum / (double) juce::jmax ((size_t) 1, a.size()));
}

/** The same for two pictures of one size. */
float meanPixelDistance (const juce::Image& a, const juce::Image& b)
{
    return meanPixelDistance (pixelsOf (a), pixelsOf (b));
}

/** The mean colour of what a picture draws: each pixel's colour weighted by its opacity. */
std::array<double, 3> meanColour (const juce::Image& picture)
{
    std::array<double, 3> sum {};
    double weight = 0.0;
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto c = data.getPixelColour (x, y);
            const auto alpha = c.getFloatAlpha();
            sum[0] += c.getRed() * alpha;
            sum[1] += c.getGreen() * alpha;
            sum[2] += c.getBlue() * alpha;
            weight += alpha;
        }
    for (auto& channel : sum)
        channel /= juce::jmax (1.0, weight);
    return sum;
}

/** A colour as CIELAB (D65) puts it: lightness 0-100 and the two colour axes. */
struct PedalLab
{
    double lightness = 0.0, a = 0.0, b = 0.0;

    double chroma() const { return std::hypot (a, b); }
    double hue() const { return std::fmod (std::atan2 (b, a) * 180.0 / juce::MathConstants<double>::pi + 360.0, 360.0); }
};

/** CIELAB of an sRGB colour (channels 0-255). */
PedalLab pedalLab (const std::array<double, 3>& colour)
{
    const auto linear = [] (double c) {
        c /= 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    };
    const auto r = linear (colour[0]), g = linear (colour[1]), b = linear (colour[2]);
    const auto f = [] (double t) { return t > 216.0 / 24389.0 ? std::cbrt (t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const auto fx = f ((0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047);
    const auto fy = f (0.2126729 * r + 0.7151522 * g + 0.0721750 * b);
    const auto fz = f ((0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883);
    return { 116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz) };
}

/** Whether two pedals' colours tell them apart at a glance: 30 degrees of hue or 25 of lightness
    apart. Two greys have no hue to tell them by. */
bool coloursApartAtAGlance (const PedalLab& p, const PedalLab& q)
{
    constexpr double hueApart = 30.0, lightnessApart = 25.0, greyChroma = 8.0;
    if (std::abs (p.lightness - q.lightness) >= lightnessApart)
        return true;
    if (p.chroma() < greyChroma && q.chroma() < greyChroma)
        return false;
    const auto hue = std::fmod (std::abs (p.hue() - q.hue()), 360.0);
    return std::min (hue, 360.0 - hue) >= hueApart;
}

juce::String describeLab (const PedalLab& c)
{
    return "L " + juce::String (c.lightness, 1) + ", hue " + juce::String (c.hue(), 1) + ", chroma "
           + juce::String (c.chroma(), 1);
}

/** The backgrounds of the effect editors drawn as pedals (stompboxes and wah rockers) in every
    built-in display configuration, by family (the picture's prefix: EFX, MOD, ...), one for
    each editor: a background that shares a switch body with one listed before it (a pedal's
    variant for another number of knobs) is the same pedal. */
std::map<juce::String, std::vector<juce::String>> pedalEditorsByFamily()
{
    const auto manifest = testsupport::manifestOptions();
    std::map<juce::String, std::set<juce::String>> bodiesOf;
    testsupport::forEachEditorEntry ([&] (const juce::String&, const juce::String&, const juce::var& entry) {
        const auto image = entry["image"].toString();
        const auto found = manifest.find (image);
        if (found == manifest.end() || found->second["style"] != "pedal")
            return;
        auto& bodies = bodiesOf[image];
        for (const auto& e : *entry["array"].getArray())
            if ((int) e["elementType"] == 4)
                bodies.insert (e["elementImage1"].toString());
    });
    std::map<juce::String, std::vector<juce::String>> families;
    std::set<juce::String> claimed;
    for (const auto& [image, bodies] : bodiesOf)
    {
        const bool known = std::any_of (bodies.begin(), bodies.end(), [&] (const auto& b) { return claimed.count (b) > 0; });
        claimed.insert (bodies.begin(), bodies.end());
        if (! known)
            families[image.upToFirstOccurrenceOf ("_", false, false).toUpperCase()].push_back (image);
    }
    return families;
}

juce::var decodePictureConfig (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data == nullptr ? juce::var() : juce::JSON::parse (juce::String::fromUTF8 (data, size));
}

/** The opaque key in a picture, measured along its middle row and column. */
juce::Rectangle<int> keyPlate (const juce::Image& picture)
{
    const auto opaque = [&] (int x, int y) { return picture.getPixelAt (x, y).getAlpha() > 128; };
    int left = 0, right = picture.getWidth(), top = 0, bottom = picture.getHeight();
    const auto midY = picture.getHeight() / 2;
    while (left < right && ! opaque (left, midY))
        ++left;
    while (right > left && ! opaque (right - 1, midY))
        --right;
    const auto midX = (left + right) / 2;
    while (top < bottom && ! opaque (midX, top))
        ++top;
    while (bottom > top && ! opaque (midX, bottom - 1))
        --bottom;
    return { left, top, right - left, bottom - top };
}
} // namespace

TEST (ResourcePictures, TickBoxesAreOneSquareTickedOnlyWhenOn)
{
    const auto off = testsupport::builtInPicture ("Setting_Toggle_N_png");
    const auto on = testsupport::builtInPicture ("Setting_Toggle_D_png");
    ASSERT_TRUE (off.isValid() && on.isValid());
    ASSERT_EQ (off.getBounds(), on.getBounds());
    const auto side = off.getWidth();
    ASSERT_EQ (side, off.getHeight());

    // A square, not a round switch: opaque near each corner and in the middle; one outline for both.
    const auto inset = side / 6;
    for (const auto& picture : { off, on })
        for (auto [x, y] : { std::pair { inset, inset }, { side - 1 - inset, inset }, { inset, side - 1 - inset },
                             { side - 1 - inset, side - 1 - inset }, { side / 2, side / 2 } })
            EXPECT_GT (picture.getPixelAt (x, y).getAlpha(), 200) << x << "," << y;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            ASSERT_LE (std::abs (off.getPixelAt (x, y).getAlpha() - on.getPixelAt (x, y).getAlpha()), 8) << x << "," << y;

    EXPECT_TRUE (pictureInkBounds (off, off.getBounds(), tickYellow).isEmpty()) << "the empty box shows yellow";
    const auto tick = pictureInkBounds (on, on.getBounds(), tickYellow);
    EXPECT_TRUE (on.getBounds().reduced (inset / 2).contains (tick)) << tick.toString();
    EXPECT_GE (tick.getWidth(), side / 2);
    EXPECT_GE (tick.getHeight(), side / 2);
}

TEST (ResourcePictures, SmallKeysCarryLargeCentredPictograms)
{
    // The collection's row keys (shown 13 x 13) and the harmonist's key steps (26 x 18), every
    // state: the pictogram fills most of the key and sits in its middle.
    struct KeyCase
    {
        const char* name;
        float share; ///< least part of the key's height the pictogram spans
    };
    const KeyCase cases[] = {
        { "UI_IR_Button_Import_N_png", 0.6f },    { "UI_IR_Button_Import_O_png", 0.6f },
        { "UI_IR_Button_Import_D_png", 0.6f },    { "UI_IR_Button_Delete_N_png", 0.6f },
        { "UI_IR_Button_Delete_O_png", 0.6f },    { "UI_IR_Button_Delete_D_png", 0.6f },
        { "UI_IR_Button_Confirm_N_png", 0.6f },   { "UI_IR_Button_Confirm_O_png", 0.6f },
        { "UI_IR_Button_Confirm_D_png", 0.6f },   { "Harmonist_Button_Left_n_png", 0.5f },
        { "Harmonist_Button_Left_d_png", 0.5f },  { "Harmonist_Button_Right_n_png", 0.5f },
        { "Harmonist_Button_Right_d_png", 0.5f },
    };
    for (const auto& c : cases)
    {
        const auto picture = testsupport::builtInPicture (c.name);
        ASSERT_TRUE (picture.isValid()) << c.name;
        const auto plate = keyPlate (picture);
        // Inside the rim, which turns amber under the pointer and when pressed.
        const auto glyph = pictureInkBounds (picture, plate.reduced (4), keyInk);
        if (glyph.isEmpty())
        {
            ADD_FAILURE() << c.name << " shows no pictogram in white or amber";
            continue;
        }
        EXPECT_GE ((float) glyph.getHeight(), (float) plate.getHeight() * c.share) << c.name << " " << glyph.toString();
        EXPECT_NEAR (glyph.toFloat().getCentreX(), plate.toFloat().getCentreX(), 1.5f) << c.name << " " << glyph.toString();
        EXPECT_NEAR (glyph.toFloat().getCentreY(), plate.toFloat().getCentreY(), 1.5f) << c.name << " " << glyph.toString();
    }

    // The three states of a row key look apart.
    for (const juce::String kind : { "Import", "Delete", "Confirm" })
    {
        const auto normal = testsupport::builtInPicture ("UI_IR_Button_" + kind + "_N_png");
        const auto over = testsupport::builtInPicture ("UI_IR_Button_" + kind + "_O_png");
        const auto down = testsupport::builtInPicture ("UI_IR_Button_" + kind + "_D_png");
        EXPECT_FALSE (samePixels (normal, over)) << kind;
        EXPECT_FALSE (samePixels (normal, down)) << kind;
        EXPECT_FALSE (samePixels (over, down)) << kind;
    }
}

TEST (ResourcePictures, PicturesOfDifferentThingsDiffer)
{
    // Each group: pictures the program shows for different choices or pages; those of a group
    // with a least distance differ at a glance (mean of each pixel's largest channel difference).
    struct DifferentThings
    {
        std::vector<juce::String> names;
        float leastDistance = 0.0f;
    };
    constexpr float atAGlance = 8.0f;
    std::vector<DifferentThings> groups = {
        { { "Guitar_G_Hbird_png", "Guitar_G_J15_png", "Guitar_M_D45_png", "Guitar_M_OM28_png", "Guitar_T814_png" } },
        { { "Setting_Image2_png", "Setting_Image2_1_png" } },
        { { "CMP_Studio_Comp_png", "EQ_Para_EQ_png" } },
        { { "WAH_Clyde1_png", "WAH_Cry_BB1_png", "WAH_V8471_png", "WAH_Horse_Wah1_png", "WAH_Octave_Shift1_png" } },
    };
    // The effect editors of one family: every pedal's look, not only the names on their switches.
    const auto families = pedalEditorsByFamily();
    for (const auto& [family, editors] : families)
    {
        groups.push_back ({ {}, atAGlance });
        for (const auto& editor : editors)
            groups.back().names.push_back (editor);
    }
    ASSERT_GE (families.size(), 6u);
    for (const auto& group : groups)
    {
        const auto& names = group.names;
        std::vector<juce::Image> pictures;
        std::vector<std::vector<juce::PixelARGB>> pixels;
        for (const auto& name : names)
        {
            pictures.push_back (testsupport::builtInPicture (name));
            ASSERT_TRUE (pictures.back().isValid()) << name;
            pixels.push_back (group.leastDistance > 0.0f ? pixelsOf (pictures.back()) : std::vector<juce::PixelARGB>());
        }
        for (size_t i = 0; i < names.size(); ++i)
            for (size_t j = i + 1; j < names.size(); ++j)
            {
                EXPECT_FALSE (samePixels (pictures[i], pictures[j])) << names[i] << " looks like " << names[j];
                if (group.leastDistance > 0.0f)
                {
                    EXPECT_GE (meanPixelDistance (pixels[i], pixels[j]), group.leastDistance)
                        << names[i] << " looks nearly like " << names[j];
                }
            }
    }
}

TEST (ResourcePictures, ThePedalsOfOneFamilyComeInColoursOfTheirOwn)
{
    // A user opening two drives in turn sees two pedals: the mean colours of any two editors'
    // backgrounds of a family lie apart in one channel at least.
    constexpr double leastStep = 20.0;
    const auto families = pedalEditorsByFamily();
    const std::map<juce::String, size_t> fewest = { { "EFX", 21 }, { "MOD", 15 }, { "DLY", 8 },
                                                    { "RVB", 6 },  { "CMP", 3 },  { "WAH", 5 } };
    for (const auto& [family, count] : fewest)
    {
        const auto found = families.find (family);
        EXPECT_GE (found == families.end() ? 0u : found->second.size(), count) << family;
    }
    for (const auto& [family, editors] : families)
    {
        std::vector<std::array<double, 3>> means;
        for (const auto& editor : editors)
        {
            const auto picture = testsupport::builtInPicture (editor);
            ASSERT_TRUE (picture.isValid()) << editor;
            means.push_back (meanColour (picture));
        }
        for (size_t i = 0; i < editors.size(); ++i)
            for (size_t j = i + 1; j < editors.size(); ++j)
            {
                double step = 0.0;
                for (size_t c = 0; c < 3; ++c)
                    step = std::max (step, std::abs (means[i][c] - means[j][c]));
                EXPECT_GE (step, leastStep) << family << ": " << editors[i] << " and " << editors[j]
                                            << " are nearly one colour";
            }
    }
}

TEST (ResourcePictures, PedalsUsersTookForOneAnotherWearColoursApartAtAGlance)
{
    // Pedals whose knobs stand in the same places on the same plate, named as the models' lists
    // name them: the mean colours of their editors' backgrounds lie 30 degrees of hue or 25 of
    // lightness apart, whatever finish or rim they wear.
    const std::vector<std::vector<juce::String>> lookalikes = {
        { "CLASSIC CHORUS", "ST.CHORUS" },
        { "T SCREAMER", "FULL-OD HP", "BRAVONE OD", "TURBO OD" },
        { "HALL", "ROOM" },
        { "RC BOOST", "RED DIST" },
        { "VIBRATO", "TREM" },
    };
    std::map<juce::String, std::set<juce::String>> backgroundsOf;
    testsupport::forEachEditorEntry ([&] (const juce::String&, const juce::String& editor, const juce::var& entry) {
        backgroundsOf[editor.fromFirstOccurrenceOf (". ", false, false)].insert (entry["image"].toString());
    });
    for (const auto& group : lookalikes)
    {
        std::vector<std::pair<juce::String, PedalLab>> pedals;
        for (const auto& name : group)
        {
            const auto& backgrounds = backgroundsOf[name];
            ASSERT_EQ (backgrounds.size(), 1u) << name << " is not one pedal of the built-in configurations";
            const auto picture = testsupport::builtInPicture (*backgrounds.begin());
            ASSERT_TRUE (picture.isValid()) << *backgrounds.begin();
            pedals.emplace_back (name, pedalLab (meanColour (picture)));
        }
        for (size_t i = 0; i < pedals.size(); ++i)
            for (size_t j = i + 1; j < pedals.size(); ++j)
                EXPECT_TRUE (coloursApartAtAGlance (pedals[i].second, pedals[j].second))
                    << pedals[i].first << " (" << describeLab (pedals[i].second) << ") looks like " << pedals[j].first
                    << " (" << describeLab (pedals[j].second) << ")";
    }
}

TEST (ResourcePictures, PedalsOfAFamilyNearInColourDifferInPlateWindowStripeOrTwoTone)
{
    // Two stompbox editors of a family whose backgrounds' mean colours lie less than 30 degrees of
    // hue and 25 of lightness apart differ in what the eye tells pedals by: the name plate, a
    // window, a band across the face or a second enamel. Finish, rim and corners alone are not
    // enough.
    const auto families = pedalEditorsByFamily();
    const auto manifest = testsupport::manifestOptions();
    const auto shapeOf = [&] (const juce::String& image) {
        const auto& options = manifest.at (image);
        return juce::StringArray { options.getValue ("plate", "lines"), options.getValue ("window", "none"),
                                   options.containsKey ("stripe") ? "stripe" : "-",
                                   options.containsKey ("lower") ? "two-tone" : "-" }
            .joinIntoString (" ");
    };
    for (const juce::String family : { "EFX", "MOD", "DLY", "RVB", "CMP" })
    {
        const auto found = families.find (family);
        ASSERT_TRUE (found != families.end()) << family;
        const auto& editors = found->second;
        std::vector<PedalLab> colours;
        for (const auto& editor : editors)
        {
            const auto picture = testsupport::builtInPicture (editor);
            ASSERT_TRUE (picture.isValid()) << editor;
            ASSERT_TRUE (manifest.count (editor) > 0) << editor;
            colours.push_back (pedalLab (meanColour (picture)));
        }
        for (size_t i = 0; i < editors.size(); ++i)
            for (size_t j = i + 1; j < editors.size(); ++j)
            {
                if (! coloursApartAtAGlance (colours[i], colours[j]))
                {
                    EXPECT_NE (shapeOf (editors[i]), shapeOf (editors[j]))
                        << family << ": " << editors[i] << " (" << describeLab (colours[i]) << ") and " << editors[j]
                        << " (" << describeLab (colours[j]) << ") are near in colour and alike in shape";
                }
            }
    }
}

TEST (ResourcePictures, LocalisedRoutingPicturesCarryTheirLanguage)
{
    const char* const endings[] = { "_CN", "_French", "_German", "_Italian", "_Korean", "_Spanish", "_Russian" };
    for (const juce::String base : { "Setting_Image2", "Setting_Image2_1" })
    {
        const auto english = testsupport::builtInPicture (base + "_png");
        ASSERT_TRUE (english.isValid()) << base;
        for (const auto* ending : endings)
        {
            const auto language = testsupport::builtInPicture (base + ending + "_png");
            ASSERT_TRUE (language.isValid()) << base << ending;
            EXPECT_FALSE (samePixels (english, language)) << base << ending << " shows the English picture";
        }
    }
}

TEST (ResourcePictures, ExportAndImportArrowsStandUpright)
{
    // An arrow pointing straight up or down over a tray is its own mirror image; a head
    // turned sideways is not.
    for (const auto* name : { "button_export_n_png", "button_import_n_png", "button_export1_n_png",
                               "button_import_d_png" })
    {
        const auto picture = testsupport::builtInPicture (name);
        ASSERT_TRUE (picture.isValid()) << name;
        int drawn = 0, unmatched = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                const auto here = picture.getPixelAt (x, y).getPixelARGB();
                drawn += here.getAlpha() > 128 ? 1 : 0;
                const auto mirrored = picture.getPixelAt (picture.getWidth() - 1 - x, y).getPixelARGB();
                unmatched += clearlyDifferent (here, mirrored) ? 1 : 0;
            }
        ASSERT_GT (drawn, 0) << name;
        EXPECT_LE (unmatched, drawn / 50)
            << name << ": " << unmatched << " of " << drawn << " drawn pixels lack their mirror";
    }
}

TEST (ResourcePictures, WahEditorsAreRockersWhoseTreadleMeetsTheBackground)
{
    // The editor lays the switch picture (shown at its own size) over the lower part of the
    // background (shown at half size): the two meet without a seam, and pressing rocks the
    // whole treadle, which changes far more of the picture than a footswitch (a 170th) does.
    // Every type of the wah slot is such a rocker, each in a look of its own.
    constexpr int switchElement = 4;
    for (const auto* file : { "KR58_DisplayConfig_json", "KR58MK2_DisplayConfig_json" })
    {
        const auto config = decodePictureConfig (file);
        ASSERT_TRUE (config.isObject()) << file;
        std::vector<std::pair<const char*, juce::Image>> treadles;
        for (const auto* name : { "1. CLYDE", "2. CRY BB", "3. V847", "4. HORSE WAH", "5. OCTAVE-SHIFT" })
        {
            SCOPED_TRACE (juce::String (file) + " " + name);
            const auto& entry = config[name];
            ASSERT_TRUE (entry.isObject());
            const auto background = testsupport::builtInPicture (entry["image"].toString());
            ASSERT_TRUE (background.isValid());
            const juce::var* body = nullptr;
            for (const auto& e : *entry["array"].getArray())
                if ((int) e["elementType"] == switchElement)
                    body = &e;
            ASSERT_NE (body, nullptr);
            const auto normal = testsupport::builtInPicture ((*body)["elementImage1"].toString());
            const auto pressed = testsupport::builtInPicture ((*body)["elementImage2"].toString());
            ASSERT_TRUE (normal.isValid() && pressed.isValid());
            const int top = (*body)["elementY"];
            const int scale = background.getWidth() / (int) (*body)["elementWidth"];

            int compared = 0, apart = 0;
            for (int y = 1; y <= 4; ++y)
                for (int x = 0; x < normal.getWidth(); ++x)
                {
                    const auto own = normal.getPixelAt (x, y).getPixelARGB();
                    const auto under = background.getPixelAt (x * scale, (top + y) * scale).getPixelARGB();
                    if (own.getAlpha() < 128 && under.getAlpha() < 128)
                        continue;
                    ++compared;
                    apart += clearlyDifferent (own, under) ? 1 : 0;
                }
            ASSERT_GT (compared, 0);
            EXPECT_LE (apart * 20, compared)
                << apart << " of " << compared << " pixels along the switch's top edge differ from the background";

            int drawn = 0, moved = 0;
            for (int y = 0; y < normal.getHeight(); ++y)
                for (int x = 0; x < normal.getWidth(); ++x)
                {
                    const auto a = normal.getPixelAt (x, y).getPixelARGB();
                    const auto b = pressed.getPixelAt (x, y).getPixelARGB();
                    drawn += a.getAlpha() > 128 ? 1 : 0;
                    moved += a.getAlpha() > 128 && clearlyDifferent (a, b) ? 1 : 0;
                }
            EXPECT_GE (moved * 40, drawn) << "pressing changes " << moved << " of " << drawn << " pixels";
            treadles.emplace_back (name, normal);
        }

        // Apart in more than the name on the heel: compared above it.
        for (size_t i = 0; i < treadles.size(); ++i)
            for (size_t j = i + 1; j < treadles.size(); ++j)
            {
                const auto& a = treadles[i].second;
                const auto& b = treadles[j].second;
                ASSERT_EQ (a.getBounds(), b.getBounds());
                const auto above = a.getBounds().withHeight (a.getHeight() * 4 / 5);
                EXPECT_GE (meanPixelDistance (a.getClippedImage (above), b.getClippedImage (above)), 20.0f)
                    << file << ": " << treadles[i].first << " looks like " << treadles[j].first;
            }
    }
}

TEST (ResourcePictures, PatchLevelAndSendReturnTilesAreDrawnLikeTheVolumeTile)
{
    // The later models' PL tile, the KR58 family's S/R tile and the VOL tile beside it are
    // controls of the row, not effects: a pictogram in amber on the dark tile over a light
    // name, not a coloured pedal body. Shares of the tile's drawn pixels: warm (the amber
    // pictogram, a pedal's body and light) and neither warm nor grey.
    struct Shares
    {
        float warm = 0.0f, other = 0.0f;
    };
    const auto sharesOf = [] (const juce::Image& tile)
    {
        int drawn = 0, warm = 0, other = 0;
        for (int y = 0; y < tile.getHeight(); ++y)
            for (int x = 0; x < tile.getWidth(); ++x)
            {
                const auto p = tile.getPixelAt (x, y).getPixelARGB();
                if (p.getAlpha() < 200)
                    continue;
                ++drawn;
                const auto high = std::max ({ p.getRed(), p.getGreen(), p.getBlue() });
                const auto low = std::min ({ p.getRed(), p.getGreen(), p.getBlue() });
                if (p.getRed() - p.getBlue() > 60)
                    ++warm;
                else if (high - low > 24)
                    ++other;
            }
        return Shares { (float) warm / (float) juce::jmax (1, drawn), (float) other / (float) juce::jmax (1, drawn) };
    };

    const auto volume = testsupport::builtInPicture ("_Icon_Common_PL_KR580_png");
    ASSERT_TRUE (volume.isValid());
    const auto v = sharesOf (volume);
    ASSERT_GT (v.warm, 0.0f) << "the VOL tile shows no amber pictogram";

    struct Tile
    {
        const char* name;
        int width, height; // the PL tile is shown at half its size, as large as the row's other small blocks
    };
    for (const auto& tile : { Tile { "_Icon_Common_PL_png", 90, 130 }, Tile { "_Icon_Common_SR_png", 112, 162 } })
    {
        SCOPED_TRACE (tile.name);
        const auto picture = testsupport::builtInPicture (tile.name);
        ASSERT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getWidth(), tile.width);
        EXPECT_EQ (picture.getHeight(), tile.height);

        const auto l = sharesOf (picture);
        EXPECT_GE (l.warm, v.warm * 0.5f) << "the tile's pictogram is faint: " << l.warm << " against " << v.warm;
        EXPECT_LE (l.warm, v.warm * 1.6f) << "the tile is largely warm colour, as a pedal body is: " << l.warm
                                          << " against " << v.warm;
        EXPECT_LE (l.other, v.other + 0.01f) << "the tile carries colours the VOL tile has not: " << l.other
                                             << " against " << v.other;
    }
}

TEST (ResourcePictures, PressedFaderCapsKeepTheLitRimAndAddTheirOwnCue)
{
    struct CapSet
    {
        const char* normal;
        const char* over;
        const char* down;
    };
    const CapSet sets[] = {
        { "PatchLevel_KR58_Slider_normal_png", "PatchLevel_KR58_Slider_over_png", "PatchLevel_KR58_Slider_down_png" },
        { "SendReturn_Slider_normal_png", "SendReturn_Slider_over_png", "SendReturn_Slider_down_png" },
        { "Setting_Volume_Button_n_png", "Setting_Volume_Button_o_png", "Setting_Volume_Button_d_png" },
        { "ToolBar_Volume_Button_n_png", "ToolBar_Volume_Button_m_png", "ToolBar_Volume_Button_d_png" },
    };
    for (const auto& set : sets)
    {
        const auto normal = testsupport::builtInPicture (set.normal);
        const auto over = testsupport::builtInPicture (set.over);
        const auto down = testsupport::builtInPicture (set.down);
        ASSERT_TRUE (normal.isValid() && over.isValid() && down.isValid()) << set.normal;
        ASSERT_TRUE (normal.getBounds() == over.getBounds() && normal.getBounds() == down.getBounds()) << set.normal;

        EXPECT_GE (meanPixelDistance (normal, down), meanPixelDistance (normal, over))
            << set.down << " is nearer to " << set.normal << " than " << set.over << " is";

        int rim = 0, kept = 0;
        for (int y = 0; y < normal.getHeight(); ++y)
            for (int x = 0; x < normal.getWidth(); ++x)
                if (rimAmber (over.getPixelAt (x, y)) && ! rimAmber (normal.getPixelAt (x, y)))
                {
                    ++rim;
                    kept += rimAmber (down.getPixelAt (x, y)) ? 1 : 0;
                }
        ASSERT_GT (rim, 0) << set.over << " shows no lit rim";
        EXPECT_GE (kept * 10, rim * 9) << set.down << " keeps " << kept << " of the " << rim << " rim pixels";
    }
}

TEST (ResourcePictures, UserIconIsAnUprightFigure)
{
    // Head over shoulders, apart, the shoulders the wider, the figure its own mirror image.
    const auto picture = testsupport::builtInPicture ("Preset_Icon_User_png");
    ASSERT_TRUE (picture.isValid());
    std::vector<std::pair<int, int>> rows; // first and last inked x of each inked row, by row
    std::vector<int> inkedRows;
    int drawn = 0, unmatched = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
    {
        int first = -1, last = -1;
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto here = picture.getPixelAt (x, y).getPixelARGB();
            if (here.getAlpha() > 128)
            {
                first = first < 0 ? x : first;
                last = x;
                ++drawn;
            }
            const auto mirrored = picture.getPixelAt (picture.getWidth() - 1 - x, y).getPixelARGB();
            unmatched += clearlyDifferent (here, mirrored) ? 1 : 0;
        }
        if (first >= 0)
        {
            rows.emplace_back (first, last);
            inkedRows.push_back (y);
        }
    }
    ASSERT_GT (drawn, 0);
    EXPECT_LE (unmatched, drawn / 50) << unmatched << " of " << drawn << " drawn pixels lack their mirror";

    // Two runs of inked rows: the head, a gap, the shoulders.
    size_t split = 0;
    for (size_t i = 1; i < inkedRows.size(); ++i)
        if (inkedRows[i] != inkedRows[i - 1] + 1)
        {
            EXPECT_EQ (split, 0u) << "more than two parts";
            split = i;
        }
    ASSERT_GT (split, 0u) << "head and shoulders run into each other";
    int headWidth = 0, shouldersWidth = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& width = i < split ? headWidth : shouldersWidth;
        width = std::max (width, rows[i].second - rows[i].first + 1);
    }
    EXPECT_GT (shouldersWidth * 10, headWidth * 14) << "head " << headWidth << ", shoulders " << shouldersWidth;
}

namespace
{
bool lightInk (juce::PixelARGB p)
{
    return p.getAlpha() > 200 && std::min ({ p.getRed(), p.getGreen(), p.getBlue() }) > 180;
}
bool amberInk (juce::PixelARGB p)
{
    return p.getAlpha() > 200 && p.getRed() > 200 && p.getGreen() > 120 && p.getBlue() < 100;
}
bool drawnInk (juce::PixelARGB p) { return p.getAlpha() > 128; }
} // namespace

TEST (ResourcePictures, LooperUndoAndRedoAreArrowsTurningBack)
{
    // "<" and ">" read as back and next. Undo is an arrow whose head points back at the top and
    // whose line turns round and comes back below it, towards the head's side; redo the same,
    // mirrored. The pictogram is white on the normal key and amber on the pressed one.
    struct Case
    {
        const char* name;
        bool headLeft;
        bool (*ink) (juce::PixelARGB);
    };
    const Case cases[] = { { "UI_Drum_Button_Undo_N_png", true, lightInk },
                           { "UI_Drum_Button_Undo_D_png", true, amberInk },
                           { "UI_Drum_Button_Redo_N_png", false, lightInk },
                           { "UI_Drum_Button_Redo_D_png", false, amberInk } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto picture = testsupport::builtInPicture (c.name);
        ASSERT_TRUE (picture.isValid());
        // The key's face, inside its rim and above the pressed key's amber bar.
        const auto face = picture.getBounds().reduced (picture.getWidth() / 5, picture.getHeight() / 5);
        const auto glyph = pictureInkBounds (picture, face, c.ink);
        ASSERT_GE (glyph.getWidth(), 8) << glyph.toString();
        ASSERT_GE (glyph.getHeight(), 8) << glyph.toString();

        // The head: the inked rows of the outermost columns on its side lie in the upper part.
        const auto tipColumns = glyph.getWidth() / 8;
        const auto tip = c.headLeft ? glyph.withWidth (tipColumns) : glyph.withLeft (glyph.getRight() - tipColumns);
        const auto head = pictureInkBounds (picture, tip, c.ink);
        EXPECT_LT (head.getCentreY(), glyph.getY() + glyph.getHeight() * 2 / 5)
            << "the head's tip " << head.toString() << " is not at the top of " << glyph.toString();

        // The line's return: the lowest rows reach back past the middle towards the head's side.
        const auto bottom = pictureInkBounds (picture, glyph.withTop (glyph.getBottom() - glyph.getHeight() / 6), c.ink);
        ASSERT_FALSE (bottom.isEmpty());
        if (c.headLeft)
            EXPECT_LT (bottom.getX(), glyph.getCentreX()) << bottom.toString() << " in " << glyph.toString();
        else
            EXPECT_GT (bottom.getRight(), glyph.getCentreX()) << bottom.toString() << " in " << glyph.toString();
    }
}

TEST (ResourcePictures, ToolbarPedalGlyphIsSizedAndCentredLikeItsNeighbours)
{
    // In each state the pedal button's glyph is about as large as the glyphs of the toolbar
    // buttons beside it and sits where theirs do: light, white under the pointer, amber pressed.
    struct State
    {
        const char* ending;
        bool (*ink) (juce::PixelARGB);
    };
    const State states[] = { { "n", drawnInk }, { "m", lightInk }, { "d", amberInk } };
    const char* const neighbours[] = { "setting", "save", "export", "import", "drum" };
    const auto glyphOf = [] (const juce::String& name, bool (*ink) (juce::PixelARGB))
    {
        const auto picture = testsupport::builtInPicture (name);
        // Inside the pressed button's amber rim.
        return picture.isValid() ? pictureInkBounds (picture, picture.getBounds().reduced (9), ink) : juce::Rectangle<int>();
    };
    for (const auto& state : states)
    {
        SCOPED_TRACE (state.ending);
        const auto pedal = glyphOf (juce::String ("button_pedal_") + state.ending + "_png", state.ink);
        ASSERT_FALSE (pedal.isEmpty());
        int narrowest = 1000, widest = 0, lowest = 1000, tallest = 0;
        float centreX = 0.0f, centreY = 0.0f;
        for (const auto* neighbour : neighbours)
        {
            const auto other = glyphOf (juce::String ("button_") + neighbour + "_" + state.ending + "_png", state.ink);
            ASSERT_FALSE (other.isEmpty()) << neighbour;
            narrowest = std::min (narrowest, other.getWidth());
            widest = std::max (widest, other.getWidth());
            lowest = std::min (lowest, other.getHeight());
            tallest = std::max (tallest, other.getHeight());
            centreX += other.toFloat().getCentreX() / (float) std::size (neighbours);
            centreY += other.toFloat().getCentreY() / (float) std::size (neighbours);
        }
        EXPECT_GE (pedal.getWidth(), narrowest - 2) << pedal.toString();
        EXPECT_LE (pedal.getWidth(), widest + 2) << pedal.toString();
        EXPECT_GE (pedal.getHeight(), lowest - 2) << pedal.toString();
        EXPECT_LE (pedal.getHeight(), tallest + 2) << pedal.toString();
        EXPECT_NEAR (pedal.toFloat().getCentreX(), centreX, 2.0f) << pedal.toString();
        EXPECT_NEAR (pedal.toFloat().getCentreY(), centreY, 2.0f) << pedal.toString();
    }
}
