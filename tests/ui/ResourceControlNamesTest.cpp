// The controls' names are printed on the pictures they stand on, as on a real pedal: every
// control of every built-in display configuration has its name next to it on its background
// (the English text of its language key, or a printed name where the key is empty), inside
// the picture, off every element of the entry and apart from the other names, large enough
// to read at 80 % zoom; and the embedded picture really carries letters there. On a stompbox
// the names and the knobs' value arcs stay on its face, off the rim, and on every pedal the
// names stand out from the face under them. The names' places come from the picture manifest
// (labels=, face=), the pictures from the built-in resources.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "support/ui/BuiltInResources.h"
#include "support/ui/Pixels.h"
#include "support/PictureManifest.h"

#include <map>
#include <set>
#include <vector>

namespace
{
constexpr int faderElement = 3;
constexpr int absoluteKinds[] = { 91, 92, 93, 96, 97 };  // placed in editor coordinates
constexpr int namedKinds[] = { 2, faderElement, 5, 7, 9, 90 };
constexpr int scale = 2;                // backgrounds are drawn at half their picture size
constexpr int editorW = 734, editorH = 735;
constexpr float smallestZoom = 0.8f;
constexpr float legibleHeight = 8.5f;   // font height at the smallest zoom, screen pixels
constexpr float letterContrast = 0.45f; // brightness range inside a name's box

struct PrintedName
{
    juce::Rectangle<float> box; // picture pixels, the capitals' box
    float height = 0.0f;        // font height, picture pixels
    juce::Point<int> anchor;    // centre of the control named, picture pixels
    juce::String text;
};

juce::File manifestFolder()
{
    return juce::File (MAROVISTA_TESTDATA_DIR).getParentDirectory().getParentDirectory().getChildFile ("src/resources/manifest");
}

/** Resource name -> printed names, from every manifest line with labels=. */
std::map<juce::String, std::vector<PrintedName>> readPrintedNames()
{
    std::map<juce::String, std::vector<PrintedName>> names;
    for (const auto& file : manifestFolder().findChildFiles (juce::File::findFiles, false, "*.txt"))
    {
        juce::StringArray lines;
        file.readLines (lines);
        for (const auto& line : lines)
        {
            const auto labels = line.fromFirstOccurrenceOf ("labels=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
            if (labels.isEmpty())
                continue;
            const auto resource = line.upToFirstOccurrenceOf (" ", false, false).replaceCharacter ('.', '_');
            for (const auto& item : juce::StringArray::fromTokens (labels, "|", ""))
            {
                const auto f = juce::StringArray::fromTokens (item, ",", "");
                if (f.size() != 8)
                {
                    ADD_FAILURE() << file.getFileName() << ": bad label " << item;
                    continue;
                }
                names[resource].push_back ({ { f[0].getFloatValue(), f[1].getFloatValue(), f[2].getFloatValue(), f[3].getFloatValue() },
                                             f[4].getFloatValue(),
                                             { f[5].getIntValue(), f[6].getIntValue() },
                                             f[7] });
            }
        }
    }
    return names;
}

std::map<juce::String, juce::String> englishTexts()
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("language_en_txt", size);
    std::map<juce::String, juce::String> texts;
    if (data == nullptr)
        return texts;
    for (auto line : juce::StringArray::fromLines (juce::String::fromUTF8 (data, size)))
    {
        line = line.trim();
        if (! line.startsWithChar ('"') || ! line.contains ("\"=\""))
            continue;
        texts[line.substring (1).upToFirstOccurrenceOf ("\"=\"", false, false)] =
            line.fromFirstOccurrenceOf ("\"=\"", false, false).dropLastCharacters (1);
    }
    return texts;
}

juce::Font labelFont (float height)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("Bold_ttf", size);
    static const auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    return juce::Font (face).withHeight (height);
}

float brightnessRange (const juce::Image& picture, juce::Rectangle<int> box)
{
    float low = 1.0f, high = 0.0f;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
        {
            const auto b = picture.getPixelAt (x, y).getPerceivedBrightness();
            low = juce::jmin (low, b);
            high = juce::jmax (high, b);
        }
    return high - low;
}

bool contains (const int* begin, const int* end, int kind)
{
    return std::find (begin, end, kind) != end;
}

/** A stompbox's face: the flat enamel inside its rim (picture pixels) and its corner radius. */
struct StompFace
{
    juce::Rectangle<float> box;
    float radius = 0.0f;
};

/** Whether a circle lies on the face, margin clear of its edge: its centre on the face shrunk by
    radius and margin (a rectangle whose corners are rounded by what is left of the face's). */
bool circleOnFace (juce::Point<float> centre, float radius, const StompFace& face, float margin)
{
    const auto inset = radius + margin;
    const auto left = face.box.getX() + inset, right = face.box.getRight() - inset;
    const auto top = face.box.getY() + inset, bottom = face.box.getBottom() - inset;
    if (centre.x < left || centre.x > right || centre.y < top || centre.y > bottom)
        return false;
    const auto corner = juce::jmax (0.0f, face.radius - inset);
    const juce::Point<float> nearest (juce::jlimit (left + corner, juce::jmax (left + corner, right - corner), centre.x),
                                      juce::jlimit (top + corner, juce::jmax (top + corner, bottom - corner), centre.y));
    return centre.getDistanceFrom (nearest) <= corner + 0.01f;
}

/** How far a knob strip's value arc reaches from the knob's centre, as a share of the knob's
    size: measured on its first frame (frames twice the knob's size, twelve a row). */
float arcReach (const juce::Image& strip)
{
    const auto cell = strip.getWidth() / 12;
    const auto centre = (float) cell / 2.0f;
    float reach = 0.0f;
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x)
            if (strip.getPixelAt (x, y).getAlpha() > 64)
                reach = juce::jmax (reach, juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f)
                                               .getDistanceFrom ({ centre, centre }));
    return reach / (float) cell;
}
} // namespace

TEST (ResourceControlNames, EveryControlIsNamedOnThePictureItStandsOn)
{
    const auto printed = readPrintedNames();
    const auto english = englishTexts();
    ASSERT_FALSE (english.empty());
    std::map<juce::String, juce::Image> pictures;
    int controls = 0, faders = 0;

    testsupport::forEachEditorEntry ([&] (const juce::String& resource, const juce::String& editor, const juce::var& entry) {
        const auto where = editor + " (" + resource + ")";
        const auto image = entry["image"].toString();
        const auto* elements = entry["array"].getArray();
        ASSERT_NE (elements, nullptr) << where;

        auto& picture = pictures[image];
        if (! picture.isValid())
            picture = testsupport::builtInPicture (image);
        ASSERT_TRUE (picture.isValid()) << where << ": " << image;
        const auto found = printed.find (image);
        const auto& names = found == printed.end() ? std::vector<PrintedName>() : found->second;

        // Every element's place on the background, in picture pixels.
        const int shownW = picture.getWidth() / scale, shownH = picture.getHeight() / scale;
        const auto left = juce::roundToInt (editorW * (double) entry["x"]) - shownW / 2;
        const auto pointY = juce::roundToInt (editorH * (double) entry["y"]);
        const auto top = (int) entry["pointType"] == 1 ? pointY - shownH / 2 : pointY;
        std::vector<juce::Rectangle<float>> boxes;
        for (const auto& e : *elements)
        {
            const auto kind = (int) e["elementType"];
            const bool absolute = contains (std::begin (absoluteKinds), std::end (absoluteKinds), kind);
            boxes.push_back (juce::Rectangle<float> ((float) ((int) e["elementX"] - (absolute ? left : 0)),
                                                     (float) ((int) e["elementY"] - (absolute ? top : 0)),
                                                     (float) (int) e["elementWidth"], (float) (int) e["elementHeight"])
                             * (float) scale);
        }

        for (const auto& e : *elements)
        {
            const auto kind = (int) e["elementType"];
            if (! contains (std::begin (namedKinds), std::end (namedKinds), kind))
                continue;
            ++controls;
            const juce::Point<int> centre ((int) e["elementX"] * scale + (int) e["elementWidth"],
                                           (int) e["elementY"] * scale + (int) e["elementHeight"]);
            const auto key = e["languageKey"].toString();
            const auto name = std::find_if (names.begin(), names.end(), [&] (const auto& n) { return n.anchor == centre; });
            if (name == names.end())
            {
                ADD_FAILURE() << where << ": " << image << " has no name for the control at " << centre.toString()
                              << " (" << key << ")";
                continue;
            }
            const auto what = where + ": \"" + name->text + "\" on " + image;
            if (key.isNotEmpty())
            {
                EXPECT_EQ (name->text, english.count (key) > 0 ? english.at (key) : "(no English text)") << what;
            }

            EXPECT_TRUE (picture.getBounds().toFloat().contains (name->box)) << what;
            for (const auto& box : boxes)
                EXPECT_FALSE (box.intersects (name->box)) << what << " covers the element at " << box.toString();
            for (const auto& other : names)
                EXPECT_TRUE (&other == &*name || ! other.box.intersects (name->box)) << what << " runs into \"" << other.text << "\"";

            EXPECT_GE (name->height / (float) scale * smallestZoom, legibleHeight) << what;
            EXPECT_LE (labelFont (name->height).getStringWidthFloat (name->text), name->box.getWidth() + 1.0f) << what;
            EXPECT_GE (brightnessRange (picture, name->box.toNearestInt()), letterContrast) << what << ": no letters drawn";

            if (kind == faderElement)
            {
                // The slot the thumb slides in, under the thumb's centre line halfway down.
                ++faders;
                const auto slot = picture.getPixelAt ((int) e["elementX"] * scale + (int) e["elementWidth"] / 2, centre.y);
                EXPECT_LT (slot.getPerceivedBrightness(), 0.25f) << where << ": " << image << " has no fader slot at "
                                                                  << centre.toString();
            }
        }
    });
    EXPECT_GT (controls, 2000);
    EXPECT_GT (faders, 60);
}

TEST (ResourceControlNames, EveryPedalPrintsItsNamesInAnInkItsFaceSetsOff)
{
    // Each pedal prints its names in the ink its own enamel needs, dark on a light one and light on
    // a dark one. On every pedal editor of every model the letters stand out from the face where
    // they stand by 4.5:1 or more: the face's mean colour in a band round the name's box (on a
    // stompbox only its face, clear of the lit edge and the rim), which is drawn lighter at the
    // top than the enamel, against the pixel of the box that stands out most from it.
    constexpr double leastContrast = 4.5;
    constexpr int bandFrom = 2, bandTo = 5; // picture pixels round the name's box
    constexpr float faceEdge = 4.0f;        // picture pixels of the face's edge kept out of the band
    const auto printed = readPrintedNames();
    const auto manifest = testsupport::manifestOptions();
    std::set<juce::String> pedals;
    int names = 0;

    testsupport::forEachEditorEntry ([&] (const juce::String&, const juce::String& editor, const juce::var& entry) {
        const auto image = entry["image"].toString();
        const auto found = manifest.find (image);
        if (found == manifest.end() || found->second["style"] != "pedal" || ! pedals.insert (image).second)
            return;
        const auto picture = testsupport::builtInPicture (image);
        ASSERT_TRUE (picture.isValid()) << editor << ": " << image;
        const auto f = juce::StringArray::fromTokens (found->second["face"], ",", "");
        const bool stompbox = f.size() == 5; // a rocker prints its names on a plate of its own
        const StompFace face { stompbox ? juce::Rectangle<float> (f[0].getFloatValue(), f[1].getFloatValue(),
                                                                  f[2].getFloatValue(), f[3].getFloatValue())
                                        : juce::Rectangle<float>(),
                               stompbox ? f[4].getFloatValue() : 0.0f };

        const auto named = printed.find (image);
        for (const auto& name : named == printed.end() ? std::vector<PrintedName>() : named->second)
        {
            const auto box = name.box.toNearestInt();
            const auto inner = box.expanded (bandFrom);
            double red = 0.0, green = 0.0, blue = 0.0;
            int counted = 0;
            for (int y = box.getY() - bandTo; y < box.getBottom() + bandTo; ++y)
                for (int x = box.getX() - bandTo; x < box.getRight() + bandTo; ++x)
                {
                    if (inner.contains (x, y) || ! picture.getBounds().contains (x, y)
                        || (stompbox && ! circleOnFace ({ (float) x + 0.5f, (float) y + 0.5f }, 0.0f, face, faceEdge)))
                        continue;
                    const auto c = picture.getPixelAt (x, y);
                    red += c.getRed();
                    green += c.getGreen();
                    blue += c.getBlue();
                    ++counted;
                }
            ASSERT_GT (counted, 0) << image << " \"" << name.text << "\"";
            const juce::Colour ground ((juce::uint8) juce::roundToInt (red / counted),
                                       (juce::uint8) juce::roundToInt (green / counted),
                                       (juce::uint8) juce::roundToInt (blue / counted));
            double strongest = 1.0;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    strongest = juce::jmax (strongest, testsupport::contrastRatio (picture.getPixelAt (x, y), ground));
            ++names;
            EXPECT_GE (strongest, leastContrast) << editor << " on " << image << ": \"" << name.text << "\" on "
                                                 << ground.toDisplayString (false) << " at " << box.toString();
        }
    });
    EXPECT_GT (pedals.size(), 55u);
    EXPECT_GT (names, 150);
}

TEST (ResourceControlNames, OnAStompboxNamesAndKnobArcsStayOnTheFace)
{
    // Every stompbox editor of every model: its printed names and the value arcs round its knobs
    // lie on the face a picture pixel or more inside its edge, never on the rim.
    constexpr float clearance = 2.0f; // picture pixels, one shown pixel
    const auto printed = readPrintedNames();
    const auto manifest = testsupport::manifestOptions();
    std::map<juce::String, float> reaches;
    std::set<juce::String> faces;
    int names = 0, knobs = 0;

    testsupport::forEachEditorEntry ([&] (const juce::String& resource, const juce::String& editor, const juce::var& entry) {
        const auto image = entry["image"].toString();
        const auto found = manifest.find (image);
        if (found == manifest.end() || found->second["style"] != "pedal" || found->second["look"] == "rocker")
            return;
        const auto where = editor + " (" + resource + ") on " + image;
        const auto f = juce::StringArray::fromTokens (found->second["face"], ",", "");
        if (f.size() != 5)
        {
            ADD_FAILURE() << where << ": the stompbox declares no face";
            return;
        }
        const StompFace face { { f[0].getFloatValue(), f[1].getFloatValue(), f[2].getFloatValue(), f[3].getFloatValue() },
                               f[4].getFloatValue() };
        faces.insert (image);

        const auto named = printed.find (image);
        for (const auto& name : named == printed.end() ? std::vector<PrintedName>() : named->second)
        {
            ++names;
            for (const auto& corner : { name.box.getTopLeft(), name.box.getTopRight(), name.box.getBottomLeft(),
                                        name.box.getBottomRight() })
                EXPECT_TRUE (circleOnFace (corner, 0.0f, face, clearance))
                    << where << ": \"" << name.text << "\" at " << name.box.toString() << " runs onto the rim";
        }
        for (const auto& e : *entry["array"].getArray())
        {
            if ((int) e["elementType"] != 2)
                continue;
            ++knobs;
            const auto strip = e["elementImage1"].toString();
            if (reaches.count (strip) == 0)
                reaches[strip] = arcReach (testsupport::builtInPicture (strip));
            const auto size = (float) (int) e["elementWidth"] * scale;
            const juce::Point<float> centre ((float) ((int) e["elementX"] * scale) + size / 2.0f,
                                             (float) ((int) e["elementY"] * scale) + size / 2.0f);
            EXPECT_TRUE (circleOnFace (centre, reaches[strip] * size, face, clearance))
                << where << ": the arc of the knob at " << centre.toString() << " runs onto the rim";
        }
    });
    EXPECT_GT (faces.size(), 50u);
    EXPECT_GT (names, 150);
    EXPECT_GT (knobs, 150);
}
