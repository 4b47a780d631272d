/*
 * Supplies the shared drawing pieces for the pictures: fonts chosen by script, translated
 * captions, and shaded plates, knobs, lamps and footswitches. Text takes a path of its own:
 * captionFor settles the wording with the help of CaptionBook, and drawFittedCaption asks ArtFonts
 * for a face and sizes it to the box. The shapes are painted straight onto the caller's Graphics
 * from back to front, so the order of the steps inside each function is part of the result. Sizes
 * are mostly shares of the given area, often with a lower limit that keeps lines visible in small
 * pictures.
 */
#include "ArtKit.h"

namespace artgen
{
namespace
{
// Gives null for a missing, unreadable or empty file, which forText later answers with a system
// font.
juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data) || data.getSize() == 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// Covers the Jamo letters, the compatibility Jamo and the composed syllables. The middle range
// also lies inside the one isCjk accepts, so callers must test for Hangul first.
bool isHangul (juce::juce_wchar c)
{
    return (c >= 0x1100 && c <= 0x11ff) || (c >= 0x3130 && c <= 0x318f) || (c >= 0xac00 && c <= 0xd7af);
}

// The first range is wide and takes in Japanese kana and CJK punctuation as well as the
// ideographs; the last one holds the full-width and half-width forms.
bool isCjk (juce::juce_wchar c)
{
    return (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xff00 && c <= 0xffef);
}

bool isThai (juce::juce_wchar c)
{
    return c >= 0x0e00 && c <= 0x0e7f;
}
} // namespace

// Each face is loaded on its own, so one missing file affects only its own script and weight.
// Korean and Thai have a single weight.
void ArtFonts::load (const juce::File& folder)
{
    latin = loadTypeface (folder.getChildFile ("Plain.ttf"));
    latinBold = loadTypeface (folder.getChildFile ("Bold.ttf"));
    cjk = loadTypeface (folder.getChildFile ("Font_SY_Plain.ttf"));
    cjkBold = loadTypeface (folder.getChildFile ("Font_SY_Bold.ttf"));
    korean = loadTypeface (folder.getChildFile ("Font_SY_Plain_Korean.ttf"));
    thai = loadTypeface (folder.getChildFile ("Font_SY_Plain_Thai.ttf"));
}

// Chooses one face for the whole text, not one per character. Hangul wins over CJK, CJK over Thai,
// and Latin is left for the rest, so a single Korean syllable in an English caption moves all of
// it to the Korean face. Bold makes no difference to the Korean and Thai faces.
juce::Font ArtFonts::forText (const juce::String& text, float height, bool bold) const
{
    bool hangul = false, cjkText = false, thaiText = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        hangul = hangul || isHangul (*p);
        cjkText = cjkText || isCjk (*p);
        thaiText = thaiText || isThai (*p);
    }

    // The CJK faces reserve much more room above and below their letters than the Latin ones;
    // a larger height gives their characters the same visual size.
    constexpr float cjkScale = 1.22f;

    juce::Typeface::Ptr face;
    // The comma joins two assignments into one statement, so both belong to the branch. Korean
    // text asked for at height 20 is set at 24.4.
    if (hangul)
        face = korean, height *= cjkScale;
    else if (cjkText)
        face = bold ? cjkBold : cjk, height *= cjkScale;
    else if (thaiText)
        face = thai;
    else
        face = bold ? latinBold : latin;

    if (face == nullptr)
        return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);

    return juce::Font (face).withHeight (height);
}

// Reads a table with one caption per line and one cell per language, parted by "|". The English
// cell comes first and, in lower case, is the key; the other cells must follow the order of the
// Language values, because translate uses the value as an index. If a caption appears twice, the
// later line wins.
void CaptionBook::load (const juce::File& file)
{
    juce::StringArray lines;
    file.readLines (lines);
    for (auto& line : lines)
    {
        if (line.trim().isEmpty() || line.trim().startsWithChar ('#'))
            continue;
        juce::StringArray cells;
        cells.addTokens (line, "|", "");
        cells.trim();
        // Checking the count here is what lets translate index a row without a check of its own.
        // An empty cell still counts, so a missing translation can be left blank between its bars.
        if (cells.size() != languageCount)
        {
            std::fprintf (stderr, "%s: ignoring caption line with %d cells: %s\n",
                          file.getFileName().toRawUTF8(), cells.size(), line.toRawUTF8());
            continue;
        }
        rows[cells[0].toLowerCase()] = cells;
    }
}

// Ignores the case of the English text. An unknown caption and a blank cell both come back empty,
// and captionFor treats the two alike.
juce::String CaptionBook::translate (const juce::String& english, Language language) const
{
    auto it = rows.find (english.toLowerCase());
    if (it == rows.end())
        return {};
    return it->second[(int) language];
}

// Picks the wording to draw. The flag translated turns false only when another language was wanted
// and the book had nothing for it; the English caption is then returned, and the caller can tell
// it from a real translation.
juce::String captionFor (const ArtSpec& spec, const CaptionBook& book, bool& translated)
{
    translated = true;
    if (spec.language == Language::english || spec.caption.isEmpty())
        return spec.caption;

    // An explicit caption that is already in the language stays as written.
    if (spec.has ("caption") && ! spec.caption.containsOnly (
            " !&'(),-./0123456789:?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
        return spec.caption;

    // A word the language writes as English does ("Tap", "Mono") is drawn as it stands.
    auto t = book.translate (spec.caption, spec.language);
    if (t.isNotEmpty())
        return t;

    translated = false;
    return spec.caption;
}

// Both gradient points share the same x, so the colour changes only from top to bottom.
void fillGradientRounded (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Colour top,
                          juce::Colour bottom)
{
    g.setGradientFill (juce::ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, radius);
}

// Call it before filling the shape, since the shadow would otherwise lie over it. The blur radius
// is rounded but kept at 1 or more, because DropShadow needs a positive one: 0.4 becomes 1 and not
// 0.
void drawShadow (juce::Graphics& g, const juce::Path& shape, float radius, float dy, float alpha)
{
    juce::DropShadow (juce::Colours::black.withAlpha (alpha), juce::jmax (1, juce::roundToInt (radius)),
                      { 0, juce::roundToInt (dy) })
        .drawForPath (g, shape);
}

// A raised plate runs from light at the top to dark at the bottom. Pressed turns this round, with
// the darker shade on top, so the plate seems to sink.
void drawPlate (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Colour base, bool pressed,
                bool glow)
{
    const auto top = pressed ? base.darker (0.35f) : base.brighter (0.28f);
    const auto bottom = pressed ? base.darker (0.1f) : base.darker (0.3f);
    fillGradientRounded (g, r, radius, top, bottom);

    // Lit upper edge and dark lower edge give the plate its thickness.
    const auto line = juce::jmax (1.0f, r.getHeight() / 40.0f);
    juce::Path upper;
    // A stroke spreads to both sides of its path, so the path is pulled in by half the line width
    // to keep the edge inside r.
    upper.addRoundedRectangle (r.reduced (line * 0.5f), radius);
    g.setGradientFill (juce::ColourGradient (
        juce::Colours::white.withAlpha (pressed ? 0.04f : 0.22f), r.getX(), r.getY(),
        juce::Colours::white.withAlpha (0.0f), r.getX(), r.getCentreY(), false));
    g.strokePath (upper, juce::PathStrokeType (line));

    g.setColour (glow ? palette::amber : juce::Colours::black.withAlpha (0.55f));
    g.drawRoundedRectangle (r.reduced (line * 0.5f), radius, glow ? line * 1.4f : line);

    if (pressed)
    {
        // Inner shadow along the top edge.
        g.saveState();
        // Clipping to the rounded outline keeps the plain rectangle below from darkening the
        // corners; restoreState lifts the clip again for whatever the caller draws next.
        g.reduceClipRegion (upper);
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.45f), r.getX(), r.getY(),
                                                 juce::Colours::transparentBlack, r.getX(),
                                                 r.getY() + r.getHeight() * 0.3f, false));
        g.fillRect (r);
        g.restoreState();
    }
}

// Draws nothing for an empty text or box. Otherwise it starts at the largest height that both
// maxHeight and the box allow and gives way in steps: smaller letters first, then two lines.
void drawFittedCaption (juce::Graphics& g, const ArtFonts& fonts, const juce::String& text,
                        juce::Rectangle<float> box, float maxHeight, juce::Colour colour, bool bold,
                        juce::Justification just)
{
    if (text.isEmpty() || box.isEmpty())
        return;

    auto height = juce::jmin (maxHeight, box.getHeight());
    auto font = fonts.forText (text, height, bold);
    constexpr float minimumShare = 0.45f;

    // Shrink until the text fits; below a minimum size break into two lines instead.
    while (font.getStringWidthFloat (text) > box.getWidth() && height > maxHeight * minimumShare)
    {
        height *= 0.94f;
        font = font.withHeight (height);
    }

    g.setColour (colour);
    g.setFont (font);
    // A text without a space can't be broken into lines, so it stays on one line even if it is
    // still too wide.
    if (font.getStringWidthFloat (text) <= box.getWidth() || ! text.containsChar (' '))
    {
        g.drawText (text, box, just, false);
        return;
    }

    g.drawFittedText (text, box.toNearestInt(), just, 2, 0.8f);
}

// Scatters one dot in each step by step cell. The fixed seed gives the same dots on each run,
// which keeps the picture's bytes unchanged. step must be at least 1, or the loops would not
// advance.
void drawGrain (juce::Graphics& g, juce::Rectangle<int> area, juce::int64 seed, float alpha, int step)
{
    juce::Random random (seed);
    for (int y = area.getY(); y < area.getBottom(); y += step)
    {
        for (int x = area.getX(); x < area.getRight(); x += step)
        {
            const auto v = random.nextFloat();
            // The distance from 0.5 sets the strength, and dark dots may be twice as strong as
            // light ones: 0.1 gives black at 0.8 of alpha, 0.9 gives white at 0.4 of alpha.
            if (v < 0.5f)
                g.setColour (juce::Colours::black.withAlpha (alpha * (0.5f - v) * 2.0f));
            else
                g.setColour (juce::Colours::white.withAlpha (alpha * (v - 0.5f)));
            g.fillRect (x + random.nextInt (step), y + random.nextInt (step), 1, 1);
        }
    }
}

// Paints a knob in layers: shadow, skirt, cap, highlight, pointer. The angle is in radians,
// clockwise from the top. Only the pointer parts turn with it, while the shading stays put, so the
// light keeps coming from the same side. Any look other than "chicken" gives the plain round knob.
void drawKnobShape (juce::Graphics& g, juce::Rectangle<float> area, float angle, juce::Colour cap,
                    juce::Colour pointer, const juce::String& look)
{
    const auto size = juce::jmin (area.getWidth(), area.getHeight());
    auto r = area.withSizeKeepingCentre (size, size).reduced (size * 0.06f);
    const auto c = r.getCentre();
    const auto radius = r.getWidth() * 0.5f;

    juce::Path outline;
    outline.addEllipse (r);
    drawShadow (g, outline, size * 0.06f, size * 0.03f, 0.6f);

    // Knurled skirt.
    g.setGradientFill (juce::ColourGradient (palette::charcoal.brighter (0.2f), r.getX(), r.getY(),
                                             palette::ink, r.getRight(), r.getBottom(), false));
    g.fillEllipse (r);
    // A radius of 20 gives 24 ridges; the limits keep small knobs from looking bare and large ones
    // from turning solid.
    const int ridges = juce::jlimit (18, 48, juce::roundToInt (radius * 1.2f));
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    for (int i = 0; i < ridges; ++i)
    {
        const auto a = juce::MathConstants<float>::twoPi * (float) i / (float) ridges;
        const auto p1 = c.getPointOnCircumference (radius * 0.84f, a);
        const auto p2 = c.getPointOnCircumference (radius * 0.99f, a);
        g.drawLine ({ p1, p2 }, juce::jmax (0.6f, radius * 0.035f));
    }

    const bool chicken = look == "chicken";
    const auto capRadius = radius * (chicken ? 0.62f : 0.78f);
    auto capRect = juce::Rectangle<float> (capRadius * 2.0f, capRadius * 2.0f).withCentre (c);

    if (chicken)
    {
        // A tapered pointer body in the cap colour, over the skirt.
        juce::Path body;
        // The body is built pointing straight up and then rotated about the centre. Its curved tip
        // reaches about 0.985 of the radius, since the curve passes below its control point at
        // 1.02, so it stays just inside the skirt.
        body.startNewSubPath (c.x - radius * 0.2f, c.y + radius * 0.55f);
        body.lineTo (c.x - radius * 0.1f, c.y - radius * 0.95f);
        body.quadraticTo (c.x, c.y - radius * 1.02f, c.x + radius * 0.1f, c.y - radius * 0.95f);
        body.lineTo (c.x + radius * 0.2f, c.y + radius * 0.55f);
        body.closeSubPath();
        body.applyTransform (juce::AffineTransform::rotation (angle, c.x, c.y));
        drawShadow (g, body, radius * 0.1f, radius * 0.05f, 0.5f);
        g.setGradientFill (juce::ColourGradient (cap.brighter (0.3f), r.getX(), r.getY(), cap.darker (0.5f),
                                                 r.getRight(), r.getBottom(), false));
        g.fillPath (body);
    }

    // Cap: a turned metal or plastic top, lit from the upper left.
    g.setGradientFill (juce::ColourGradient (cap.brighter (0.45f), capRect.getX(), capRect.getY(),
                                             cap.darker (0.55f), capRect.getRight(), capRect.getBottom(), false));
    g.fillEllipse (capRect);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (capRect, juce::jmax (0.7f, radius * 0.03f));

    auto face = capRect.reduced (capRadius * 0.16f);
    juce::ColourGradient faceFill (cap.brighter (0.15f), face.getCentreX(), face.getY(), cap.darker (0.25f),
                                   face.getCentreX(), face.getBottom(), false);
    g.setGradientFill (faceFill);
    g.fillEllipse (face);

    // Concentric turning marks.
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    // Draws four rings, for k = 0.25, 0.47, 0.69 and 0.91, at 75, 53, 31 and 9 percent of the
    // face's radius.
    for (float k = 0.25f; k < 1.0f; k += 0.22f)
        g.drawEllipse (face.reduced (face.getWidth() * 0.5f * k), juce::jmax (0.5f, radius * 0.012f));

    // Highlight.
    auto shine = face.withSizeKeepingCentre (face.getWidth() * 0.7f, face.getHeight() * 0.45f)
                     .translated (-face.getWidth() * 0.08f, -face.getHeight() * 0.2f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.22f), shine.getCentreX(),
                                             shine.getY(), juce::Colours::white.withAlpha (0.0f),
                                             shine.getCentreX(), shine.getBottom(), false));
    g.fillEllipse (shine);

    // Pointer.
    const auto tip = c.getPointOnCircumference (chicken ? radius * 0.92f : capRadius * 0.92f, angle);
    const auto tail = c.getPointOnCircumference (chicken ? radius * 0.2f : capRadius * 0.38f, angle);
    const auto width = juce::jmax (1.4f, radius * 0.11f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawLine ({ tail.translated (0, width * 0.3f), tip.translated (0, width * 0.3f) }, width * 1.3f);
    g.setColour (pointer);
    juce::Path line;
    line.startNewSubPath (tail);
    line.lineTo (tip);
    g.strokePath (line, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (pointer.brighter (0.6f).withAlpha (0.7f));
    g.fillEllipse (juce::Rectangle<float> (width * 0.7f, width * 0.7f).withCentre (tip));
}

// The bezel takes 64 percent of the size whether lit or not, and the margin around it is there for
// the glow. The lamp therefore does not jump when one state's picture replaces the other's: at
// size 50 the bezel is 32 wide in both.
void drawLed (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit)
{
    const auto size = juce::jmin (area.getWidth(), area.getHeight());
    auto r = area.withSizeKeepingCentre (size, size);
    const auto c = r.getCentre();

    if (lit)
    {
        juce::ColourGradient glow (colour.withAlpha (0.8f), c.x, c.y, colour.withAlpha (0.0f), c.x,
                                   c.y + size * 0.5f, true);
        // The extra stop lies below the straight line between centre and rim, 0.35 instead of
        // 0.44, so the glow drops fast and then trails off.
        glow.addColour (0.45, colour.withAlpha (0.35f));
        g.setGradientFill (glow);
        g.fillEllipse (r);
    }

    auto bezel = r.reduced (size * 0.18f);
    g.setGradientFill (juce::ColourGradient (palette::ink, bezel.getX(), bezel.getY(), palette::edge,
                                             bezel.getRight(), bezel.getBottom(), false));
    g.fillEllipse (bezel);

    auto lens = bezel.reduced (bezel.getWidth() * 0.14f);
    if (lit)
    {
        juce::ColourGradient fill (colour.brighter (0.9f), lens.getCentreX() - lens.getWidth() * 0.15f,
                                   lens.getCentreY() - lens.getHeight() * 0.15f, colour.darker (0.1f),
                                   lens.getRight(), lens.getBottom(), true);
        g.setGradientFill (fill);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (colour.darker (2.2f).withSaturation (0.35f), lens.getX(),
                                                 lens.getY(), juce::Colour (0xff141414), lens.getRight(),
                                                 lens.getBottom(), false));
    }
    g.fillEllipse (lens);

    auto spec = lens.withSizeKeepingCentre (lens.getWidth() * 0.45f, lens.getHeight() * 0.3f)
                    .translated (-lens.getWidth() * 0.12f, -lens.getHeight() * 0.22f);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.55f : 0.18f));
    g.fillEllipse (spec);
}

void drawFootswitch (juce::Graphics& g, juce::Rectangle<float> area, bool pressed)
{
    const auto size = juce::jmin (area.getWidth(), area.getHeight());
    auto r = area.withSizeKeepingCentre (size, size);
    const auto c = r.getCentre();

    // Hexagonal nut.
    juce::Path nut;
    // The turn of 30 degrees puts a flat side of the nut at the top and corners at the left and
    // right.
    nut.addPolygon (c, 6, size * 0.5f, juce::MathConstants<float>::pi / 6.0f);
    drawShadow (g, nut, size * 0.08f, size * 0.04f, 0.6f);
    g.setGradientFill (juce::ColourGradient (palette::silver.brighter (0.3f), r.getX(), r.getY(),
                                             palette::grey.darker (0.6f), r.getRight(), r.getBottom(), false));
    g.fillPath (nut);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (nut, juce::PathStrokeType (juce::jmax (0.6f, size * 0.02f)));

    // Round cap; pressed down it sits lower, in the shadow of the nut.
    auto cap = r.reduced (size * (pressed ? 0.2f : 0.16f));
    if (pressed)
    {
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillEllipse (cap.expanded (size * 0.035f));
    }
    g.setGradientFill (juce::ColourGradient (palette::white, cap.getX(), cap.getY(),
                                             palette::grey.darker (pressed ? 0.6f : 0.3f), cap.getRight(),
                                             cap.getBottom(), false));
    g.fillEllipse (cap);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawEllipse (cap, juce::jmax (0.6f, size * 0.02f));
    auto top = cap.reduced (cap.getWidth() * 0.18f);
    // This gradient runs from lower left to upper right, unlike the cap's, which sets the top off
    // from the rim around it.
    g.setGradientFill (juce::ColourGradient (palette::silver.darker (pressed ? 0.4f : 0.0f), top.getX(),
                                             top.getBottom(), palette::white, top.getRight(), top.getY(), false));
    g.fillEllipse (top);
}

// Hands the option's text and the fallback to parseColour, which settles the colour.
juce::Colour optionColour (const ArtSpec& spec, juce::Colour fallback, const char* key)
{
    return parseColour (spec.get (key), fallback);
}
} // namespace artgen
