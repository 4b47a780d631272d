/*
 * Gives the style drawing functions their shared colours, seeds, captions and small parts. A
 * caption passes from the spec through the translation lookup in checkedCaption, and caption then
 * fits it into a box. Trouble with a caption or an option is reported through the job's warning,
 * which holds one message, so a later one replaces an earlier one. Drawing goes on after a
 * warning.
 */
#include "StyleKit.h"

namespace artgen::stylekit
{
namespace
{
juce::String shownCaption (Job& job, bool& translated)
{
    return captionFor (job.spec, job.ctx.captions, translated);
}
} // namespace

// Default body colours of the effect families, all taken near the program's palette.
juce::Colour familyColour (const juce::String& fileName)
{
    // Dropping the six-character prefix gives an icon its effect's colour: "_Icon_dly_x" is
    // matched as "DLY_X".
    auto name = fileName.startsWith ("_Icon_") ? fileName.substring (6) : fileName;
    const auto upper = name.toUpperCase();
    if (upper.startsWith ("EFX_"))
        return palette::amber;
    if (upper.startsWith ("MOD_"))
        return juce::Colour (0xff6f5a9e);
    if (upper.startsWith ("DLY_"))
        return juce::Colour (0xff2f8f8a);
    if (upper.startsWith ("RVB_"))
        return juce::Colour (0xff34598f);
    if (upper.startsWith ("CMP_"))
        return palette::silver;
    if (upper.startsWith ("EQ_"))
        return palette::yellow;
    if (upper.startsWith ("NR_"))
        return juce::Colour (0xff5b6a4a);
    if (upper.startsWith ("WAH_"))
        return juce::Colour (0xff2b2b2b);
    if (upper.startsWith ("AMP_"))
        return palette::charcoal;
    return palette::amber;
}

// printLabels compares the result with palette::ink to detect light ground, so a light body must
// return exactly that colour.
juce::Colour textOn (juce::Colour body)
{
    return body.getPerceivedBrightness() > 0.58f ? palette::ink : palette::light;
}

// Only caption and size enter the hash, so changing either moves the drawn knobs. The added 1
// keeps the seed above zero.
juce::int64 stableSeed (const ArtSpec& spec)
{
    return (juce::int64) juce::DefaultHashFunctions::generateHash (
               spec.caption + "/" + juce::String (spec.width) + "x" + juce::String (spec.height), 0x7fffffff)
           + 1;
}

juce::String checkedCaption (Job& job)
{
    bool translated = true;
    const auto text = shownCaption (job, translated);
    if (! translated)
        job.warning = "caption \"" + job.spec.caption + "\" has no " + languageEnding (job.spec.language).substring (1)
                      + " text in captions.tsv";
    return text;
}

void caption (Job& job, R box, float maxHeight, juce::Colour colour, bool bold, juce::Justification just)
{
    drawFittedCaption (job.g, job.ctx.fonts, checkedCaption (job), box, maxHeight, colour, bold, just);
}

void screw (juce::Graphics& g, Pt c, float r)
{
    g.setGradientFill (juce::ColourGradient (palette::white, c.x - r, c.y - r, palette::grey.darker (0.5f), c.x + r,
                                             c.y + r, false));
    g.fillEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawLine (c.x - r * 0.7f, c.y + r * 0.3f, c.x + r * 0.7f, c.y - r * 0.3f, juce::jmax (0.6f, r * 0.3f));
}

/** The font whose capitals are the given height, in the face the text asks for. */
juce::Font fontWithCapitals (const ArtFonts& fonts, const juce::String& text, float capitals)
{
    // Measures the drawn outline of an H, since a font's nominal height is more than its capitals
    // fill.
    const auto capitalHeight = [&] (const juce::Font& f) {
        juce::GlyphArrangement letters;
        letters.addLineOfText (f, "H", 0.0f, 0.0f);
        juce::Path outline;
        letters.createPath (outline);
        return outline.getBounds().getHeight();
    };
    constexpr float probe = 100.0f;
    auto font = fonts.forText (text, probe, true);
    // Scales in proportion: if H measures 70 at the probe height of 100, capitals of 14 need a
    // font height of 20. The floor of 1 prevents division by zero when the outline is empty.
    return font.withHeight (probe * capitals / juce::jmax (1.0f, capitalHeight (font)));
}

std::vector<R> rectsOption (Job& job, const juce::String& key)
{
    std::vector<R> rects;
    for (const auto& item : juce::StringArray::fromTokens (job.spec.get (key), "|", ""))
    {
        const auto f = juce::StringArray::fromTokens (item, ",", "");
        if (f.size() != 4)
        {
            job.warning = key + "= wants x,y,w,h for each item, got '" + item + "'";
            // One malformed item discards the rectangles already read, so callers get the whole
            // list or none.
            return {};
        }
        rects.push_back ({ f[0].getFloatValue(), f[1].getFloatValue(), f[2].getFloatValue(), f[3].getFloatValue() });
    }
    return rects;
}
} // namespace artgen::stylekit
