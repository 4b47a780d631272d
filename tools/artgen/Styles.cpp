#include "Styles.h"

#include "Glyphs.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <vector>

namespace artgen
{
namespace
{
using R = juce::Rectangle<float>;
using Pt = juce::Point<float>;

struct Job
{
    juce::Graphics& g;
    const ArtSpec& spec;
    const ArtContext& ctx;
    R bounds;
    juce::String warning;
    juce::Colour labelGround {}; ///< the surface printed names stand on, when a style knows it

    float minSide() const { return juce::jmin (bounds.getWidth(), bounds.getHeight()); }
    bool vertical() const
    {
        const auto o = spec.get ("orientation").toLowerCase();
        if (o.startsWith ("h"))
            return false;
        if (o.startsWith ("v"))
            return true;
        return bounds.getHeight() >= bounds.getWidth();
    }
};

using StyleFn = std::function<void (Job&)>;

constexpr float pi = juce::MathConstants<float>::pi;

// Default body colours of the effect families, all taken near the program's palette.
juce::Colour familyColour (const juce::String& fileName)
{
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

juce::Colour textOn (juce::Colour body)
{
    return body.getPerceivedBrightness() > 0.58f ? palette::ink : palette::light;
}

// Seed for the knob settings drawn on pedals and amplifiers: the same for every state picture
// of one device, so only the LED and footswitch change between them.
juce::int64 stableSeed (const ArtSpec& spec)
{
    return (juce::int64) juce::DefaultHashFunctions::generateHash (
               spec.caption + "/" + juce::String (spec.width) + "x" + juce::String (spec.height), 0x7fffffff)
           + 1;
}

juce::String shownCaption (Job& job, bool& translated)
{
    return captionFor (job.spec, job.ctx.captions, translated);
}

// The caption in the picture's language; a missing translation stops the build, since English
// words on a picture of another language would pass unnoticed.
juce::String checkedCaption (Job& job)
{
    bool translated = true;
    const auto text = shownCaption (job, translated);
    if (! translated)
        job.warning = "caption \"" + job.spec.caption + "\" has no " + languageEnding (job.spec.language).substring (1)
                      + " text in captions.tsv";
    return text;
}

void caption (Job& job, R box, float maxHeight, juce::Colour colour, bool bold,
              juce::Justification just = juce::Justification::centred)
{
    drawFittedCaption (job.g, job.ctx.fonts, checkedCaption (job), box, maxHeight, colour, bold, just);
}

void drawWah (Job& job, R area, juce::Colour body, bool on, float value, bool named = true);

void screw (juce::Graphics& g, Pt c, float r)
{
    g.setGradientFill (juce::ColourGradient (palette::white, c.x - r, c.y - r, palette::grey.darker (0.5f), c.x + r,
                                             c.y + r, false));
    g.fillEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawLine (c.x - r * 0.7f, c.y + r * 0.3f, c.x + r * 0.7f, c.y - r * 0.3f, juce::jmax (0.6f, r * 0.3f));
}

// ---------------------------------------------------------------------------------------------
// Plates and surfaces

void stylePanel (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto radius = spec.getFloat ("radius", juce::jmin (8.0f, job.minSide() * 0.12f));
    auto r = job.bounds.reduced (0.5f);
    const auto base = optionColour (spec, palette::dark);
    const bool pressed = spec.state == State::down || spec.state == State::on;
    const bool over = spec.state == State::over;

    // The same plate in every state, lit amber when hovered and sunken when pressed.
    const auto top = pressed ? base.darker (0.25f) : over ? base.brighter (0.3f) : base.brighter (0.12f);
    const auto bottom = pressed ? base.darker (0.05f) : over ? base.brighter (0.05f) : base.darker (0.12f);
    fillGradientRounded (g, r, radius, top, bottom);

    // Large panels get a fine grain so they read as a surface rather than a flat fill.
    constexpr float grainFrom = 120.0f;
    if (job.minSide() >= grainFrom)
    {
        juce::Path clip;
        clip.addRoundedRectangle (r, radius);
        g.saveState();
        g.reduceClipRegion (clip);
        drawGrain (g, r.toNearestInt(), spec.seed(), 0.05f, 3);
        g.restoreState();
    }

    g.setColour (juce::Colours::white.withAlpha (pressed ? 0.03f : 0.08f));
    g.drawRoundedRectangle (r.reduced (0.5f), radius, 1.0f);
    g.setColour (pressed || over ? palette::amber : juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (r, radius, pressed || over ? juce::jmax (1.0f, job.minSide() * 0.04f) : 1.0f);
    if (spec.state == State::disabled)
    {
        g.setColour (palette::dark.withAlpha (0.5f));
        g.fillRoundedRectangle (r, radius);
    }

    // Wah pedals standing on the plate where a page lists its wah types: wahs="cx,top,bottom|...".
    for (const auto& item : juce::StringArray::fromTokens (spec.get ("wahs"), "|", ""))
    {
        const auto f = juce::StringArray::fromTokens (item, ",", "");
        const auto top = f[1].getFloatValue(), bottom = f[2].getFloatValue();
        if (f.size() != 3 || bottom <= top)
        {
            job.warning = "wahs= wants cx,top,bottom for each pedal, got '" + item + "'";
            break;
        }
        // Rocked back a little, so the treadle shows its slope.
        const auto height = bottom - top;
        drawWah (job, R (height * 0.625f, height).withCentre ({ f[0].getFloatValue(), (top + bottom) * 0.5f }),
                 familyColour ("WAH_"), false, 0.25f, false);
    }

    if (spec.caption.isNotEmpty() && spec.has ("caption"))
        caption (job, r.reduced (juce::jmin (r.getWidth(), r.getHeight()) * 0.1f), r.getHeight() * 0.5f,
                 pressed ? palette::amber : palette::light, true);
}

void styleBackground (Job& job)
{
    auto& g = job.g;
    const auto area = job.bounds;
    const auto base = optionColour (job.spec, palette::charcoal);
    const auto pattern = job.spec.get ("pattern", "grain").toLowerCase();

    juce::ColourGradient fill (base.brighter (0.1f), area.getCentreX(), area.getY(), base.darker (0.55f),
                               area.getCentreX(), area.getBottom(), false);
    fill.addColour (0.45, base);
    g.setGradientFill (fill);
    g.fillRect (area);

    if (pattern == "grid")
    {
        const auto step = juce::jmax (8.0f, job.minSide() / 24.0f);
        g.setColour (juce::Colours::white.withAlpha (0.035f));
        for (float x = area.getX(); x < area.getRight(); x += step)
            g.drawVerticalLine ((int) x, area.getY(), area.getBottom());
        for (float y = area.getY(); y < area.getBottom(); y += step)
            g.drawHorizontalLine ((int) y, area.getX(), area.getRight());
    }
    else if (pattern == "brushed")
    {
        juce::Random random (job.spec.seed());
        for (int y = 0; y < (int) area.getHeight(); ++y)
        {
            g.setColour (juce::Colours::white.withAlpha (random.nextFloat() * 0.045f));
            g.drawHorizontalLine (y, area.getX(), area.getRight());
        }
    }
    else if (pattern == "stage")
    {
        // A soft spot of light from above, like a pedalboard on a stage.
        juce::ColourGradient spot (palette::amber.withAlpha (0.10f), area.getCentreX(), area.getY(),
                                   juce::Colours::transparentBlack, area.getCentreX(),
                                   area.getY() + area.getHeight() * 0.75f, true);
        g.setGradientFill (spot);
        g.fillRect (area);
    }

    if (pattern != "none")
        drawGrain (g, area.toNearestInt(), job.spec.seed(), 0.06f, job.minSide() > 200.0f ? 3 : 2);

    // Vignette.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, area.getCentreX(), area.getCentreY(),
                                   juce::Colours::black.withAlpha (0.45f), area.getX(), area.getY(), true);
    vignette.addColour (0.6, juce::Colours::black.withAlpha (0.08f));
    g.setGradientFill (vignette);
    g.fillRect (area);

    // A quiet name in the lower right corner.
    if (job.spec.has ("caption"))
    {
        const auto band = juce::jmax (10.0f, area.getHeight() * 0.06f);
        auto corner = area.withTrimmedTop (area.getHeight() - band * 1.6f).withTrimmedBottom (band * 0.6f)
                          .withTrimmedLeft (area.getWidth() * 0.4f).withTrimmedRight (band * 0.6f);
        caption (job, corner, band, juce::Colours::white.withAlpha (0.1f), true, juce::Justification::centredRight);
    }
}

void styleField (Job& job)
{
    auto& g = job.g;
    auto r = job.bounds.reduced (job.minSide() * 0.08f, job.minSide() * 0.14f);
    const auto radius = r.getHeight() * 0.22f;
    fillGradientRounded (g, r, radius, palette::ink, palette::deep);
    g.saveState();
    juce::Path inner;
    inner.addRoundedRectangle (r, radius);
    g.reduceClipRegion (inner);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.6f), r.getX(), r.getY(),
                                             juce::Colours::transparentBlack, r.getX(), r.getY() + r.getHeight() * 0.35f,
                                             false));
    g.fillRect (r);
    g.restoreState();
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.drawLine (r.getX() + radius, r.getBottom() - 0.5f, r.getRight() - radius, r.getBottom() - 0.5f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (r, radius, 1.0f);
    if (job.spec.has ("caption"))
        caption (job, r.reduced (radius), r.getHeight() * 0.55f, palette::light, false);
}

void styleDisplay (Job& job)
{
    auto& g = job.g;
    auto outer = job.bounds.reduced (0.5f);
    const auto radius = juce::jmin (6.0f, job.minSide() * 0.1f);
    fillGradientRounded (g, outer, radius, palette::charcoal, palette::deep);
    auto glass = outer.reduced (juce::jmax (2.0f, job.minSide() * 0.08f));
    const auto tint = optionColour (job.spec, palette::amber);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0d0f0f), glass.getX(), glass.getY(),
                                             juce::Colour (0xff1a1d1c), glass.getX(), glass.getBottom(), false));
    g.fillRoundedRectangle (glass, radius * 0.6f);
    g.setColour (tint.withAlpha (0.05f));
    for (float y = glass.getY() + 1.0f; y < glass.getBottom(); y += 2.0f)
        g.drawHorizontalLine ((int) y, glass.getX(), glass.getRight());
    caption (job, glass.reduced (glass.getHeight() * 0.12f), glass.getHeight() * 0.6f, tint, true);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.1f), glass.getX(), glass.getY(),
                                             juce::Colours::transparentWhite, glass.getX(), glass.getCentreY(), false));
    g.fillRoundedRectangle (glass.withHeight (glass.getHeight() * 0.5f), radius * 0.6f);
}

void styleProgress (Job& job)
{
    auto& g = job.g;
    auto r = job.bounds.reduced (0.5f);
    const auto radius = r.getHeight() * 0.5f;
    const auto base = optionColour (job.spec, juce::Colour (0xffd2d2d2));
    fillGradientRounded (g, r, radius, base.darker (0.18f), base.brighter (0.1f));
    g.saveState();
    juce::Path inner;
    inner.addRoundedRectangle (r, radius);
    g.reduceClipRegion (inner);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.22f), r.getX(), r.getY(),
                                             juce::Colours::transparentBlack, r.getX(), r.getY() + r.getHeight() * 0.45f,
                                             false));
    g.fillRect (r);
    // Quarter marks.
    g.setColour (juce::Colours::black.withAlpha (0.08f));
    for (int i = 1; i < 4; ++i)
    {
        const auto x = r.getX() + r.getWidth() * (float) i / 4.0f;
        g.drawLine (x, r.getY() + r.getHeight() * 0.3f, x, r.getBottom() - r.getHeight() * 0.3f, 1.0f);
    }
    g.restoreState();
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.drawRoundedRectangle (r, radius, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.drawLine (r.getX() + radius, r.getBottom() - 0.5f, r.getRight() - radius, r.getBottom() - 0.5f, 1.0f);
}

void styleLine (Job& job)
{
    auto& g = job.g;
    const auto r = job.bounds;
    const auto colour = optionColour (job.spec, palette::amber);
    const auto thickness = juce::jmax (1.0f, r.getHeight() * 0.28f);
    auto channel = r.withSizeKeepingCentre (r.getWidth(), thickness);
    juce::ColourGradient fill (colour.withAlpha (0.0f), r.getX(), 0, colour.withAlpha (0.0f), r.getRight(), 0, false);
    fill.addColour (0.08, colour.withAlpha (0.85f));
    fill.addColour (0.92, colour.withAlpha (0.85f));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (channel, thickness * 0.5f);
    juce::ColourGradient glow (colour.withAlpha (0.0f), r.getX(), 0, colour.withAlpha (0.0f), r.getRight(), 0, false);
    glow.addColour (0.5, colour.withAlpha (0.22f));
    g.setGradientFill (glow);
    g.fillRoundedRectangle (r, r.getHeight() * 0.5f);
}

void styleShade (Job& job)
{
    auto& g = job.g;
    const auto r = job.bounds;
    const auto colour = optionColour (job.spec, juce::Colours::black);
    const auto alpha = job.spec.getFloat ("alpha", 0.6f);
    const auto dir = job.spec.get ("direction", "down").toLowerCase();
    Pt from = r.getTopLeft(), to = r.getBottomLeft();
    if (dir == "up")
        std::swap (from, to);
    else if (dir == "right")
        to = r.getTopRight();
    else if (dir == "left")
        from = r.getTopRight(), to = r.getTopLeft();
    if (dir == "radial")
    {
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.0f), r.getCentreX(), r.getCentreY(),
                                                 colour.withAlpha (alpha), r.getX(), r.getY(), true));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.0f), from.x, from.y, colour.withAlpha (alpha),
                                                 to.x, to.y, false));
    }
    g.fillRect (r);
}

void styleFrame (Job& job)
{
    auto& g = job.g;
    const auto w = juce::jmax (1.0f, job.spec.getFloat ("thickness", job.minSide() * 0.04f));
    auto r = job.bounds.reduced (w * 0.5f + 0.5f);
    const auto radius = job.spec.getFloat ("radius", juce::jmin (8.0f, job.minSide() * 0.12f));
    const auto active = job.spec.isActive();
    const auto colour = optionColour (job.spec, active ? palette::amber : palette::grey);
    if (job.spec.state == State::over || active)
    {
        g.setColour (colour.withAlpha (0.14f));
        g.fillRoundedRectangle (r, radius);
    }
    g.setColour (job.spec.state == State::over ? colour.brighter (0.3f) : colour);
    g.drawRoundedRectangle (r, radius, w);
    if (job.spec.has ("caption"))
        caption (job, r.reduced (r.getHeight() * 0.15f), r.getHeight() * 0.5f,
                 active ? palette::amber : palette::light, active);
}

// ---------------------------------------------------------------------------------------------
// Buttons, toggles and icons

void styleButton (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    auto r = job.bounds.reduced (juce::jmax (1.0f, job.minSide() * 0.07f));
    const auto radius = juce::jmin (r.getHeight() * 0.22f, 14.0f);
    const auto base = optionColour (spec, palette::charcoal);
    const bool pressed = spec.state == State::down || spec.state == State::on;
    const bool over = spec.state == State::over;

    juce::Path shape;
    shape.addRoundedRectangle (r, radius);
    if (! pressed)
        drawShadow (g, shape, r.getHeight() * 0.12f, r.getHeight() * 0.06f, 0.5f);

    drawPlate (g, r, radius, over ? base.brighter (0.18f) : base, pressed, over);

    // An amber bar on the lower edge marks the active button.
    if (over || pressed)
    {
        const auto bar = r.withSizeKeepingCentre (r.getWidth() * 0.36f, juce::jmax (1.5f, r.getHeight() * 0.06f))
                             .withY (r.getBottom() - r.getHeight() * 0.14f);
        g.setColour (palette::amber.withAlpha (pressed ? 1.0f : 0.75f));
        g.fillRoundedRectangle (bar, bar.getHeight() * 0.5f);
    }

    auto content = r.reduced (r.getHeight() * 0.25f, r.getHeight() * 0.16f);
    if (pressed)
        content.translate (0.0f, r.getHeight() * 0.03f);

    const auto textColour = spec.state == State::disabled ? palette::grey.withAlpha (0.6f)
                            : pressed                     ? palette::amber
                            : over                        ? palette::white
                                                          : palette::light;

    const auto glyph = spec.get ("glyph");
    if (glyph.isNotEmpty())
    {
        auto icon = content.removeFromLeft (content.getHeight());
        if (! drawGlyph (g, glyph, icon.reduced (icon.getHeight() * 0.1f), textColour))
            job.warning = "unknown glyph '" + glyph + "'";
        content.removeFromLeft (content.getHeight() * 0.2f);
    }

    caption (job, content, content.getHeight() * 0.82f, textColour, true,
             glyph.isNotEmpty() ? juce::Justification::centredLeft : juce::Justification::centred);

    if (spec.state == State::disabled)
    {
        g.setColour (palette::dark.withAlpha (0.45f));
        g.fillRoundedRectangle (r, radius);
    }
}

void styleToggle (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    // Two-picture toggles: the normal picture is off, the pressed one on.
    const bool on = spec.state == State::on || spec.state == State::down;
    const bool over = spec.state == State::over;
    auto r = job.bounds.reduced (juce::jmax (1.0f, job.minSide() * 0.07f));
    const auto radius = juce::jmin (r.getHeight() * 0.22f, 14.0f);
    const auto base = optionColour (spec, palette::charcoal);

    if (spec.caption.isEmpty())
    {
        // A slide switch without text.
        auto track = r.withSizeKeepingCentre (juce::jmin (r.getWidth(), r.getHeight() * 2.0f), r.getHeight() * 0.8f);
        const auto tr = track.getHeight() * 0.5f;
        fillGradientRounded (g, track, tr, on ? palette::amber.darker (0.3f) : palette::ink,
                             on ? palette::amber : palette::deep);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawRoundedRectangle (track, tr, 1.0f);
        auto knob = track.reduced (track.getHeight() * 0.1f);
        knob = on ? knob.removeFromRight (knob.getHeight()) : knob.removeFromLeft (knob.getHeight());
        juce::Path kp;
        kp.addEllipse (knob);
        drawShadow (g, kp, knob.getHeight() * 0.15f, knob.getHeight() * 0.06f, 0.5f);
        g.setGradientFill (juce::ColourGradient (palette::white, knob.getX(), knob.getY(), palette::silver.darker (0.3f),
                                                 knob.getX(), knob.getBottom(), false));
        g.fillEllipse (knob);
        return;
    }

    juce::Path shape;
    shape.addRoundedRectangle (r, radius);
    if (! on)
        drawShadow (g, shape, r.getHeight() * 0.12f, r.getHeight() * 0.06f, 0.5f);
    drawPlate (g, r, radius, over ? base.brighter (0.18f) : base, on, over);

    auto content = r.reduced (r.getHeight() * 0.2f, r.getHeight() * 0.14f);
    auto ledArea = content.removeFromLeft (content.getHeight() * 0.9f);
    drawLed (g, ledArea, optionColour (spec, palette::amber, "led"), on);
    content.removeFromLeft (content.getHeight() * 0.15f);
    caption (job, content, content.getHeight() * 0.78f, on ? palette::amber : over ? palette::white : palette::light,
             true);
}

void styleToolButton (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto glyph = spec.get ("glyph", glyphFromName (spec.fileName));
    auto r = job.bounds.reduced (juce::jmax (1.0f, job.minSide() * 0.08f));
    const auto radius = r.getHeight() * 0.18f;
    const bool pressed = spec.state == State::down || spec.state == State::on;
    const bool over = spec.state == State::over;
    const bool danger = glyph == "close" && spec.fileName.contains ("window");

    if (over)
    {
        g.setColour (danger ? palette::errorRed.withAlpha (0.85f) : juce::Colours::white.withAlpha (0.12f));
        g.fillRoundedRectangle (r, radius);
    }
    else if (pressed)
    {
        fillGradientRounded (g, r, radius, juce::Colours::black.withAlpha (0.55f), juce::Colours::black.withAlpha (0.3f));
        g.setColour (danger ? palette::errorRed : palette::amber);
        g.drawRoundedRectangle (r.reduced (0.5f), radius, 1.0f);
    }

    const auto colour = pressed ? (danger ? palette::errorRed.brighter (0.4f) : palette::amber)
                        : over  ? palette::white
                                : optionColour (spec, palette::light);
    auto icon = r.withSizeKeepingCentre (r.getHeight() * 0.66f, r.getHeight() * 0.66f);
    if (pressed)
        icon.translate (0.0f, 1.0f);
    if (glyph.isEmpty() || ! drawGlyph (g, glyph, icon, colour))
    {
        job.warning = "no glyph for tool button (add glyph=...)";
        caption (job, r, r.getHeight() * 0.5f, colour, true);
    }

    if (over && ! danger)
    {
        g.setColour (palette::amber);
        g.fillRoundedRectangle (r.withSizeKeepingCentre (r.getWidth() * 0.4f, 2.0f).withY (r.getBottom() - 2.0f), 1.0f);
    }
}

void styleIcon (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto glyph = spec.get ("glyph", glyphFromName (spec.fileName));
    auto r = job.bounds;
    // The connection glyphs carry their state: lit when connected, crossed out when not.
    const bool crossed = glyph == "disconnected" || spec.state == State::off;
    const bool lit = ! crossed && (spec.isActive() || glyph == "connected");
    const auto colour = optionColour (spec, lit ? palette::amber : crossed ? palette::grey : palette::light);

    if (spec.get ("plate") == "yes")
    {
        drawPlate (g, r.reduced (job.minSide() * 0.06f), job.minSide() * 0.18f, palette::charcoal,
                   spec.state == State::down, spec.state == State::over);
        r = r.reduced (job.minSide() * 0.2f);
    }

    if (lit)
    {
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.35f), r.getCentreX(), r.getCentreY(),
                                                 colour.withAlpha (0.0f), r.getCentreX(),
                                                 r.getCentreY() + job.minSide() * 0.5f, true));
        g.fillEllipse (r);
    }

    if (glyph.isEmpty() || ! drawGlyph (g, glyph, r.reduced (job.minSide() * 0.04f), colour))
        job.warning = "no glyph for icon (add glyph=...)";

    if (crossed)
    {
        const auto w = juce::jmax (1.5f, job.minSide() * 0.1f);
        g.setColour (palette::dark);
        g.drawLine (r.getX() + r.getWidth() * 0.2f, r.getBottom() - r.getHeight() * 0.2f,
                    r.getRight() - r.getWidth() * 0.2f, r.getY() + r.getHeight() * 0.2f, w * 1.8f);
        g.setColour (palette::errorRed);
        g.drawLine (r.getX() + r.getWidth() * 0.2f, r.getBottom() - r.getHeight() * 0.2f,
                    r.getRight() - r.getWidth() * 0.2f, r.getY() + r.getHeight() * 0.2f, w);
    }
}

// The settings page's routing picture: the unit and the computer joined by the USB cable,
// the channel pairs running each way over it (pairs=1 or 2: 1/2, or 1/2 and 3/4), the name
// in the picture's language above.
void styleRouting (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto h = job.bounds.getHeight();
    auto r = job.bounds.reduced (job.minSide() * 0.03f);
    drawPlate (g, r, job.minSide() * 0.08f, palette::charcoal, false, false);
    r = r.reduced (h * 0.06f);
    caption (job, r.removeFromTop (h * 0.13f), h * 0.11f, palette::light, true);
    r.removeFromTop (h * 0.04f);

    // The unit: a metal body with a display, knobs and footswitches.
    auto unit = r.removeFromLeft (r.getWidth() * 0.3f)
                    .withSizeKeepingCentre (r.getWidth() * 0.3f, r.getHeight() * 0.62f);
    fillGradientRounded (g, unit, unit.getHeight() * 0.1f, palette::silver.darker (0.1f), palette::grey.darker (0.5f));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (unit, unit.getHeight() * 0.1f, 1.0f);
    auto unitFace = unit.reduced (unit.getWidth() * 0.08f, unit.getHeight() * 0.1f);
    auto display = unitFace.removeFromTop (unitFace.getHeight() * 0.3f).withTrimmedRight (unitFace.getWidth() * 0.45f);
    g.setColour (palette::ink);
    g.fillRoundedRectangle (display, 2.0f);
    g.setColour (palette::amber.withAlpha (0.8f));
    g.fillRect (display.reduced (display.getHeight() * 0.3f).withTrimmedRight (display.getWidth() * 0.3f));
    for (int i = 0; i < 3; ++i)
    {
        const auto k = unitFace.getHeight() * 0.26f;
        if (i < 2)
        {
            g.setColour (palette::ink);
            const auto x = unitFace.getRight() - unitFace.getWidth() * (0.1f + 0.25f * (float) i);
            g.fillEllipse (R (k * 0.8f, k * 0.8f).withCentre ({ x, display.getCentreY() }));
        }
        const auto x = unitFace.getX() + unitFace.getWidth() * (0.18f + 0.32f * (float) i);
        drawFootswitch (g, R (k * 1.3f, k * 1.3f).withCentre ({ x, unitFace.getBottom() - k * 0.75f }), false);
    }

    // The computer: a screen on its foot.
    auto computer = r.removeFromRight (r.getWidth() * 0.36f)
                        .withSizeKeepingCentre (r.getWidth() * 0.36f, r.getHeight() * 0.8f);
    auto foot = computer.removeFromBottom (computer.getHeight() * 0.16f);
    g.setColour (palette::grey.darker (0.3f));
    g.fillRect (foot.withSizeKeepingCentre (foot.getWidth() * 0.12f, foot.getHeight())
                    .withTrimmedBottom (foot.getHeight() * 0.3f));
    g.fillRoundedRectangle (foot.withSizeKeepingCentre (foot.getWidth() * 0.5f, foot.getHeight() * 0.3f)
                                .withY (foot.getBottom() - foot.getHeight() * 0.3f),
                            2.0f);
    fillGradientRounded (g, computer, computer.getHeight() * 0.06f, palette::grey.darker (0.2f),
                         palette::charcoal.darker (0.4f));
    auto glass = computer.reduced (computer.getWidth() * 0.06f);
    fillGradientRounded (g, glass, 2.0f, juce::Colour (0xff24303a), juce::Colour (0xff101418));
    // A recording on the screen: two wave lanes.
    for (int lane = 0; lane < 2; ++lane)
    {
        juce::Path wave;
        const auto mid = glass.getY() + glass.getHeight() * (0.3f + 0.4f * (float) lane);
        wave.startNewSubPath (glass.getX() + 4.0f, mid);
        for (auto x = glass.getX() + 4.0f; x < glass.getRight() - 4.0f; x += 2.0f)
        {
            const auto swell = std::sin ((x - glass.getX()) / glass.getWidth() * pi) * glass.getHeight() * 0.1f;
            wave.lineTo (x, mid + std::sin ((x - glass.getX()) * (0.5f + 0.2f * (float) lane)) * swell);
        }
        g.setColour (juce::Colour (0xff4aa5c5));
        g.strokePath (wave, juce::PathStrokeType (1.2f));
    }

    // The lanes between them: out to the computer above, back to the unit below, each pair's
    // number set into its line.
    const auto pairs = juce::jlimit (1, 2, spec.getInt ("pairs", 1));
    const auto lanes = r.reduced (r.getWidth() * 0.06f, 0.0f);
    const auto usb = juce::jmin (lanes.getHeight() * 0.2f, lanes.getWidth() * 0.2f);
    drawGlyph (g, "usb", R (usb, usb).withCentre (lanes.getCentre()), palette::light);
    const auto labelHeight = h * 0.075f;
    const auto font = job.ctx.fonts.forText ("1/2", labelHeight, true);
    g.setFont (font);
    for (int direction = 0; direction < 2; ++direction)
    {
        for (int pair = 0; pair < pairs; ++pair)
        {
            const auto share = (direction == 0 ? 0.1f : 0.7f) + (pairs == 1 ? 0.1f : 0.2f * (float) pair);
            const auto y = lanes.getY() + lanes.getHeight() * share;
            const auto fromX = direction == 0 ? lanes.getX() : lanes.getRight();
            const auto toX = direction == 0 ? lanes.getRight() : lanes.getX();
            const auto head = (toX > fromX ? -1.0f : 1.0f) * lanes.getHeight() * 0.07f;
            const juce::String text (pair == 0 ? "1/2" : "3/4");
            const auto gap = font.getStringWidthFloat (text) * 0.5f + labelHeight * 0.4f;
            const auto colour = direction == 0 ? palette::amber : juce::Colour (0xff4aa5c5);
            g.setColour (colour);
            g.drawLine (juce::jmin (fromX, toX + head), y, lanes.getCentreX() - gap, y, 2.0f);
            g.drawLine (lanes.getCentreX() + gap, y, juce::jmax (fromX, toX + head), y, 2.0f);
            juce::Path arrow;
            const auto barb = std::abs (head) * 0.55f;
            arrow.addTriangle (toX, y, toX + head, y - barb, toX + head, y + barb);
            g.fillPath (arrow);
            g.setColour (palette::light);
            g.drawText (text, R (lanes.getCentreX() - gap, y - labelHeight * 0.5f, gap * 2.0f, labelHeight),
                        juce::Justification::centred, false);
        }
    }
}

// The serial/parallel handle between two chain blocks, the way to the routing panel: a lit
// capsule with two chain links, large and bright enough to stand out when the editor dims it.
void styleLink (Job& job)
{
    auto& g = job.g;
    const auto colour = optionColour (job.spec, palette::amber);
    auto r = job.bounds.reduced (0.5f);
    const auto w = r.getWidth();

    // A dark rim keeps the capsule apart from the amber chain line it sits on.
    g.setColour (palette::ink.withAlpha (0.9f));
    g.fillRoundedRectangle (r, w * 0.5f);
    auto body = r.reduced (juce::jmax (1.0f, w * 0.1f));
    fillGradientRounded (g, body, body.getWidth() * 0.5f, colour.interpolatedWith (juce::Colours::white, 0.5f),
                         colour.darker (0.1f));
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawRoundedRectangle (body.reduced (0.5f), body.getWidth() * 0.5f, 0.8f);

    // Two links hooked into each other, leaning like a chain hung from one side.
    const auto lw = body.getWidth() * 0.6f;
    const auto lh = body.getHeight() * 0.44f;
    const auto stroke = juce::jmax (1.3f, body.getWidth() * 0.17f);
    g.setColour (palette::ink);
    for (float side : { -1.0f, 1.0f })
    {
        const Pt centre { body.getCentreX() + side * body.getWidth() * 0.1f, body.getCentreY() + side * lh * 0.36f };
        juce::Path link;
        link.addRoundedRectangle (R (lw, lh).withCentre (centre), lw * 0.5f);
        link.applyTransform (juce::AffineTransform::rotation (-0.22f, centre.x, centre.y));
        g.strokePath (link, juce::PathStrokeType (stroke));
    }
}

void styleBadge (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    auto glyph = spec.get ("glyph", glyphFromName (spec.fileName));
    if (glyph.isEmpty())
        glyph = spec.fileName.contains ("Error") ? "error" : "ok";
    const auto fallback = glyph == "error" ? palette::errorRed : glyph == "ok" ? palette::okGreen : palette::amber;
    const auto colour = optionColour (spec, fallback);

    const auto size = job.minSide() * 0.88f;
    auto disc = job.bounds.withSizeKeepingCentre (size, size).translated (0.0f, -job.minSide() * 0.02f);
    juce::Path shape;
    shape.addEllipse (disc);
    drawShadow (g, shape, size * 0.08f, size * 0.05f, 0.35f);
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.35f), disc.getX(), disc.getY(), colour.darker (0.25f),
                                             disc.getX(), disc.getBottom(), false));
    g.fillEllipse (disc);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawEllipse (disc.reduced (size * 0.05f), juce::jmax (0.8f, size * 0.025f));
    drawGlyph (g, glyph, disc.reduced (size * 0.2f), palette::white);
    auto shine = disc.withSizeKeepingCentre (size * 0.7f, size * 0.36f).translated (0, -size * 0.22f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.3f), shine.getCentreX(), shine.getY(),
                                             juce::Colours::white.withAlpha (0.0f), shine.getCentreX(), shine.getBottom(),
                                             false));
    g.fillEllipse (shine);
}

void styleTitle (Job& job)
{
    const auto r = job.bounds.reduced (job.minSide() * 0.08f);
    const auto colour = optionColour (job.spec, palette::light);
    caption (job, r, r.getHeight() * 0.8f, colour, true,
             job.spec.get ("align") == "left" ? juce::Justification::centredLeft : juce::Justification::centred);
    if (job.spec.get ("underline", "yes") == "yes")
    {
        job.g.setColour (palette::amber);
        job.g.fillRect (r.getX() + r.getWidth() * 0.3f, r.getBottom() - juce::jmax (1.0f, r.getHeight() * 0.05f),
                        r.getWidth() * 0.4f, juce::jmax (1.0f, r.getHeight() * 0.05f));
    }
}

void styleText (Job& job)
{
    const auto r = job.bounds.reduced (job.minSide() * 0.06f);
    caption (job, r, r.getHeight() * 0.8f, optionColour (job.spec, palette::light), job.spec.get ("bold") == "yes");
}

// ---------------------------------------------------------------------------------------------
// Controls

void styleKnob (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const int frames = juce::jmax (1, spec.getInt ("frames", 1));
    const bool vertical = spec.get ("orientation", "vertical").toLowerCase().startsWith ("v");
    const auto from = juce::degreesToRadians (spec.getFloat ("from", -150.0f));
    const auto to = juce::degreesToRadians (spec.getFloat ("to", 150.0f));
    const auto cap = optionColour (spec, palette::charcoal);
    const auto pointer = optionColour (spec, palette::amber, "pointer");
    const auto look = spec.get ("look", "round").toLowerCase();
    const bool scale = spec.get ("scale", frames > 1 ? "yes" : "no") == "yes";

    // The value arc may cover less than the frames' sweep (a knob whose strip turns all the
    // way round but whose widget uses only part of it).
    const auto arcFrom = juce::degreesToRadians (spec.getFloat ("arcfrom", juce::radiansToDegrees (from)));
    const auto arcTo = juce::degreesToRadians (spec.getFloat ("arcto", juce::radiansToDegrees (to)));

    // columns=N lays the frames out as a grid, N a row, rows top to bottom; otherwise one
    // row or one column.
    const int columns = juce::jlimit (1, frames, spec.getInt ("columns", vertical ? 1 : frames));
    const int rows = (frames + columns - 1) / columns;
    const float cellW = job.bounds.getWidth() / (float) columns;
    const float cellH = job.bounds.getHeight() / (float) rows;

    for (int f = 0; f < frames; ++f)
    {
        const int column = vertical && columns == 1 ? 0 : f % columns;
        const int row = vertical && columns == 1 ? f : f / columns;
        auto cell = R (cellW * (float) column, cellH * (float) row, cellW, cellH);
        const float value = frames > 1 ? (float) f / (float) (frames - 1) : spec.getFloat ("value", -1.0f);
        const float angle = value < 0.0f ? 0.0f : from + (to - from) * value;

        auto knobArea = cell;
        if (scale)
        {
            const auto size = juce::jmin (cell.getWidth(), cell.getHeight());
            const auto c = cell.getCentre();
            const auto outer = size * 0.48f;
            const auto width = juce::jmax (1.2f, size * 0.05f);
            juce::Path track;
            track.addCentredArc (c.x, c.y, outer - width, outer - width, 0.0f, arcFrom, arcTo, true);
            g.setColour (palette::ink);
            g.strokePath (track, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            if (value > 0.0f && angle > arcFrom)
            {
                juce::Path lit;
                lit.addCentredArc (c.x, c.y, outer - width, outer - width, 0.0f, arcFrom, juce::jmin (angle, arcTo), true);
                g.setColour (pointer);
                g.strokePath (lit, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
            knobArea = cell.withSizeKeepingCentre (size * 0.74f, size * 0.74f);
        }
        if (look == "ring")
        {
            // The value arc alone with a dot at the value: the middle stays clear for a caption.
            const auto size = juce::jmin (cell.getWidth(), cell.getHeight());
            const auto dot = cell.getCentre().getPointOnCircumference (size * 0.48f - juce::jmax (1.2f, size * 0.05f), angle);
            g.setColour (pointer);
            g.fillEllipse (R (size * 0.1f, size * 0.1f).withCentre (dot));
            continue;
        }
        drawKnobShape (g, knobArea, angle, cap, pointer, look);
    }
}

void drawFaderCap (juce::Graphics& g, R cap, bool vertical, juce::Colour colour, bool active)
{
    juce::Path shape;
    shape.addRoundedRectangle (cap, juce::jmin (cap.getWidth(), cap.getHeight()) * 0.18f);
    drawShadow (g, shape, juce::jmin (cap.getWidth(), cap.getHeight()) * 0.25f,
                juce::jmin (cap.getWidth(), cap.getHeight()) * 0.1f, 0.6f);
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.35f), cap.getX(), cap.getY(), colour.darker (0.5f),
                                             vertical ? cap.getX() : cap.getRight(),
                                             vertical ? cap.getBottom() : cap.getY(), false));
    g.fillPath (shape);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    // Grip ridges and a centre line in the accent colour.
    const int ridges = 5;
    for (int i = 0; i < ridges; ++i)
    {
        const auto t = (float) (i + 1) / (float) (ridges + 1);
        g.setColour (i == ridges / 2 ? (active ? palette::yellow : palette::amber) : juce::Colours::black.withAlpha (0.35f));
        const auto w = i == ridges / 2 ? juce::jmax (1.5f, (vertical ? cap.getHeight() : cap.getWidth()) * 0.07f) : 1.0f;
        if (vertical)
            g.fillRect (R (cap.getX() + cap.getWidth() * 0.12f, cap.getY() + cap.getHeight() * t - w * 0.5f,
                           cap.getWidth() * 0.76f, w));
        else
            g.fillRect (R (cap.getX() + cap.getWidth() * t - w * 0.5f, cap.getY() + cap.getHeight() * 0.12f, w,
                           cap.getHeight() * 0.76f));
    }
}

void drawFaderTrack (juce::Graphics& g, R area, bool vertical, float value, juce::Colour accent)
{
    const auto across = vertical ? area.getWidth() : area.getHeight();
    const auto slotWidth = juce::jmax (3.0f, across * 0.14f);
    auto slot = vertical ? area.withSizeKeepingCentre (slotWidth, area.getHeight())
                         : area.withSizeKeepingCentre (area.getWidth(), slotWidth);
    fillGradientRounded (g, slot, slotWidth * 0.5f, juce::Colours::black, palette::deep);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawRoundedRectangle (slot, slotWidth * 0.5f, 1.0f);

    if (value > 0.0f)
    {
        auto lit = slot.reduced (slotWidth * 0.25f);
        lit = vertical ? lit.removeFromBottom (lit.getHeight() * value) : lit.removeFromLeft (lit.getWidth() * value);
        g.setColour (accent.withAlpha (0.85f));
        g.fillRoundedRectangle (lit, slotWidth * 0.2f);
    }

    // Scale marks beside the slot.
    constexpr int marks = 11;
    for (int i = 0; i < marks; ++i)
    {
        const auto t = (float) i / (float) (marks - 1);
        const auto len = (i % 5 == 0 ? 0.22f : 0.12f) * across;
        g.setColour (i % 5 == 0 ? palette::light.withAlpha (0.6f) : palette::grey.withAlpha (0.45f));
        if (vertical)
        {
            const auto y = area.getY() + area.getHeight() * t;
            g.drawLine (area.getX() + across * 0.06f, y, area.getX() + across * 0.06f + len, y, 1.0f);
            g.drawLine (area.getRight() - across * 0.06f - len, y, area.getRight() - across * 0.06f, y, 1.0f);
        }
        else
        {
            const auto x = area.getX() + area.getWidth() * t;
            g.drawLine (x, area.getY() + across * 0.06f, x, area.getY() + across * 0.06f + len, 1.0f);
            g.drawLine (x, area.getBottom() - across * 0.06f - len, x, area.getBottom() - across * 0.06f, 1.0f);
        }
    }
}

void styleFader (Job& job)
{
    const bool vertical = job.vertical();
    const auto value = juce::jlimit (0.0f, 1.0f, job.spec.getFloat ("value", 0.5f));
    const auto colour = optionColour (job.spec, palette::charcoal);
    const auto accent = optionColour (job.spec, palette::amber, "accent");
    auto area = job.bounds;
    const auto across = vertical ? area.getWidth() : area.getHeight();
    const auto capLength = across * 0.55f;
    auto travel = vertical ? area.reduced (0.0f, capLength * 0.5f) : area.reduced (capLength * 0.5f, 0.0f);
    drawFaderTrack (job.g, travel, vertical, value, accent);
    R cap = vertical ? R (area.getX() + across * 0.12f, travel.getBottom() - travel.getHeight() * value - capLength * 0.5f,
                          across * 0.76f, capLength)
                     : R (travel.getX() + travel.getWidth() * value - capLength * 0.5f, area.getY() + across * 0.12f,
                          capLength, across * 0.76f);
    drawFaderCap (job.g, cap, vertical, colour, job.spec.isActive());
}

void styleFaderCap (Job& job)
{
    const bool vertical = job.spec.get ("orientation").isEmpty() ? true : job.vertical();
    auto cap = job.bounds.reduced (job.minSide() * 0.1f);
    const auto colour = optionColour (job.spec, job.spec.state == State::disabled ? palette::dark : palette::charcoal);
    const bool over = job.spec.state == State::over;
    drawFaderCap (job.g, cap, vertical, over ? colour.brighter (0.18f) : colour, job.spec.isActive());
    if (over)
    {
        // Under the pointer: a brighter cap with an amber rim, as the buttons show it.
        job.g.setColour (palette::amber.withAlpha (0.75f));
        job.g.drawRoundedRectangle (cap.reduced (0.5f), juce::jmin (cap.getWidth(), cap.getHeight()) * 0.18f,
                                    juce::jmax (1.0f, job.minSide() * 0.025f));
    }
    if (job.spec.state == State::disabled)
    {
        job.g.setColour (palette::dark.withAlpha (0.5f));
        job.g.fillRoundedRectangle (cap, job.minSide() * 0.1f);
    }
}

void styleFaderTrack (Job& job)
{
    drawFaderTrack (job.g, job.bounds.reduced (1.0f), job.vertical(), job.spec.getFloat ("value", 0.0f),
                    optionColour (job.spec, palette::amber, "accent"));
}

void styleSwitch (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const bool on = spec.isActive() || spec.fileName.contains ("_On") || spec.fileName.containsIgnoreCase ("open");
    const bool vertical = job.vertical();
    const auto look = spec.get ("look", "lever").toLowerCase();
    auto r = job.bounds.reduced (job.minSide() * 0.06f);

    if (look == "slide")
    {
        auto track = vertical ? r.withSizeKeepingCentre (r.getWidth() * 0.6f, r.getHeight())
                              : r.withSizeKeepingCentre (r.getWidth(), r.getHeight() * 0.6f);
        const auto radius = juce::jmin (track.getWidth(), track.getHeight()) * 0.5f;
        fillGradientRounded (g, track, radius, on ? palette::amber.darker (0.3f) : palette::ink, on ? palette::amber : palette::deep);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawRoundedRectangle (track, radius, 1.0f);
        auto knob = track.reduced (radius * 0.15f);
        const auto k = juce::jmin (knob.getWidth(), knob.getHeight());
        knob = vertical ? (on ? knob.removeFromTop (k) : knob.removeFromBottom (k))
                        : (on ? knob.removeFromRight (k) : knob.removeFromLeft (k));
        juce::Path kp;
        kp.addEllipse (knob);
        drawShadow (g, kp, k * 0.15f, k * 0.06f, 0.5f);
        g.setGradientFill (juce::ColourGradient (palette::white, knob.getX(), knob.getY(), palette::silver.darker (0.3f),
                                                 knob.getX(), knob.getBottom(), false));
        g.fillEllipse (knob);
        return;
    }

    // A bat-handle toggle on a round nut, seen from above at a slight angle.
    const auto size = juce::jmin (r.getWidth(), r.getHeight());
    const auto c = r.getCentre();
    auto plate = R (size * 0.9f, size * 0.9f).withCentre (c);
    g.setGradientFill (juce::ColourGradient (palette::edge, plate.getX(), plate.getY(), palette::ink, plate.getRight(),
                                             plate.getBottom(), false));
    g.fillEllipse (plate);
    auto nut = plate.reduced (size * 0.16f);
    g.setGradientFill (juce::ColourGradient (palette::white, nut.getX(), nut.getY(), palette::grey.darker (0.5f),
                                             nut.getRight(), nut.getBottom(), false));
    g.fillEllipse (nut);

    const auto dir = vertical ? (on ? -1.0f : 1.0f) : 0.0f;
    const auto dirX = vertical ? 0.0f : (on ? 1.0f : -1.0f);
    const Pt tip (c.x + dirX * size * 0.42f, c.y + dir * size * 0.42f);
    juce::Path lever;
    lever.startNewSubPath (c);
    lever.lineTo (tip);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (lever, juce::PathStrokeType (size * 0.16f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (size * 0.03f, size * 0.05f));
    g.setGradientFill (juce::ColourGradient (palette::white, c.x - size * 0.1f, c.y, palette::grey.darker (0.3f),
                                             c.x + size * 0.1f, c.y, false));
    g.strokePath (lever, juce::PathStrokeType (size * 0.14f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (palette::white);
    g.fillEllipse (R (size * 0.2f, size * 0.2f).withCentre (tip));
    if (on)
    {
        g.setColour (palette::amber);
        g.drawEllipse (plate, juce::jmax (1.0f, size * 0.04f));
    }
}

void styleLed (Job& job)
{
    const auto& spec = job.spec;
    const bool lit = spec.isActive() || (! spec.stateGiven && spec.fileName.containsIgnoreCase ("open"));
    drawLed (job.g, job.bounds, optionColour (spec, palette::amber), lit);
}

void styleFootswitch (Job& job)
{
    drawFootswitch (job.g, job.bounds.reduced (job.minSide() * 0.04f), job.spec.isActive());
}

void styleMeter (Job& job)
{
    auto& g = job.g;
    const bool vertical = job.vertical();
    const int segments = juce::jmax (2, job.spec.getInt ("segments", 10));
    const auto value = juce::jlimit (0.0f, 1.0f, job.spec.getFloat ("value", job.spec.isActive() ? 1.0f : 0.0f));
    auto r = job.bounds.reduced (1.0f);
    fillGradientRounded (g, r, 3.0f, palette::ink, palette::deep);
    auto inner = r.reduced (juce::jmax (1.5f, job.minSide() * 0.12f));
    const auto gap = 0.18f;
    for (int i = 0; i < segments; ++i)
    {
        const auto t0 = (float) i / (float) segments;
        const auto len = 1.0f / (float) segments;
        R seg = vertical ? R (inner.getX(), inner.getBottom() - inner.getHeight() * (t0 + len),
                              inner.getWidth(), inner.getHeight() * len * (1.0f - gap))
                         : R (inner.getX() + inner.getWidth() * t0, inner.getY(), inner.getWidth() * len * (1.0f - gap),
                              inner.getHeight());
        const bool lit = t0 < value;
        const auto colour = t0 > 0.8f ? palette::errorRed : t0 > 0.6f ? palette::yellow : palette::amber;
        g.setColour (lit ? colour : colour.withAlpha (0.14f));
        g.fillRoundedRectangle (seg, 1.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Effect blocks, amplifiers and the rest of the rig

void drawCloth (juce::Graphics& g, R area, juce::Colour cloth, juce::int64 seed)
{
    g.setGradientFill (juce::ColourGradient (cloth.brighter (0.12f), area.getX(), area.getY(), cloth.darker (0.35f),
                                             area.getX(), area.getBottom(), false));
    g.fillRect (area);
    g.saveState();
    g.reduceClipRegion (area.toNearestInt());
    const auto step = juce::jmax (2.0f, juce::jmin (area.getWidth(), area.getHeight()) / 40.0f);
    g.setColour (juce::Colours::black.withAlpha (0.16f));
    for (float d = -area.getHeight(); d < area.getWidth(); d += step)
        g.drawLine (area.getX() + d, area.getY(), area.getX() + d + area.getHeight(), area.getBottom(), 0.6f);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    for (float d = 0; d < area.getWidth() + area.getHeight(); d += step)
        g.drawLine (area.getX() + d, area.getY(), area.getX() + d - area.getHeight(), area.getBottom(), 0.6f);
    g.restoreState();
    drawGrain (g, area.toNearestInt(), seed, 0.05f, 2);
}

void drawTolex (juce::Graphics& g, R area, float radius, juce::Colour colour, juce::int64 seed)
{
    fillGradientRounded (g, area, radius, colour.brighter (0.15f), colour.darker (0.3f));
    g.saveState();
    juce::Path clip;
    clip.addRoundedRectangle (area, radius);
    g.reduceClipRegion (clip);
    drawGrain (g, area.toNearestInt(), seed, 0.12f, 2);
    g.restoreState();
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (area.reduced (0.5f), radius, 1.0f);
}

void drawPedal (Job& job, R area, juce::Colour body, bool on, bool small)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto radius = juce::jmin (w, h) * 0.07f;

    juce::Path shell;
    shell.addRoundedRectangle (area, radius);
    drawShadow (g, shell, juce::jmin (w, h) * 0.05f, juce::jmin (w, h) * 0.025f, 0.65f);

    // Enamelled body with a bevelled rim.
    g.setGradientFill (juce::ColourGradient (body.brighter (0.35f), area.getX(), area.getY(), body.darker (0.45f),
                                             area.getRight(), area.getBottom(), false));
    g.fillPath (shell);
    auto face = area.reduced (juce::jmin (w, h) * 0.035f);
    g.setGradientFill (juce::ColourGradient (body.brighter (0.12f), face.getX(), face.getY(), body.darker (0.18f),
                                             face.getX(), face.getBottom(), false));
    g.fillRoundedRectangle (face, radius * 0.8f);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawRoundedRectangle (face, radius * 0.8f, juce::jmax (0.8f, w * 0.006f));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (shell, juce::PathStrokeType (1.0f));

    const auto ink = textOn (body);

    if (! small && spec.get ("screws", "yes") != "no")
    {
        const auto sr = juce::jmin (w, h) * 0.025f;
        for (auto p : { face.getTopLeft() + Pt (sr * 2.2f, sr * 2.2f), face.getTopRight() + Pt (-sr * 2.2f, sr * 2.2f),
                        face.getBottomLeft() + Pt (sr * 2.2f, -sr * 2.2f),
                        face.getBottomRight() + Pt (-sr * 2.2f, -sr * 2.2f) })
            screw (g, p, sr);
    }

    // Knobs along the top.
    const int knobs = juce::jlimit (0, 6, spec.getInt ("knobs", small ? 2 : 3));
    auto knobRow = face.withHeight (face.getHeight() * 0.3f).reduced (face.getWidth() * 0.08f, face.getHeight() * 0.04f);
    if (knobs > 0)
    {
        const auto cell = knobRow.getWidth() / (float) knobs;
        const auto size = juce::jmin (cell * 0.9f, knobRow.getHeight());
        juce::Random random (stableSeed (spec));
        for (int i = 0; i < knobs; ++i)
        {
            auto k = R (size, size).withCentre ({ knobRow.getX() + cell * ((float) i + 0.5f), knobRow.getCentreY() });
            drawKnobShape (g, k, -2.2f + random.nextFloat() * 4.4f, palette::dark, palette::light, "round");
        }
    }

    // Name plate.
    auto plate = face.withTrimmedTop (face.getHeight() * 0.34f).withHeight (face.getHeight() * 0.22f)
                     .reduced (face.getWidth() * 0.08f, 0.0f);
    g.setColour (ink.withAlpha (0.85f));
    g.fillRect (plate.withHeight (juce::jmax (1.0f, h * 0.006f)));
    g.fillRect (plate.withY (plate.getBottom() - juce::jmax (1.0f, h * 0.006f)).withHeight (juce::jmax (1.0f, h * 0.006f)));
    caption (job, plate.reduced (0.0f, plate.getHeight() * 0.1f), plate.getHeight() * 0.62f, ink, true);

    // LED and footswitch; a body whose light is drawn elsewhere (led=none) shows the switch alone.
    auto lower = face.withTrimmedTop (face.getHeight() * 0.6f);
    const auto ledSize = juce::jmax (5.0f, lower.getHeight() * 0.26f);
    if (spec.get ("led") != "none")
        drawLed (g, R (ledSize, ledSize).withCentre ({ lower.getCentreX(), lower.getY() + ledSize * 0.6f }),
                 optionColour (spec, juce::Colour (0xffff3b1f), "led"), on);
    const auto fsSize = juce::jmin (lower.getWidth() * 0.42f, lower.getHeight() * 0.66f);
    drawFootswitch (g, R (fsSize, fsSize).withCentre ({ lower.getCentreX(), lower.getBottom() - fsSize * 0.6f }), on);

    if (! small)
    {
        // Jacks on the sides.
        const auto jh = h * 0.05f, jw = w * 0.03f;
        g.setColour (palette::silver.darker (0.2f));
        g.fillRect (R (area.getX() - 0.0f, area.getY() + h * 0.3f, jw, jh));
        g.fillRect (R (area.getRight() - jw, area.getY() + h * 0.3f, jw, jh));
    }
}

// A rocker's treadle in perspective: rocked back (tilt 0) its far (upper) end looks narrower,
// rocked forward (tilt 1) its near end does; the light falls on the raised end. w and h are the
// size of the whole pedal, which the rubber's margins and ridges follow.
void drawTreadle (juce::Graphics& g, R treadle, juce::Colour body, float tilt, float w, float h)
{
    const auto squeeze = w * 0.07f;
    const auto topInset = squeeze * (1.0f - tilt);
    const auto bottomInset = squeeze * tilt;
    auto trapezoid = [] (R box, float top, float bottom)
    {
        juce::Path p;
        p.startNewSubPath (box.getX() + top, box.getY());
        p.lineTo (box.getRight() - top, box.getY());
        p.lineTo (box.getRight() - bottom, box.getBottom());
        p.lineTo (box.getX() + bottom, box.getBottom());
        p.closeSubPath();
        return p.createPathWithRoundedCorners (box.getWidth() * 0.08f);
    };
    const auto lit = body.brighter (0.45f);
    const auto shade = body.darker (0.5f);
    g.setGradientFill (juce::ColourGradient (tilt > 0.5f ? shade : lit, treadle.getX(), treadle.getY(),
                                             tilt > 0.5f ? lit : shade, treadle.getX(), treadle.getBottom(), false));
    g.fillPath (trapezoid (treadle, topInset, bottomInset));
    auto rubber = treadle.reduced (w * 0.08f, h * 0.06f);
    g.setColour (palette::ink);
    g.fillPath (trapezoid (rubber, topInset * 0.8f, bottomInset * 0.8f));
    const int ridges = 14;
    for (int i = 1; i < ridges; ++i)
    {
        const auto t = (float) i / (float) ridges;
        const auto y = rubber.getY() + rubber.getHeight() * t;
        const auto inset = (topInset + (bottomInset - topInset) * t) * 0.8f + w * 0.03f;
        g.setColour (juce::Colours::white.withAlpha (0.05f + 0.08f * (tilt > 0.5f ? t : 1.0f - t)));
        g.drawLine (rubber.getX() + inset, y, rubber.getRight() - inset, y, juce::jmax (1.0f, h * 0.006f));
    }
}

void drawWah (Job& job, R area, juce::Colour body, bool on, float value, bool named)
{
    auto& g = job.g;
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    auto base = area.reduced (w * 0.04f, h * 0.02f);
    juce::Path shell;
    shell.addRoundedRectangle (base, w * 0.12f);
    drawShadow (g, shell, w * 0.05f, h * 0.02f, 0.6f);
    g.setGradientFill (juce::ColourGradient (palette::silver.brighter (0.2f), base.getX(), base.getY(),
                                             palette::grey.darker (0.7f), base.getRight(), base.getBottom(), false));
    g.fillPath (shell);

    auto treadle = base.reduced (w * 0.08f, 0.0f).withTrimmedTop (h * 0.03f).withTrimmedBottom (h * 0.1f);
    drawTreadle (g, treadle, body, juce::jlimit (0.0f, 1.0f, value), w, h);
    if (named)
        caption (job, treadle.withHeight (h * 0.06f).translated (0, h * 0.012f), h * 0.045f, palette::amber, true);
    const auto ledSize = juce::jmax (4.0f, w * 0.08f);
    drawLed (g, R (ledSize, ledSize).withCentre ({ base.getCentreX(), base.getBottom() - h * 0.045f }),
             juce::Colour (0xffff3b1f), on);
}

void stylePedal (Job& job)
{
    const auto& spec = job.spec;
    const auto body = optionColour (spec, familyColour (spec.fileName));
    const bool on = spec.isActive();
    const auto look = spec.get ("look", spec.fileName.startsWithIgnoreCase ("wah") ? "wah" : "stomp").toLowerCase();
    auto area = job.bounds.reduced (job.minSide() * juce::jlimit (0.0f, 0.2f, spec.getFloat ("inset", 0.05f)));

    // Keep a stompbox's upright proportions inside wide pictures.
    if (look != "wah" && area.getWidth() > area.getHeight() * 0.8f)
        area = area.withSizeKeepingCentre (area.getHeight() * 0.8f, area.getHeight());

    if (look == "wah")
        drawWah (job, area, body, on, spec.getFloat ("value", 0.5f));
    else
    {
        drawPedal (job, area, body, on, job.minSide() < 90.0f);
        job.labelGround = body;
    }
}

void drawAmpHead (Job& job, R area, bool on)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto tolex = optionColour (spec, juce::Colour (0xff1d1d1d), "tolex");
    const auto cloth = optionColour (spec, juce::Colour (0xff5a4632), "cloth");
    const auto panel = optionColour (spec, palette::silver, "panel");
    const auto accent = optionColour (spec, palette::amber);
    const auto radius = juce::jmin (w, h) * 0.06f;

    juce::Path shell;
    shell.addRoundedRectangle (area, radius);
    drawShadow (g, shell, juce::jmin (w, h) * 0.05f, juce::jmin (w, h) * 0.03f, 0.65f);
    drawTolex (g, area, radius, tolex, stableSeed (spec));

    // Piping.
    auto front = area.reduced (juce::jmin (w, h) * 0.06f);
    g.setColour (palette::silver.withAlpha (0.55f));
    g.drawRoundedRectangle (front.expanded (juce::jmin (w, h) * 0.015f), radius * 0.6f, juce::jmax (0.8f, h * 0.01f));

    auto grille = front.removeFromTop (front.getHeight() * 0.56f);
    drawCloth (g, grille, cloth, stableSeed (spec) + 1);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawRect (grille, 1.0f);

    // Logo plate on the cloth.
    auto logo = grille.withSizeKeepingCentre (grille.getWidth() * 0.56f, grille.getHeight() * 0.42f);
    g.setGradientFill (juce::ColourGradient (palette::ink.withAlpha (0.9f), logo.getX(), logo.getY(),
                                             palette::dark.withAlpha (0.9f), logo.getX(), logo.getBottom(), false));
    g.fillRoundedRectangle (logo, logo.getHeight() * 0.2f);
    g.setColour (accent.withAlpha (0.8f));
    g.drawRoundedRectangle (logo, logo.getHeight() * 0.2f, juce::jmax (0.8f, logo.getHeight() * 0.05f));
    caption (job, logo.reduced (logo.getHeight() * 0.2f, logo.getHeight() * 0.12f), logo.getHeight() * 0.72f, accent, true);

    // Control panel.
    auto controls = front.reduced (0.0f, front.getHeight() * 0.12f);
    g.setGradientFill (juce::ColourGradient (panel.brighter (0.25f), controls.getX(), controls.getY(), panel.darker (0.35f),
                                             controls.getX(), controls.getBottom(), false));
    g.fillRoundedRectangle (controls, juce::jmin (w, h) * 0.02f);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawRoundedRectangle (controls, juce::jmin (w, h) * 0.02f, 1.0f);

    const int knobs = juce::jlimit (1, 10, spec.getInt ("knobs", 6));
    auto row = controls.reduced (controls.getWidth() * 0.05f, controls.getHeight() * 0.12f);
    auto jewel = row.removeFromRight (row.getHeight() * 0.8f);
    const auto cell = row.getWidth() / (float) knobs;
    const auto size = juce::jmin (cell * 0.82f, row.getHeight() * 0.9f);
    juce::Random random (stableSeed (spec));
    for (int i = 0; i < knobs; ++i)
        drawKnobShape (g, R (size, size).withCentre ({ row.getX() + cell * ((float) i + 0.5f), row.getCentreY() }),
                       -2.0f + random.nextFloat() * 4.0f, palette::ink, palette::light, "round");
    drawLed (g, jewel, palette::errorRed, on || ! job.spec.stateGiven);
}

/** The speaker a microphone stands before: speaker="x,y" (centre, picture pixels) and radius=,
    from the editor's microphone places; empty when the picture names none. */
juce::Optional<std::pair<Pt, float>> mikedSpeaker (const ArtSpec& spec)
{
    const auto xy = juce::StringArray::fromTokens (spec.get ("speaker"), ",", "");
    if (xy.size() != 2 || !spec.has ("radius"))
        return {};
    return std::make_pair (Pt { xy[0].getFloatValue(), xy[1].getFloatValue() }, spec.getFloat ("radius", 0.0f));
}

void drawSpeaker (juce::Graphics& g, R s)
{
    const auto size = s.getWidth();
    juce::ColourGradient cone (juce::Colours::black.withAlpha (0.45f), s.getCentreX(), s.getCentreY(),
        juce::Colours::black.withAlpha (0.12f), s.getCentreX(), s.getBottom(), true);
    g.setGradientFill (cone);
    g.fillEllipse (s);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.drawEllipse (s, juce::jmax (1.0f, size * 0.02f));
    g.fillEllipse (s.withSizeKeepingCentre (size * 0.26f, size * 0.26f));
}

/** Proportions of a microphone lying level, in units of its thickness: the body's half
    height at the capsule and how much of it is left at the far end, the grille's size and
    rounding, slots instead of mesh, a metal (rather than black) body. */
struct MicShape
{
    float bodyHalf, taper, grilleWidth, grilleHeight, rounding;
    bool slots, metalBody;
};

MicShape micShape (const juce::String& look)
{
    if (look == "bulb") // a large ball grille on a short dark body
        return { 0.5f, 0.8f, 1.9f, 1.9f, 0.5f, false, false };
    if (look == "slotted") // a long even body, its front a ring of slots
        return { 0.55f, 0.95f, 1.5f, 1.45f, 0.12f, true, false };
    if (look == "flat") // a slim side-address body with a long low grille
        return { 0.34f, 1.0f, 2.2f, 0.95f, 0.25f, false, true };
    if (look == "ribbon") // a straight body with a long window over the ribbon
        return { 0.5f, 1.0f, 2.8f, 1.15f, 0.45f, false, true };
    if (look == "condenser") // a tall rounded head over a wide body
        return { 0.55f, 0.7f, 1.3f, 1.9f, 0.4f, false, true };
    if (look == "square") // a condenser with a squared head
        return { 0.5f, 0.9f, 1.35f, 1.75f, 0.15f, false, true };
    if (look == "wide") // a large-diaphragm condenser with a broad head
        return { 0.6f, 0.85f, 1.65f, 1.95f, 0.3f, false, true };
    return { 0.42f, 0.7f, 1.3f, 1.5f, 0.4f, false, false };
}

/** Speaker rectangles of a grille: a grid of cols x rows evenly spread, or, with a miked
    speaker, that speaker in the bottom-left cell and the others mirrored and stacked from it. */
std::vector<R> speakerPlaces (const ArtSpec& spec, R grille, int speakers)
{
    int cols = speakers >= 2 ? 2 : 1;
    // Four speakers in a low, wide grille (a bass combo) stand in a row, larger than in two.
    const auto inRow = juce::jmin (grille.getWidth() / 4.0f, grille.getHeight());
    if (speakers == 4 && ! mikedSpeaker (spec) && inRow > juce::jmin (grille.getWidth(), grille.getHeight()) / 2.0f)
        cols = 4;
    const int rows = juce::jmax (1, speakers / cols);
    std::vector<R> places;
    if (const auto miked = mikedSpeaker (spec))
    {
        const auto [centre, radius] = *miked;
        const auto size = radius * 2.0f;
        const auto gap = size * 0.06f;
        // The other column mirrors the miked one about the picture's centre, kept clear of it.
        const auto otherX = juce::jmax ((float) spec.width - centre.x, centre.x + size + gap);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                places.push_back (
                    R (size, size).withCentre ({ c == 0 ? centre.x : otherX, centre.y - (float) r * (size + gap) }));
        return places;
    }
    const auto cw = grille.getWidth() / (float) cols, ch = grille.getHeight() / (float) rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            const auto size = juce::jmin (cw, ch) * 0.86f;
            places.push_back (
                R (size, size)
                    .withCentre ({ grille.getX() + cw * ((float) c + 0.5f), grille.getY() + ch * ((float) r + 0.5f) }));
        }
    return places;
}

void drawCabinet (Job& job, R area, int speakers, bool withLogo)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto tolex = optionColour (spec, juce::Colour (0xff1d1d1d), "tolex");
    const auto cloth = optionColour (spec, juce::Colour (0xff3b3631), "cloth");
    const auto radius = juce::jmin (w, h) * 0.05f;

    juce::Path shell;
    shell.addRoundedRectangle (area, radius);
    drawShadow (g, shell, juce::jmin (w, h) * 0.05f, juce::jmin (w, h) * 0.03f, 0.65f);
    drawTolex (g, area, radius, tolex, stableSeed (spec));
    auto grille = area.reduced (juce::jmin (w, h) * 0.07f);
    if (mikedSpeaker (spec))
    {
        // Large speakers a microphone stands before: the cloth reaches round them all.
        R around;
        for (const auto& place : speakerPlaces (spec, grille, speakers))
            around = around.isEmpty() ? place : around.getUnion (place);
        grille = grille.getUnion (around.expanded (juce::jmin (w, h) * 0.02f))
                     .getIntersection (area.reduced (juce::jmin (w, h) * 0.025f));
    }
    drawCloth (g, grille, cloth, stableSeed (spec) + 3);

    // Speaker shadows through the cloth: two columns from two speakers on (8 x 10 is 2 x 4).
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (grille.toNearestInt());
        for (const auto& place : speakerPlaces (spec, grille, speakers))
            drawSpeaker (g, place);
    }

    if (withLogo && job.spec.caption.isNotEmpty())
    {
        auto logo = grille.withSizeKeepingCentre (grille.getWidth() * 0.5f, juce::jmin (grille.getHeight() * 0.12f, grille.getWidth() * 0.12f))
                        .withY (grille.getY() + grille.getHeight() * 0.04f);
        g.setColour (palette::ink.withAlpha (0.85f));
        g.fillRoundedRectangle (logo, logo.getHeight() * 0.25f);
        caption (job, logo.reduced (logo.getHeight() * 0.15f), logo.getHeight() * 0.7f, optionColour (spec, palette::amber), true);
    }
}

void styleAmp (Job& job)
{
    const auto look = job.spec.get ("look", "head").toLowerCase();
    auto area = job.bounds.reduced (job.minSide() * 0.04f);
    const bool on = job.spec.isActive();

    if (look == "combo")
    {
        const int speakers = juce::jlimit (1, 4, job.spec.getInt ("speakers", 1));
        // A miked combo keeps its control strip above the speaker the microphone stands before.
        auto strip = area.getHeight() * 0.42f;
        if (const auto miked = mikedSpeaker (job.spec))
        {
            strip = juce::jlimit (area.getHeight() * 0.15f, area.getHeight() * 0.42f,
                miked->first.y - miked->second * 1.12f - area.getY());
            // One speaker: the combo is as wide as that speaker asks, so no bare cloth beside it.
            if (speakers == 1)
            {
                const auto half = miked->second * 1.45f;
                area = area.withLeft (juce::jmax (area.getX(), miked->first.x - half))
                           .withRight (juce::jmin (area.getRight(), miked->first.x + half));
            }
        }
        auto head = area.removeFromTop (strip);
        drawAmpHead (job, head, on);
        drawCabinet (job, area.withTrimmedTop (area.getHeight() * 0.02f), speakers, false);
        return;
    }

    if (look == "panel")
    {
        // Just the control strip, as seen when an amplifier is opened for editing.
        auto& g = job.g;
        const auto panel = optionColour (job.spec, palette::silver, "panel");
        const auto radius = job.minSide() * 0.08f;
        g.setGradientFill (juce::ColourGradient (panel.brighter (0.25f), area.getX(), area.getY(), panel.darker (0.4f),
                                                 area.getX(), area.getBottom(), false));
        g.fillRoundedRectangle (area, radius);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawRoundedRectangle (area, radius, 1.0f);
        const int knobs = juce::jlimit (1, 10, job.spec.getInt ("knobs", 6));
        if (! job.spec.has ("rowfrom"))
        {
            auto label = area.removeFromLeft (area.getWidth() * 0.26f).reduced (area.getHeight() * 0.12f);
            caption (job, label, label.getHeight() * 0.42f, textOn (panel), true);
            auto row = area.reduced (area.getHeight() * 0.12f);
            const auto cell = row.getWidth() / (float) knobs;
            const auto size = juce::jmin (cell * 0.8f, row.getHeight() * 0.8f);
            for (int i = 0; i < knobs; ++i)
                drawKnobShape (g, R (size, size).withCentre ({ row.getX() + cell * ((float) i + 0.5f), row.getCentreY() }),
                               0.0f, palette::ink, palette::amber, "round");
            return;
        }

        // A knob row where the editor puts its own knobs (fractions of the whole picture), so
        // the turning knobs cover these exactly; slots named in switches= stay free for switches.
        const auto& b = job.bounds;
        const auto x0 = b.getX() + b.getWidth() * job.spec.getFloat ("rowfrom", 0.1f);
        const auto x1 = b.getX() + b.getWidth() * job.spec.getFloat ("rowto", 0.9f);
        const auto cy = b.getY() + b.getHeight() * job.spec.getFloat ("rowy", 0.45f);
        const auto size = b.getHeight() * job.spec.getFloat ("knobsize", 0.4f);
        const auto free = juce::StringArray::fromTokens (job.spec.get ("switches"), ", ", "");
        const int slots = juce::jlimit (0, 10, job.spec.getInt ("knobs", 6));
        const auto cell = (x1 - x0) / (float) juce::jmax (1, slots);
        for (int i = 0; i < slots; ++i)
        {
            const Pt c { x0 + cell * ((float) i + 0.5f), cy };
            if (free.contains (juce::String (i + 1)))
            {
                g.setColour (juce::Colours::black.withAlpha (0.25f));
                g.fillRoundedRectangle (R (size * 0.9f, size * 0.55f).withCentre (c), size * 0.1f);
                continue;
            }
            drawKnobShape (g, R (size, size).withCentre (c), 0.0f, palette::ink, palette::amber, "round");
        }
        // The name engraved under the row.
        auto label = R (x0, cy + size * 0.62f, x1 - x0, juce::jmax (1.0f, area.getBottom() - (cy + size * 0.62f)))
                         .reduced (0.0f, size * 0.06f);
        caption (job, label, juce::jmin (label.getHeight(), size * 0.42f), textOn (panel), true);
        return;
    }

    // A head stands on its picture's bottom edge: placed on a cabinet, that edge is the
    // cabinet's top.
    drawAmpHead (job, area.withBottom (job.bounds.getBottom()), on);
}

void styleCab (Job& job)
{
    auto area = job.bounds.reduced (job.minSide() * 0.04f);
    // top=: where the cabinet's top lies (picture pixels), so that a head placed on it stands on it.
    if (job.spec.has ("top"))
        area = area.withTop (job.bounds.getY() + job.spec.getFloat ("top", 0.0f));
    int speakers = job.spec.getInt ("speakers", 0);
    if (speakers <= 0)
        speakers = area.getWidth() > area.getHeight() * 1.3f ? 2 : (area.getHeight() > area.getWidth() * 0.9f ? 4 : 1);
    drawCabinet (job, area, speakers, true);
}

/** Rectangles of an option "x,y,w,h|..." (picture pixels); a malformed item sets a warning. */
// ---------------------------------------------------------------------------------------------
// Acoustic guitar

// Smooth outline through the points (Catmull-Rom turned into cubic curves), continuing a path.
void smoothThrough (juce::Path& path, const std::vector<Pt>& points)
{
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const auto p0 = points[i == 0 ? 0 : i - 1], p1 = points[i], p2 = points[i + 1];
        const auto p3 = points[juce::jmin (points.size() - 1, i + 2)];
        path.cubicTo (p1 + (p2 - p0) / 6.0f, p2 - (p3 - p1) / 6.0f, p2);
    }
}

// Half the body's outline, right side, from the neck down to the bottom centre: x as a share
// of the body's length from the centre line, y down the body. Shapes: square-shouldered
// dreadnought, round-shouldered dreadnought, orchestra model (narrow waist), and the grand
// auditorium with a cutaway on the treble side.
std::vector<Pt> guitarOutline (const juce::String& look)
{
    if (look == "slope")
        return { { 0.0f, 0.0f }, { 0.09f, 0.0f }, { 0.2f, 0.05f }, { 0.275f, 0.2f }, { 0.26f, 0.42f },
                 { 0.375f, 0.7f }, { 0.3f, 0.93f }, { 0.0f, 1.0f } };
    if (look == "om")
        return { { 0.0f, 0.0f }, { 0.12f, 0.0f }, { 0.24f, 0.05f }, { 0.28f, 0.17f }, { 0.225f, 0.4f },
                 { 0.38f, 0.71f }, { 0.29f, 0.94f }, { 0.0f, 1.0f } };
    if (look == "cutaway")
        // Down along the neck, round the scoop and up to the horn, then the bout as usual.
        return { { 0.0f, 0.0f }, { 0.06f, 0.0f }, { 0.064f, 0.1f }, { 0.1f, 0.165f }, { 0.16f, 0.15f },
                 { 0.215f, 0.1f }, { 0.262f, 0.105f }, { 0.285f, 0.19f }, { 0.24f, 0.42f }, { 0.39f, 0.71f },
                 { 0.3f, 0.94f }, { 0.0f, 1.0f } };
    return { { 0.0f, 0.0f }, { 0.15f, 0.0f }, { 0.26f, 0.035f }, { 0.3f, 0.16f }, { 0.275f, 0.4f },
             { 0.39f, 0.7f }, { 0.31f, 0.94f }, { 0.0f, 1.0f } };
}

juce::Path guitarBody (const juce::String& look, R body)
{
    const auto cx = body.getCentreX();
    const auto len = body.getHeight();
    auto right = guitarOutline (look);
    auto left = guitarOutline (look == "cutaway" ? "om" : look);
    std::vector<Pt> outline;
    for (auto it = left.rbegin(); it != left.rend(); ++it)
        outline.push_back ({ cx - it->x * len, body.getY() + it->y * len });
    for (size_t i = 1; i < right.size(); ++i)
        outline.push_back ({ cx + right[i].x * len, body.getY() + right[i].y * len });
    // Start at the bottom centre so the outline closes on a smooth curve.
    outline.erase (outline.begin());
    outline.insert (outline.begin(), Pt (cx, body.getBottom()));
    juce::Path p;
    p.startNewSubPath (outline.front());
    smoothThrough (p, outline);
    p.closeSubPath();
    return p;
}

// An acoustic guitar on a floor stand, its name on a plate below. look= the body shape
// (square, slope, om, cutaway), colour= the top's wood, burst= the edge of a sunburst top,
// trim= binding and rosette (white, abalone, herringbone), guard= pickguard colour, tortoise or
// none, guardshape=large (round the soundhole) or a teardrop, head= headstock (square,
// openbook, taper), neck= neck wood.
void styleGuitar (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto look = spec.get ("look", "square").toLowerCase();
    const auto top = optionColour (spec, juce::Colour (0xffe3c48a));
    const auto burst = optionColour (spec, top, "burst");
    const auto trim = spec.get ("trim", "white").toLowerCase();
    const auto neckWood = optionColour (spec, juce::Colour (0xff6a3b22), "neck");
    const auto sides = neckWood.darker (0.35f);
    const auto headLook = spec.get ("head", "square").toLowerCase();
    const auto w = job.bounds.getWidth(), h = job.bounds.getHeight();

    auto area = job.bounds.reduced (w * 0.03f, 0.0f);
    auto plate = area.removeFromBottom (h * 0.085f).reduced (w * 0.12f, h * 0.012f);
    auto floor = area.removeFromBottom (h * 0.05f);
    area.removeFromTop (h * 0.012f);

    // Lengths along the guitar: headstock, neck to the body joint, body.
    const auto length = area.getHeight();
    const auto bodyLen = length * (look == "om" ? 0.47f : 0.5f);
    const auto cx = area.getCentreX();
    const R body (cx - bodyLen * 0.4f, area.getBottom() - bodyLen, bodyLen * 0.8f, bodyLen);
    const auto headLen = length * 0.1f;
    const auto nutY = area.getY() + headLen;
    const auto neckAtNut = length * 0.044f, neckAtBody = length * 0.054f;
    const auto bodyShape = guitarBody (look, body);

    // Stand: a pole behind the guitar up to the neck's yoke, feet on the floor.
    const auto yokeY = nutY + (body.getY() - nutY) * 0.45f;
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillEllipse (R (bodyLen * 0.95f, floor.getHeight() * 0.5f)
                       .withCentre ({ cx, floor.getBottom() - floor.getHeight() * 0.25f }));
    g.setColour (juce::Colour (0xff202020));
    g.drawLine (cx, yokeY, cx, floor.getBottom() - floor.getHeight() * 0.2f, w * 0.018f);
    for (float side : { -1.0f, 1.0f })
        g.drawLine (cx, floor.getY(), cx + side * bodyLen * 0.42f, floor.getBottom() - floor.getHeight() * 0.2f,
                    w * 0.016f);

    // Neck and headstock.
    juce::Path neck;
    neck.addQuadrilateral (cx - neckAtNut * 0.5f, nutY, cx + neckAtNut * 0.5f, nutY, cx + neckAtBody * 0.5f,
                           body.getY() + bodyLen * 0.05f, cx - neckAtBody * 0.5f, body.getY() + bodyLen * 0.05f);
    g.setColour (neckWood.darker (0.6f));
    g.fillPath (neck);
    juce::Path board;
    board.addQuadrilateral (cx - neckAtNut * 0.46f, nutY, cx + neckAtNut * 0.46f, nutY, cx + neckAtBody * 0.46f,
                            body.getY() + bodyLen * 0.3f, cx - neckAtBody * 0.46f, body.getY() + bodyLen * 0.3f);

    juce::Path head;
    const auto headTop = area.getY();
    const auto hw = neckAtNut * (headLook == "taper" ? 1.55f : 1.75f);
    if (headLook == "openbook")
    {
        head.startNewSubPath (cx - neckAtNut * 0.5f, nutY);
        head.lineTo (cx - hw * 0.5f, headTop + headLen * 0.12f);
        head.quadraticTo (cx - hw * 0.25f, headTop, cx, headTop + headLen * 0.1f);
        head.quadraticTo (cx + hw * 0.25f, headTop, cx + hw * 0.5f, headTop + headLen * 0.12f);
        head.lineTo (cx + neckAtNut * 0.5f, nutY);
    }
    else if (headLook == "taper")
    {
        head.startNewSubPath (cx - neckAtNut * 0.5f, nutY);
        head.lineTo (cx - hw * 0.5f, headTop + headLen * 0.2f);
        head.quadraticTo (cx - hw * 0.45f, headTop, cx, headTop);
        head.quadraticTo (cx + hw * 0.45f, headTop, cx + hw * 0.5f, headTop + headLen * 0.2f);
        head.lineTo (cx + neckAtNut * 0.5f, nutY);
    }
    else
    {
        head.startNewSubPath (cx - neckAtNut * 0.5f, nutY);
        head.lineTo (cx - hw * 0.5f, headTop + headLen * 0.06f);
        head.lineTo (cx - hw * 0.48f, headTop);
        head.lineTo (cx + hw * 0.48f, headTop);
        head.lineTo (cx + hw * 0.5f, headTop + headLen * 0.06f);
        head.lineTo (cx + neckAtNut * 0.5f, nutY);
    }
    head.closeSubPath();
    // Tuners: three a side, their buttons beyond the headstock's edge.
    for (int i = 0; i < 3; ++i)
    {
        const auto y = headTop + headLen * (0.25f + 0.25f * (float) i);
        for (float side : { -1.0f, 1.0f })
        {
            const auto edge = cx + side * hw * 0.5f;
            g.setColour (palette::silver.darker (0.3f));
            g.fillRect (R (juce::jmin (edge, edge + side * neckAtNut * 0.35f), y - 1.5f, neckAtNut * 0.35f, 3.0f));
            auto button = R (neckAtNut * 0.32f, neckAtNut * 0.22f).withCentre ({ edge + side * neckAtNut * 0.45f, y });
            g.setGradientFill (juce::ColourGradient (palette::white, button.getX(), button.getY(),
                                                     palette::grey.darker (0.3f), button.getRight(), button.getBottom(),
                                                     false));
            g.fillRoundedRectangle (button, button.getHeight() * 0.4f);
        }
    }
    g.setColour (headLook == "square" ? juce::Colour (0xff2a1810) : juce::Colour (0xff111111));
    g.fillPath (head);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.strokePath (head, juce::PathStrokeType (1.0f));
    for (int i = 0; i < 3; ++i)
        for (float side : { -1.0f, 1.0f })
            g.fillEllipse (
                R (3.0f, 3.0f).withCentre ({ cx + side * hw * 0.3f, headTop + headLen * (0.25f + 0.25f * (float) i) }));

    // Body: sides showing round the top, the top's wood, a sunburst darkening towards the edge.
    drawShadow (g, bodyShape, w * 0.03f, w * 0.012f, 0.55f);
    g.setColour (sides);
    g.fillPath (bodyShape);
    const auto faceShape = guitarBody (look, body.reduced (bodyLen * 0.012f));
    g.setGradientFill (juce::ColourGradient (top, body.getCentreX(), body.getY() + bodyLen * 0.62f, burst,
                                             body.getCentreX() + bodyLen * 0.42f, body.getY() + bodyLen * 0.62f, true));
    g.fillPath (faceShape);
    {
        // Fine grain of the spruce running along the guitar.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (faceShape);
        juce::Random random (stableSeed (spec));
        for (auto x = body.getX(); x < body.getRight(); x += 2.0f + random.nextFloat() * 3.0f)
        {
            g.setColour (juce::Colours::black.withAlpha (0.03f + random.nextFloat() * 0.05f));
            g.drawVerticalLine ((int) x, body.getY(), body.getBottom());
        }
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.22f), body.getX(), body.getY(),
                                                 juce::Colours::transparentWhite, body.getCentreX(), body.getCentreY(),
                                                 false));
        g.fillPath (faceShape);
    }
    const auto trimColour = trim == "abalone"       ? juce::Colour (0xff5fc3b4)
                            : trim == "herringbone" ? juce::Colour (0xff3b2a1c)
                                                    : juce::Colour (0xfff2ecdc);
    g.setColour (trimColour);
    g.strokePath (faceShape, juce::PathStrokeType (bodyLen * (trim == "abalone" ? 0.016f : 0.01f)));
    if (trim == "abalone")
    {
        g.setColour (juce::Colour (0xffb48ad8).withAlpha (0.6f));
        g.strokePath (faceShape, juce::PathStrokeType (bodyLen * 0.006f));
    }

    // Soundhole with its rosette, the pickguard on the treble side, the bridge.
    const auto hole = R (bodyLen * 0.25f, bodyLen * 0.25f).withCentre ({ cx, body.getY() + bodyLen * 0.34f });
    const auto guardColour = spec.get ("guard", "tortoise");
    if (guardColour != "none")
    {
        const auto guardBase = guardColour == "tortoise" ? juce::Colour (0xff4a2412)
                                                         : optionColour (spec, juce::Colours::black, "guard");
        juce::Path guard;
        // In shares of the body's length (u) and of the soundhole's size (d).
        const auto u = bodyLen, d = hole.getWidth();
        const auto gx = hole.getCentreX() + d * 0.28f;
        const auto gy = hole.getCentreY() + d * 0.08f;
        if (spec.get ("guardshape") == "large")
        {
            // A large pickguard reaching round the soundhole and down past the waist.
            guard.startNewSubPath (gx - d * 0.05f, hole.getY() - u * 0.03f);
            guard.quadraticTo (gx + u * 0.2f, hole.getY() - u * 0.02f, gx + u * 0.17f, gy + u * 0.18f);
            guard.quadraticTo (gx + u * 0.08f, gy + u * 0.3f, gx - d * 0.12f, gy + u * 0.22f);
            guard.quadraticTo (gx + u * 0.02f, gy + u * 0.1f, gx - d * 0.05f, hole.getY() - u * 0.03f);
        }
        else
        {
            // A teardrop below the soundhole.
            guard.startNewSubPath (gx - d * 0.12f, gy - d * 0.3f);
            guard.quadraticTo (gx + u * 0.16f, gy - d * 0.1f, gx + u * 0.12f, gy + u * 0.12f);
            guard.quadraticTo (gx + u * 0.05f, gy + u * 0.2f, gx - d * 0.02f, gy + u * 0.12f);
            guard.quadraticTo (gx - d * 0.08f, gy, gx - d * 0.12f, gy - d * 0.3f);
        }
        guard.closeSubPath();
        g.setGradientFill (juce::ColourGradient (guardBase.brighter (0.4f), gx, gy, guardBase.darker (0.4f),
                                                 gx + bodyLen * 0.15f, gy + bodyLen * 0.15f, false));
        g.fillPath (guard);
        if (guardColour == "tortoise")
        {
            juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (guard);
            juce::Random random (stableSeed (spec) + 5);
            for (int i = 0; i < 40; ++i)
            {
                g.setColour (juce::Colour (0xff140804).withAlpha (0.5f));
                g.fillEllipse (R (bodyLen * 0.03f, bodyLen * 0.015f)
                                   .withCentre ({ gx - bodyLen * 0.05f + random.nextFloat() * bodyLen * 0.25f,
                                                  gy - bodyLen * 0.08f + random.nextFloat() * bodyLen * 0.35f }));
            }
        }
    }
    for (int ring = 0; ring < 3; ++ring)
    {
        g.setColour (ring == 1 ? trimColour : juce::Colour (0xff2a1a10));
        g.drawEllipse (hole.expanded (bodyLen * (0.018f + 0.012f * (float) ring)),
                       bodyLen * (ring == 1 ? 0.01f : 0.004f));
    }
    g.setColour (juce::Colour (0xff120c08));
    g.fillEllipse (hole);

    const auto bridgeY = body.getY() + bodyLen * 0.7f;
    auto bridge = R (bodyLen * 0.4f, bodyLen * 0.06f).withCentre ({ cx, bridgeY });
    juce::Path bridgeShape;
    bridgeShape.addRoundedRectangle (bridge, bridge.getHeight() * 0.45f);
    drawShadow (g, bridgeShape, 3.0f, 1.5f, 0.5f);
    g.setColour (juce::Colour (0xff1e120c));
    g.fillPath (bridgeShape);
    g.setColour (palette::light);
    g.fillRect (R (bridge.getWidth() * 0.62f, 2.0f).withCentre ({ cx, bridge.getY() + bridge.getHeight() * 0.3f }));

    // Fingerboard over the top down to the soundhole, frets, dots, then the strings.
    g.setColour (juce::Colour (0xff1a1410));
    g.fillPath (board);
    const auto joint = body.getY() + bodyLen * 0.02f;
    for (int fret = 1; fret <= 20; ++fret)
    {
        // Frets close up along the neck as the scale shortens: the body joint is the 14th.
        const auto scale = (joint - nutY) / (1.0f - std::pow (2.0f, -14.0f / 12.0f));
        const auto y = nutY + scale * (1.0f - std::pow (2.0f, -(float) fret / 12.0f));
        if (y > hole.getY() - bodyLen * 0.03f)
            break;
        const auto t = (y - nutY) / (body.getY() + bodyLen * 0.3f - nutY);
        const auto half = (neckAtNut + (neckAtBody - neckAtNut) * t) * 0.46f;
        g.setColour (palette::silver.withAlpha (0.8f));
        g.drawLine (cx - half, y, cx + half, y, 1.5f);
        if (fret == 3 || fret == 5 || fret == 7 || fret == 9 || fret == 15)
        {
            const auto prev = nutY + scale * (1.0f - std::pow (2.0f, -(float) (fret - 1) / 12.0f));
            g.setColour (palette::light.withAlpha (0.8f));
            g.fillEllipse (R (4.0f, 4.0f).withCentre ({ cx, (y + prev) * 0.5f }));
        }
    }
    g.setColour (palette::light);
    g.fillRect (R (neckAtNut, 3.0f).withCentre ({ cx, nutY }));
    for (int s = 0; s < 6; ++s)
    {
        const auto f = ((float) s - 2.5f) / 2.5f;
        g.setColour (juce::Colour (0xffd9d2c0).withAlpha (0.9f));
        g.drawLine (cx + f * neckAtNut * 0.38f, nutY, cx + f * bridge.getWidth() * 0.2f,
                    bridge.getY() + bridge.getHeight() * 0.3f, s < 3 ? 1.4f : 1.0f);
    }

    // Stand's cradle in front of the body's bottom.
    g.setColour (juce::Colour (0xff202020));
    for (float side : { -1.0f, 1.0f })
        g.drawLine (cx + side * bodyLen * 0.06f, floor.getY() + floor.getHeight() * 0.1f, cx + side * bodyLen * 0.22f,
                    body.getBottom() - bodyLen * 0.035f, w * 0.02f);

    // The name on a plate below.
    g.setColour (palette::ink.withAlpha (0.9f));
    g.fillRoundedRectangle (plate, plate.getHeight() * 0.25f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (plate, plate.getHeight() * 0.25f, 1.0f);
    caption (job, plate.reduced (plate.getHeight() * 0.15f), plate.getHeight() * 0.62f,
             optionColour (spec, palette::amber, "text"), true);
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
            return {};
        }
        rects.push_back ({ f[0].getFloatValue(), f[1].getFloatValue(), f[2].getFloatValue(), f[3].getFloatValue() });
    }
    return rects;
}

/** Where a drawn floor unit's parts lie, for lines that point at them. */
struct UnitParts
{
    R rocker;                ///< empty when the unit has none
    std::vector<Pt> switches; ///< footswitch centres, left to right
};

/** The dark metal body of the floor units and their footswitches: a front lip seen below a
    grained top with a lit edge. Returns the top. */
R drawMetalBody (Job& job, R area, float radius)
{
    auto& g = job.g;
    const auto m = juce::jmin (area.getWidth(), area.getHeight());
    const auto metal = optionColour (job.spec, juce::Colour (0xff2e3033));

    juce::Path shell;
    shell.addRoundedRectangle (area, radius);
    drawShadow (g, shell, m * 0.06f, m * 0.035f, 0.6f);

    // The front lip is the body's near side, seen below its top.
    fillGradientRounded (g, area, radius, metal.darker (0.3f), palette::ink);
    auto top = area.withTrimmedBottom (area.getHeight() * 0.07f);
    fillGradientRounded (g, top, radius, metal.brighter (0.22f), metal.darker (0.15f));
    {
        juce::Graphics::ScopedSaveState clip (g);
        juce::Path topShape;
        topShape.addRoundedRectangle (top, radius);
        g.reduceClipRegion (topShape);
        drawGrain (g, top.toNearestInt(), stableSeed (job.spec), 0.1f, 2);
    }
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.drawRoundedRectangle (top.reduced (0.8f), radius, juce::jmax (0.8f, m * 0.01f));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (shell, juce::PathStrokeType (1.0f));
    return top;
}

/** A guitar multi-effect floor unit seen from above: dark metal body with a front lip, a
    control strip with a display and knobs, a row of footswitches with their LEDs, and an
    expression rocker at the right end when asked for. */
UnitParts drawUnit (Job& job, R area)
{
    UnitParts parts;
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto m = juce::jmin (area.getWidth(), area.getHeight());
    const auto radius = m * 0.07f;
    const auto metal = optionColour (spec, juce::Colour (0xff2e3033));
    const auto top = drawMetalBody (job, area, radius);
    auto inner = top.reduced (m * 0.06f);

    if (spec.get ("expression") == "yes")
    {
        // The rocker in a silver cradle at the right end.
        auto cradle = inner.removeFromRight (inner.getWidth() * 0.2f).expanded (0.0f, m * 0.02f);
        inner.removeFromRight (m * 0.05f);
        g.setGradientFill (juce::ColourGradient (palette::silver.brighter (0.2f), cradle.getX(), cradle.getY(),
                                                 palette::grey.darker (0.7f), cradle.getRight(), cradle.getBottom(), false));
        g.fillRoundedRectangle (cradle, cradle.getWidth() * 0.14f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawRoundedRectangle (cradle, cradle.getWidth() * 0.14f, 1.0f);
        drawTreadle (g, cradle.reduced (cradle.getWidth() * 0.1f, cradle.getHeight() * 0.03f),
                     juce::Colour (0xff2b2b2b), 0.35f, cradle.getWidth(), cradle.getHeight());
        parts.rocker = cradle;
    }

    // Control strip: a recessed panel holding the display and the knobs.
    auto strip = inner.removeFromTop (inner.getHeight() * 0.44f);
    inner.removeFromTop (m * 0.04f);
    fillGradientRounded (g, strip, radius * 0.5f, palette::ink, metal.darker (0.1f));
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawLine (strip.getX() + radius * 0.5f, strip.getBottom() - 0.5f, strip.getRight() - radius * 0.5f,
                strip.getBottom() - 0.5f, 1.0f);

    auto row = strip.reduced (strip.getHeight() * 0.12f);
    auto screen = row.removeFromLeft (juce::jmin (row.getWidth() * 0.4f, row.getHeight() * 2.2f));
    g.setColour (palette::ink);
    g.fillRoundedRectangle (screen, screen.getHeight() * 0.08f);
    auto glass = screen.reduced (juce::jmax (1.5f, screen.getHeight() * 0.08f));
    const auto tint = optionColour (spec, palette::amber, "display");
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0d0f0f), glass.getX(), glass.getY(),
                                             juce::Colour (0xff1a1d1c), glass.getX(), glass.getBottom(), false));
    g.fillRoundedRectangle (glass, glass.getHeight() * 0.06f);
    if (spec.has ("caption") && spec.caption.isNotEmpty())
    {
        caption (job, glass.reduced (glass.getHeight() * 0.12f), glass.getHeight() * 0.5f, tint, true);
    }
    else
    {
        // No words at this size: a preset number and a few lines of readout.
        auto text = glass.reduced (glass.getWidth() * 0.1f, glass.getHeight() * 0.18f);
        g.setColour (tint);
        g.fillRect (text.removeFromTop (text.getHeight() * 0.42f).removeFromLeft (text.getWidth() * 0.34f));
        text.removeFromTop (text.getHeight() * 0.2f);
        g.setColour (tint.withAlpha (0.6f));
        const auto line = text.getHeight() * 0.35f;
        g.fillRect (text.removeFromTop (line).withWidth (text.getWidth() * 0.9f));
        g.fillRect (text.removeFromBottom (line).withWidth (text.getWidth() * 0.55f));
    }
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.12f), glass.getX(), glass.getY(),
                                             juce::Colours::transparentWhite, glass.getX(), glass.getCentreY(), false));
    g.fillRect (glass.withHeight (glass.getHeight() * 0.5f));

    row.removeFromLeft (row.getHeight() * 0.2f);
    const int knobs = juce::jlimit (1, 8, spec.getInt ("knobs", 4));
    const auto cell = row.getWidth() / (float) knobs;
    const auto knob = juce::jmin (cell * 0.92f, row.getHeight() * 1.05f);
    juce::Random random (stableSeed (spec));
    for (int i = 0; i < knobs; ++i)
        drawKnobShape (g, R (knob, knob).withCentre ({ row.getX() + cell * ((float) i + 0.5f), row.getCentreY() }),
                       -2.2f + random.nextFloat() * 4.4f, palette::dark, palette::light, "round");

    // Footswitches with their LEDs above them; the first one is the active patch.
    const int switches = juce::jlimit (1, 8, spec.getInt ("footswitches", 3));
    const auto fsCell = inner.getWidth() / (float) switches;
    const auto fs = juce::jmin (fsCell * 0.62f, inner.getHeight() * 0.7f);
    const auto led = juce::jmax (4.0f, fs * 0.3f);
    for (int i = 0; i < switches; ++i)
    {
        const auto cx = inner.getX() + fsCell * ((float) i + 0.5f);
        drawLed (g, R (led, led).withCentre ({ cx, inner.getY() + led * 0.5f }), juce::Colour (0xffff3b1f), i == 0);
        drawFootswitch (g, R (fs, fs).withCentre ({ cx, inner.getBottom() - fs * 0.5f }), false);
        parts.switches.push_back ({ cx, inner.getBottom() - fs * 0.5f });
    }
    return parts;
}

/** A grey footswitch box seen from above: its face stays plain where the clear areas lie (the
    page writes there), the switch sits on the wider side of the face beside them. Returns the
    point on its top edge where the cable goes in. */
Pt drawFootBox (Job& job, R box, const std::vector<R>& clear, bool cableFromLeft)
{
    auto& g = job.g;
    const auto m = juce::jmin (box.getWidth(), box.getHeight());
    const auto radius = m * 0.1f;
    const auto grey = juce::Colour (0xff8c8f92);

    juce::Path shell;
    shell.addRoundedRectangle (box, radius);
    drawShadow (g, shell, m * 0.06f, m * 0.03f, 0.45f);
    fillGradientRounded (g, box, radius, grey, grey.darker (0.45f));
    auto face = box.withTrimmedBottom (box.getHeight() * 0.06f).reduced (m * 0.05f);
    g.setColour (juce::Colour (0xffcfd1d3));
    g.fillRoundedRectangle (face, radius * 0.6f);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.drawRoundedRectangle (face, radius * 0.6f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (shell, juce::PathStrokeType (1.0f));

    // The face left and right of the clear areas over it.
    auto left = face, right = face;
    for (const auto& c : clear)
        if (c.intersects (face))
        {
            left = left.withRight (juce::jmin (left.getRight(), c.getX()));
            right = right.withLeft (juce::jmax (right.getX(), c.getRight()));
        }
    const auto room = left.getWidth() >= right.getWidth() ? left : right;
    const auto size = juce::jmin (room.getWidth() * 0.82f, face.getHeight() * 0.5f);
    if (size < 10.0f)
        job.warning = "a footswitch box has no room for its switch beside the clear areas";
    else
        drawFootswitch (g, R (size, size).withCentre (room.getCentre()), false);

    const auto x = cableFromLeft ? box.getX() + box.getWidth() * 0.12f : box.getRight() - box.getWidth() * 0.12f;
    return { x, box.getY() };
}

/** A patch cable from a jack (running out sideways) to a point it drops into from above. */
void drawCable (juce::Graphics& g, Pt jack, Pt end, float thickness, bool outLeft)
{
    const auto out = outLeft ? -1.0f : 1.0f;
    juce::Path cable;
    cable.startNewSubPath (jack + Pt (out * thickness * 2.5f, 0.0f));
    cable.cubicTo (jack + Pt (out * thickness * 9.0f, 0.0f), end - Pt (0.0f, (end.y - jack.y) * 0.6f),
                   end - Pt (0.0f, thickness * 2.5f));
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.strokePath (cable, juce::PathStrokeType (thickness * 1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (0.0f, thickness * 0.6f));
    g.setColour (palette::ink);
    g.strokePath (cable, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.strokePath (cable, juce::PathStrokeType (thickness * 0.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (0.0f, -thickness * 0.2f));

    // Plugs: a metal sleeve at the jack, a moulded one where the cable enters the box.
    auto sleeve = [&g] (R r)
    {
        g.setGradientFill (juce::ColourGradient (palette::white, r.getX(), r.getY(), palette::grey.darker (0.5f),
                                                 r.getX(), r.getBottom(), false));
        g.fillRoundedRectangle (r, juce::jmin (r.getWidth(), r.getHeight()) * 0.2f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawRoundedRectangle (r, juce::jmin (r.getWidth(), r.getHeight()) * 0.2f, 0.8f);
    };
    sleeve (R (thickness * 3.0f, thickness * 1.6f).withCentre (jack + Pt (out * thickness * 1.5f, 0.0f)));
    sleeve (R (thickness * 1.6f, thickness * 3.0f).withCentre (end - Pt (0.0f, thickness * 1.5f)));
}

void drawUnitWithCallouts (Job& job);

void styleUnit (Job& job)
{
    const auto boxes = rectsOption (job, "footboxes");
    auto clear = rectsOption (job, "clear");
    for (auto& c : clear)
        c = c.getIntersection (job.bounds);

    if (job.spec.has ("callouts"))
    {
        drawUnitWithCallouts (job);
        return;
    }

    if (boxes.empty())
    {
        // Keep a floor unit's proportions in any picture.
        auto area = job.bounds.reduced (job.minSide() * 0.05f);
        if (area.getWidth() > area.getHeight() * 2.2f)
            area = area.withSizeKeepingCentre (area.getHeight() * 2.2f, area.getHeight());
        else if (area.getHeight() > area.getWidth() * 0.62f)
            area = area.withSizeKeepingCentre (area.getWidth(), area.getWidth() * 0.62f);
        drawUnit (job, area);
        return;
    }

    // The unit above its footswitch boxes, its sides left free for the cables.
    float boxesTop = job.bounds.getBottom();
    for (const auto& b : boxes)
        boxesTop = juce::jmin (boxesTop, b.getY());
    for (const auto& c : clear)
        boxesTop = juce::jmin (boxesTop, c.getY());
    const auto cable = juce::jmax (2.0f, job.bounds.getWidth() * 0.009f);
    auto area = job.bounds.withBottom (boxesTop - cable * 3.0f).reduced (job.bounds.getWidth() * 0.09f, cable * 1.5f);
    drawUnit (job, area);

    auto& g = job.g;
    int onSide[2] = { 0, 0 };
    for (const auto& b : boxes)
    {
        const bool left = b.getCentreX() < area.getCentreX();
        const auto entry = drawFootBox (job, b, clear, left);
        auto& n = onSide[left ? 0 : 1];
        const Pt jack { left ? area.getX() : area.getRight(), area.getY() + area.getHeight() * (0.3f + 0.16f * (float) n++) };
        drawCable (g, jack, entry, cable, left);
    }
}

// A block tile's name, whole: one line as large as it fits, or two or three lines broken at
// spaces or after a hyphen ("OCTAVE-" / "SHIFT"), never inside a word. More lines must buy
// clearly larger letters.
constexpr float tileLineStep = 1.05f; // line pitch of a tile's name, in font heights

struct TileCaption
{
    juce::StringArray lines;
    float height = 0.0f; // font height of every line
};

TileCaption layTileCaption (const ArtFonts& fonts, const juce::String& text, float width, float largest, float tallest)
{
    // Chunks end where a line may break; a space there is dropped, a hyphen stays.
    juce::StringArray chunks;
    juce::Array<bool> spaceAfter;
    juce::String chunk;
    const auto endChunk = [&] (bool space)
    {
        if (chunk.isNotEmpty())
        {
            chunks.add (chunk);
            spaceAfter.add (space);
        }
        chunk.clear();
    };
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == ' ')
        {
            endChunk (true);
            continue;
        }
        chunk << juce::String::charToString (c);
        if (c == '-' && chunk.length() > 1)
            endChunk (false);
    }
    endChunk (false);

    constexpr float reference = 100.0f;
    constexpr float preferFewer[] = { 1.0f, 0.88f, 0.78f };
    TileCaption best;
    float bestScore = 0.0f;
    const int breaks = juce::jmax (0, chunks.size() - 1);
    // Every choice of up to two break points among the chunks.
    for (int first = -1; first < breaks; ++first)
    {
        for (int second = first; second < breaks; ++second)
        {
            if (first < 0 && second >= 0)
                break;
            juce::StringArray lines;
            juce::String line;
            for (int i = 0; i < chunks.size(); ++i)
            {
                line << chunks[i];
                if (i == first || (i == second && second != first) || i == chunks.size() - 1)
                {
                    lines.add (line);
                    line.clear();
                }
                else if (spaceAfter[i])
                {
                    line << " ";
                }
            }
            float widest = 0.0f;
            for (const auto& l : lines)
                widest = juce::jmax (widest, fonts.forText (l, reference, true).getStringWidthFloat (l));
            if (widest <= 0.0f)
                continue;
            const auto height =
                juce::jmin (largest, width * reference / widest, tallest / ((float) lines.size() * tileLineStep));
            // A lone letter on a line ("I" over "DELUXE") reads as a stray mark, and a break after
            // a hyphen is taken only when it buys clearly larger letters.
            auto score = height * preferFewer[lines.size() - 1];
            for (int i = 0; i < lines.size(); ++i)
            {
                score *= lines.size() > 1 && lines[i].length() < 2 ? 0.7f : 1.0f;
                score *= i + 1 < lines.size() && lines[i].endsWithChar ('-') ? 0.85f : 1.0f;
            }
            if (score > bestScore)
            {
                best = { lines, height };
                bestScore = score;
            }
        }
    }

    // Widths do not grow exactly with the height (hinting): shrink until every line fits.
    for (int i = 0; i < 20; ++i)
    {
        bool fits = true;
        for (const auto& l : best.lines)
            fits = fits && fonts.forText (l, best.height, true).getStringWidthFloat (l) <= width;
        if (fits)
            break;
        best.height *= 0.97f;
    }
    return best;
}

void styleBlock (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto name = spec.fileName.startsWith ("_Icon_") ? spec.fileName.substring (6) : spec.fileName;
    auto kind = spec.get ("kind").toLowerCase();
    if (kind.isEmpty())
    {
        const auto upper = name.toUpperCase();
        kind = upper.startsWith ("AMP")   ? "amp"
               : upper.startsWith ("CAB") ? "cab"
               : upper.startsWith ("MIC") ? "mic"
               : upper.startsWith ("WAH") ? "wah"
                                          : "pedal";
    }

    const bool active = spec.state != State::off && spec.state != State::disabled;
    const bool over = spec.state == State::over;
    auto tile = job.bounds.reduced (juce::jmax (1.0f, job.minSide() * 0.05f));
    const auto radius = job.minSide() * 0.14f;
    juce::Path shape;
    shape.addRoundedRectangle (tile, radius);
    drawShadow (g, shape, job.minSide() * 0.06f, job.minSide() * 0.03f, 0.5f);
    drawPlate (g, tile, radius, palette::dark, false, spec.state == State::down || spec.state == State::on || over);

    auto inner = tile.reduced (tile.getWidth() * 0.1f, tile.getHeight() * 0.08f);
    // The name takes a quarter of the tile, more when it needs a second or third line.
    const auto text = checkedCaption (job);
    const auto textWidth = tile.getWidth() * 0.92f;
    // One size for most names, so the chain reads as a set; long ones get smaller.
    const auto largest = juce::jmin (inner.getHeight() * 0.26f * 0.9f, tile.getWidth() * 0.3f);
    auto title = layTileCaption (job.ctx.fonts, text, textWidth, largest, inner.getHeight() * 0.4f);
    // Below this the name would not read on the chain (tiles are shown at 1/2.5); a long word
    // gets condensed letters first.
    const auto smallest = juce::jmin (tile.getWidth() * 0.2f, largest);
    constexpr float narrowest = 0.8f;
    auto squeeze = 1.0f;
    if (! title.lines.isEmpty() && title.height < smallest)
    {
        squeeze = juce::jmax (narrowest, title.height / smallest);
        title = layTileCaption (job.ctx.fonts, text, textWidth / squeeze, largest, inner.getHeight() * 0.4f);
    }
    auto label = inner.removeFromBottom (juce::jmax (inner.getHeight() * 0.26f,
                                                     title.height * tileLineStep * (float) title.lines.size() + 2.0f));
    auto art = inner.reduced (inner.getWidth() * 0.04f, inner.getHeight() * 0.02f);

    const auto body = optionColour (spec, familyColour (name));
    const auto tint = active ? body : body.withSaturation (0.0f).darker (0.4f);
    if (kind == "amp")
    {
        // A tall tile shows a stack: the head on its cabinet.
        const bool stack = art.getHeight() > art.getWidth() * 1.3f;
        auto column = art.withSizeKeepingCentre (art.getWidth(), juce::jmin (art.getHeight(), art.getWidth() * 1.9f));
        auto headArea = stack ? column.removeFromTop (column.getWidth() * 0.62f)
                              : art.withSizeKeepingCentre (art.getWidth(), juce::jmin (art.getHeight(), art.getWidth() * 0.62f));
        if (stack)
        {
            auto cab = column.withTrimmedTop (column.getWidth() * 0.06f);
            g.setColour (palette::ink);
            g.fillRoundedRectangle (cab, cab.getWidth() * 0.08f);
            auto cloth = cab.reduced (cab.getWidth() * 0.09f);
            g.setColour (active ? juce::Colour (0xff4a423a) : palette::charcoal);
            g.fillRect (cloth);
            const auto sp = juce::jmin (cloth.getWidth() * 0.44f, cloth.getHeight() * 0.44f);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            for (int i = 0; i < 4; ++i)
                g.fillEllipse (R (sp, sp).withCentre ({ cloth.getX() + cloth.getWidth() * (i % 2 == 0 ? 0.27f : 0.73f),
                                                        cloth.getY() + cloth.getHeight() * (i < 2 ? 0.27f : 0.73f) }));
        }
        g.setColour (palette::ink);
        g.fillRoundedRectangle (headArea, headArea.getHeight() * 0.12f);
        auto grille = headArea.reduced (headArea.getWidth() * 0.08f, headArea.getHeight() * 0.12f);
        auto upper = grille.removeFromTop (grille.getHeight() * 0.55f);
        g.setColour (active ? juce::Colour (0xff5a4632) : palette::charcoal);
        g.fillRect (upper);
        g.setColour (active ? palette::amber : palette::grey);
        g.fillRect (upper.withSizeKeepingCentre (upper.getWidth() * 0.5f, upper.getHeight() * 0.3f));
        g.setColour (active ? palette::silver : palette::grey.darker (0.4f));
        g.fillRect (grille.reduced (0.0f, grille.getHeight() * 0.15f));
        const auto dot = grille.getHeight() * 0.28f;
        g.setColour (palette::ink);
        for (int i = 0; i < 5; ++i)
            g.fillEllipse (R (dot, dot).withCentre ({ grille.getX() + grille.getWidth() * (0.12f + 0.17f * (float) i), grille.getCentreY() }));
    }
    else if (kind == "cab")
    {
        auto box = art.withSizeKeepingCentre (juce::jmin (art.getWidth(), art.getHeight()), juce::jmin (art.getWidth(), art.getHeight()));
        g.setColour (palette::ink);
        g.fillRoundedRectangle (box, box.getHeight() * 0.1f);
        auto cloth = box.reduced (box.getWidth() * 0.1f);
        g.setColour (active ? juce::Colour (0xff4a423a) : palette::charcoal);
        g.fillRect (cloth);
        const auto s = cloth.getWidth() * 0.44f;
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        for (int i = 0; i < 4; ++i)
            g.fillEllipse (R (s, s).withCentre ({ cloth.getX() + cloth.getWidth() * (i % 2 == 0 ? 0.27f : 0.73f),
                                                  cloth.getY() + cloth.getHeight() * (i < 2 ? 0.27f : 0.73f) }));
    }
    else if (kind == "mic")
    {
        drawGlyph (g, "mic", art, active ? palette::silver : palette::grey);
    }
    else if (kind == "wah")
    {
        // A small wah: metal base, rubber treadle with ridges.
        auto p = art.withSizeKeepingCentre (juce::jmin (art.getWidth() * 0.8f, art.getHeight() * 0.55f), art.getHeight());
        g.setGradientFill (juce::ColourGradient (palette::silver, p.getX(), p.getY(), palette::grey.darker (0.6f), p.getRight(),
                                                 p.getBottom(), false));
        g.fillRoundedRectangle (p, p.getWidth() * 0.2f);
        auto treadle = p.reduced (p.getWidth() * 0.12f, p.getHeight() * 0.06f).withTrimmedBottom (p.getHeight() * 0.08f);
        g.setColour (palette::ink);
        g.fillRoundedRectangle (treadle, p.getWidth() * 0.1f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        for (float y = treadle.getY() + treadle.getHeight() * 0.1f; y < treadle.getBottom() - 2.0f; y += treadle.getHeight() * 0.09f)
            g.drawLine (treadle.getX() + 3.0f, y, treadle.getRight() - 3.0f, y, 1.0f);
        const auto led = p.getWidth() * 0.12f;
        g.setColour (active ? juce::Colour (0xffff3b1f) : palette::ink);
        g.fillEllipse (R (led, led).withCentre ({ p.getCentreX(), p.getBottom() - p.getHeight() * 0.045f }));
    }
    else if (kind == "glyph")
    {
        drawGlyph (g, spec.get ("glyph", "knob"), art, active ? palette::amber : palette::grey);
    }
    else
    {
        // A small stompbox in the family colour.
        auto p = art.withSizeKeepingCentre (juce::jmin (art.getWidth(), art.getHeight() * 0.78f), art.getHeight());
        g.setGradientFill (juce::ColourGradient (tint.brighter (0.3f), p.getX(), p.getY(), tint.darker (0.4f), p.getRight(),
                                                 p.getBottom(), false));
        g.fillRoundedRectangle (p, p.getWidth() * 0.12f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawRoundedRectangle (p, p.getWidth() * 0.12f, 1.0f);
        const auto k = p.getWidth() * 0.24f;
        for (int i = 0; i < 3; ++i)
        {
            g.setColour (palette::ink);
            g.fillEllipse (R (k, k).withCentre ({ p.getX() + p.getWidth() * (0.2f + 0.3f * (float) i), p.getY() + p.getHeight() * 0.2f }));
        }
        g.setColour (textOn (tint).withAlpha (0.8f));
        g.fillRect (p.withTrimmedTop (p.getHeight() * 0.4f).withHeight (juce::jmax (1.0f, p.getHeight() * 0.05f)).reduced (p.getWidth() * 0.15f, 0.0f));
        const auto fs = p.getWidth() * 0.3f;
        g.setColour (palette::silver);
        g.fillEllipse (R (fs, fs).withCentre ({ p.getCentreX(), p.getBottom() - fs * 0.9f }));
        const auto led = p.getWidth() * 0.12f;
        g.setColour (active ? juce::Colour (0xffff3b1f) : palette::ink);
        g.fillEllipse (R (led, led).withCentre ({ p.getCentreX(), p.getY() + p.getHeight() * 0.55f }));
    }

    if (! title.lines.isEmpty() && title.height < smallest * 0.99f)
        job.warning = "the name \"" + title.lines.joinIntoString (" ") + "\" fits its tile only at "
                      + juce::String (title.height, 1) + " pixels (at least " + juce::String (smallest, 1)
                      + "): give the tile a shorter caption";
    g.setColour (active ? palette::light : palette::grey);
    const auto lines = (float) title.lines.size();
    // Rows as wide as the tile: drawText would drop the letters of a line wider than its box.
    auto row = label.withSizeKeepingCentre (tile.getWidth(), title.height * tileLineStep * lines)
                   .withHeight (title.height * tileLineStep);
    for (const auto& line : title.lines)
    {
        g.setFont (job.ctx.fonts.forText (line, title.height, true).withHorizontalScale (squeeze));
        g.drawText (line, row, juce::Justification::centred, false);
        row.translate (0.0f, title.height * tileLineStep);
    }
}

void styleMic (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    auto look = spec.get ("look").toLowerCase();
    if (look.isEmpty())
        look = (spec.caption.containsIgnoreCase ("414") || spec.caption.containsIgnoreCase ("87")
                || spec.caption.containsIgnoreCase ("condenser")) ? "condenser" : "dynamic";
    auto r = job.bounds.reduced (job.minSide() * 0.06f);
    const auto metal = optionColour (spec, palette::silver);

    // aim="x,y": the capsule's centre (picture pixels), where the editor puts the speaker's
    // centre or edge. The microphone lies level on a clip and stand, its body running from the
    // capsule to the far side of the picture.
    const auto aim = juce::StringArray::fromTokens (spec.get ("aim"), ",", "");
    if (aim.size() == 2)
    {
        const Pt capsule { aim[0].getFloatValue(), aim[1].getFloatValue() };
        const bool facesLeft = capsule.x < job.bounds.getCentreX();
        const auto end = facesLeft ? r.getRight() : r.getX();
        const auto thick = juce::jmin (capsule.y - job.bounds.getY(), job.bounds.getHeight() * 0.17f) * 0.95f;
        const auto shape = micShape (look);

        // Stand: a post from under the body's middle to the picture's foot, on a small base.
        const auto postX = (capsule.x + end) * 0.5f;
        g.setColour (palette::charcoal.brighter (0.2f));
        g.fillRect (
            R (thick * 0.22f, r.getBottom() - capsule.y).withCentre ({ postX, (capsule.y + r.getBottom()) * 0.5f }));
        g.setColour (palette::ink);
        g.fillRoundedRectangle (
            R (thick * 2.4f, thick * 0.3f).withCentre ({ postX, r.getBottom() - thick * 0.15f }), thick * 0.1f);
        g.fillRoundedRectangle (
            R (thick * 0.8f, thick * 1.1f).withCentre ({ postX, capsule.y + thick * 0.5f }), thick * 0.15f);

        // Body, tapering away from the capsule.
        const auto bodyHalf = thick * shape.bodyHalf;
        juce::Path body;
        const auto nearX = capsule.x + (facesLeft ? thick * 0.6f : -thick * 0.6f);
        body.startNewSubPath (nearX, capsule.y - bodyHalf);
        body.lineTo (end, capsule.y - bodyHalf * shape.taper);
        body.lineTo (end, capsule.y + bodyHalf * shape.taper);
        body.lineTo (nearX, capsule.y + bodyHalf);
        body.closeSubPath();
        const auto bodyTop = shape.metalBody ? metal.brighter (0.2f) : palette::charcoal.brighter (0.35f);
        const auto bodyBottom = shape.metalBody ? metal.darker (0.5f) : palette::ink;
        g.setGradientFill (
            juce::ColourGradient (bodyTop, 0, capsule.y - bodyHalf, bodyBottom, 0, capsule.y + bodyHalf, false));
        g.fillPath (body);

        // Capsule: the grille whose centre is the aim, an amber ring just behind it.
        const auto grille = R (thick * shape.grilleWidth, thick * shape.grilleHeight).withCentre (capsule);
        const auto ring = juce::jmax (thick * 1.1f, grille.getWidth() * 0.5f + thick * 0.2f);
        g.setColour (palette::amber.withAlpha (0.9f));
        g.fillRect (R (juce::jmax (1.0f, thick * 0.1f), bodyHalf * 1.6f)
                        .withCentre ({ capsule.x + (facesLeft ? ring : -ring), capsule.y }));
        const auto rounding = juce::jmin (grille.getWidth(), grille.getHeight()) * shape.rounding;
        g.setGradientFill (juce::ColourGradient (metal.brighter (0.4f), grille.getX(), grille.getY(),
            metal.darker (0.5f), grille.getRight(), grille.getBottom(), false));
        g.fillRoundedRectangle (grille, rounding);
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        const auto step = juce::jmax (2.0f, thick * 1.3f / 7.0f);
        if (shape.slots)
        {
            // Upright slots between bars.
            g.setColour (palette::ink.withAlpha (0.75f));
            for (float x = grille.getX() + step * 1.2f; x < grille.getRight() - step; x += step * 1.6f)
                g.fillRoundedRectangle (R (x, grille.getY() + step, step * 0.7f, grille.getHeight() - step * 2.0f),
                                        step * 0.3f);
        }
        else
        {
            juce::Graphics::ScopedSaveState clip (g);
            juce::Path outline;
            outline.addRoundedRectangle (grille.reduced (1.0f), rounding);
            g.reduceClipRegion (outline);
            for (float x = grille.getX() + step; x < grille.getRight() - 1.0f; x += step)
                g.drawVerticalLine ((int) x, grille.getY() + 1.0f, grille.getBottom() - 1.0f);
            for (float y = grille.getY() + step; y < grille.getBottom() - 1.0f; y += step)
                g.drawHorizontalLine ((int) y, grille.getX() + 1.0f, grille.getRight() - 1.0f);
        }
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawRoundedRectangle (grille.reduced (0.5f), rounding, 1.0f);
        return;
    }

    // Upright pictures know the two families: every condenser head as the condenser, the rest
    // as the dynamic.
    if (look == "square" || look == "wide")
        look = "condenser";

    const bool vertical = r.getHeight() >= r.getWidth();

    // Drawn upright, then turned when the picture lies on its side.
    juce::Graphics::ScopedSaveState state (g);
    auto upright = r;
    if (! vertical)
    {
        upright = R (r.getHeight(), r.getWidth()).withCentre (r.getCentre());
        g.addTransform (juce::AffineTransform::rotation (-pi * 0.5f, r.getCentreX(), r.getCentreY()));
    }

    const auto w = upright.getWidth();
    const auto h = upright.getHeight();
    if (look == "condenser")
    {
        auto head = upright.withHeight (h * 0.45f).withSizeKeepingCentre (w * 0.62f, h * 0.45f).withY (upright.getY());
        auto body = R (w * 0.42f, h * 0.55f).withCentre ({ upright.getCentreX(), upright.getY() + h * 0.7f });
        g.setGradientFill (juce::ColourGradient (metal.darker (0.6f), body.getX(), 0, metal.brighter (0.3f), body.getCentreX(), 0, false));
        g.fillRoundedRectangle (body, w * 0.06f);
        g.setGradientFill (juce::ColourGradient (metal.brighter (0.3f), head.getX(), head.getY(), metal.darker (0.6f), head.getRight(), head.getBottom(), false));
        g.fillRoundedRectangle (head, head.getWidth() * 0.45f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        for (float y = head.getY() + h * 0.03f; y < head.getBottom() - h * 0.02f; y += juce::jmax (2.0f, h * 0.018f))
            g.drawHorizontalLine ((int) y, head.getX() + w * 0.05f, head.getRight() - w * 0.05f);
        g.setColour (palette::amber);
        g.fillEllipse (R (w * 0.06f, w * 0.06f).withCentre ({ body.getCentreX(), body.getY() + h * 0.06f }));
    }
    else
    {
        auto grille = R (w * 0.5f, h * 0.26f).withCentre ({ upright.getCentreX(), upright.getY() + h * 0.13f });
        auto body = R (w * 0.36f, h * 0.72f).withCentre ({ upright.getCentreX(), upright.getY() + h * 0.62f });
        g.setGradientFill (juce::ColourGradient (palette::ink, body.getX(), 0, palette::charcoal.brighter (0.3f), body.getCentreX(), 0, true));
        juce::Path taper;
        taper.startNewSubPath (body.getX(), body.getY());
        taper.lineTo (body.getRight(), body.getY());
        taper.lineTo (body.getRight() - body.getWidth() * 0.18f, body.getBottom());
        taper.lineTo (body.getX() + body.getWidth() * 0.18f, body.getBottom());
        taper.closeSubPath();
        g.fillPath (taper);
        g.setGradientFill (juce::ColourGradient (metal.brighter (0.4f), grille.getX(), grille.getY(), metal.darker (0.5f), grille.getRight(), grille.getBottom(), false));
        g.fillRoundedRectangle (grille, grille.getWidth() * 0.3f);
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        const auto step = juce::jmax (2.0f, grille.getWidth() / 12.0f);
        for (float x = grille.getX() + step; x < grille.getRight(); x += step)
            g.drawVerticalLine ((int) x, grille.getY() + 1.0f, grille.getBottom() - 1.0f);
        for (float y = grille.getY() + step; y < grille.getBottom(); y += step)
            g.drawHorizontalLine ((int) y, grille.getX() + 1.0f, grille.getRight() - 1.0f);
        g.setColour (palette::amber.withAlpha (0.9f));
        g.fillRect (body.withHeight (juce::jmax (1.0f, h * 0.015f)).translated (0, h * 0.03f));
    }
}

/** A floor unit with call-outs: callouts="PART:TEXT|..." names parts of the unit (pedal: the
    rocker at its right end; top: a jack on its top edge; switchN: footswitch N, counted from 1
    on the left) with a line from the part to its text beside the unit: the pedal's on the right,
    the top edge's above, a footswitch's on its own side. */
void drawUnitWithCallouts (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    struct Callout
    {
        juce::String part, text;
    };
    std::vector<Callout> callouts;
    const int switches = juce::jlimit (1, 8, spec.getInt ("footswitches", 3));
    for (const auto& item : juce::StringArray::fromTokens (spec.get ("callouts"), "|", ""))
    {
        const auto part = item.upToFirstOccurrenceOf (":", false, false).trim().toLowerCase();
        const auto text = item.fromFirstOccurrenceOf (":", false, false).trim();
        const int n = part.startsWith ("switch") ? part.substring (6).getIntValue() : 0;
        if (text.isEmpty() || ! (part == "pedal" || part == "top" || (n >= 1 && n <= switches)))
        {
            job.warning = "callouts= wants PART:TEXT items (pedal, top, switch1..switchN), got '" + item + "'";
            return;
        }
        callouts.push_back ({ part, text });
    }

    const auto textHeight = job.bounds.getHeight() * 0.15f;
    const auto gap = textHeight * 0.35f;
    const auto textWidth = [&] (const juce::String& text)
    { return job.ctx.fonts.forText (text, textHeight, true).getStringWidthFloat (text) + 2.0f; };
    const auto onLeft = [switches] (const juce::String& part)
    { return part.startsWith ("switch") && part.substring (6).getIntValue() * 2 <= switches; };

    // Room for the texts: above the unit for the top edge, beside it for the others.
    float left = 0.0f, right = 0.0f, top = 0.0f;
    for (const auto& c : callouts)
    {
        if (c.part == "top")
            top = textHeight + gap * 3.0f;
        else if (onLeft (c.part))
            left = juce::jmax (left, textWidth (c.text) + gap * 3.0f);
        else
            right = juce::jmax (right, textWidth (c.text) + gap * 3.0f);
    }
    auto area = job.bounds.withTrimmedTop (top).withTrimmedLeft (left).withTrimmedRight (right)
                    .reduced (job.minSide() * 0.04f);
    if (area.getWidth() > area.getHeight() * 2.2f)
        area = area.withSizeKeepingCentre (area.getHeight() * 2.2f, area.getHeight());
    else if (area.getHeight() > area.getWidth() * 0.62f)
        area = area.withSizeKeepingCentre (area.getWidth(), area.getWidth() * 0.62f);
    const auto parts = drawUnit (job, area);

    const auto lineWidth = juce::jmax (1.5f, job.bounds.getHeight() * 0.014f);
    auto drawLine = [&] (Pt from, Pt to)
    {
        // A light halo keeps the line readable where it crosses the dark body.
        g.setColour (juce::Colours::white.withAlpha (0.75f));
        g.drawLine ({ from, to }, lineWidth * 2.6f);
        g.setColour (palette::dark);
        g.drawLine ({ from, to }, lineWidth);
        const auto dot = lineWidth * 2.2f;
        g.setColour (palette::amber);
        g.fillEllipse (R (dot * 2.0f, dot * 2.0f).withCentre (from));
        g.setColour (palette::dark);
        g.drawEllipse (R (dot * 2.0f, dot * 2.0f).withCentre (from), lineWidth * 0.6f);
    };
    auto drawText = [&] (const juce::String& text, R box, juce::Justification just)
    {
        if (! job.bounds.contains (box))
            job.warning = "call-out '" + text + "' leaves the picture";
        drawFittedCaption (g, job.ctx.fonts, text, box, textHeight, palette::dark, true, just);
    };

    for (const auto& c : callouts)
    {
        if (c.part == "top")
        {
            // A jack on the top edge, the line running up from it to the text.
            const Pt jack { area.getX() + area.getWidth() * 0.3f, area.getY() };
            auto socket = R (textHeight * 0.8f, textHeight * 0.5f).withCentre (jack);
            g.setGradientFill (juce::ColourGradient (palette::white, socket.getX(), socket.getY(),
                                                     palette::grey.darker (0.5f), socket.getX(), socket.getBottom(),
                                                     false));
            g.fillRoundedRectangle (socket, socket.getHeight() * 0.2f);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.drawRoundedRectangle (socket, socket.getHeight() * 0.2f, 0.8f);
            const auto width = textWidth (c.text);
            auto box = R (width, textHeight)
                           .withCentre ({ jack.x, job.bounds.getY() + gap * 0.5f + textHeight * 0.5f });
            box = box.withX (juce::jlimit (job.bounds.getX(), job.bounds.getRight() - width, box.getX()));
            drawLine (jack.translated (0.0f, -socket.getHeight() * 0.5f), { jack.x, box.getBottom() + gap * 0.5f });
            drawText (c.text, box, juce::Justification::centred);
        }
        else if (c.part == "pedal")
        {
            if (parts.rocker.isEmpty())
            {
                job.warning = "a pedal call-out needs expression=yes";
                return;
            }
            const auto from = parts.rocker.getCentre();
            const auto box
                = R (area.getRight() + gap * 2.0f, from.y - textHeight * 0.5f, textWidth (c.text), textHeight);
            drawLine (from, { box.getX() - gap * 0.6f, from.y });
            drawText (c.text, box, juce::Justification::centredLeft);
        }
        else
        {
            const auto from = parts.switches[(size_t) c.part.substring (6).getIntValue() - 1];
            const auto width = textWidth (c.text);
            const bool toLeft = onLeft (c.part);
            const auto y = from.y - textHeight * 0.5f;
            const auto box = toLeft ? R (area.getX() - gap * 2.0f - width, y, width, textHeight)
                                    : R (area.getRight() + gap * 2.0f, y, width, textHeight);
            drawLine (from, { toLeft ? box.getRight() + gap * 0.6f : box.getX() - gap * 0.6f, from.y });
            drawText (c.text, box, toLeft ? juce::Justification::centredRight : juce::Justification::centredLeft);
        }
    }
}

/** A pedal the device takes on its jack, seen from above as the floor units are, its cable
    leaving the top edge toward the picture's right side (where the device is drawn):
    look=dual a footswitch unit with two switches, look=expression an expression pedal. */
void styleAccessory (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto look = spec.get ("look", "expression").toLowerCase();
    const auto b = job.bounds;
    const auto cable = juce::jmax (2.0f, job.minSide() * 0.04f);
    Pt jack;

    if (look == "dual")
    {
        const Pt centre { b.getCentreX() - b.getWidth() * 0.06f, b.getBottom() - b.getHeight() * 0.34f };
        const auto body = R (b.getWidth() * 0.7f, b.getHeight() * 0.58f).withCentre (centre);
        const auto face = drawMetalBody (job, body, juce::jmin (body.getWidth(), body.getHeight()) * 0.1f);

        // Two switches, each with its light above it.
        const auto inner = face.reduced (face.getWidth() * 0.06f, face.getHeight() * 0.1f);
        const auto fs = juce::jmin (inner.getWidth() * 0.36f, inner.getHeight() * 0.7f);
        const auto led = juce::jmax (4.0f, fs * 0.26f);
        for (int i = 0; i < 2; ++i)
        {
            const auto cx = inner.getX() + inner.getWidth() * (i == 0 ? 0.27f : 0.73f);
            drawLed (g, R (led, led).withCentre ({ cx, inner.getY() + led * 0.5f }), juce::Colour (0xffff3b1f), false);
            drawFootswitch (g, R (fs, fs).withCentre ({ cx, inner.getBottom() - fs * 0.5f }), false);
        }
        jack = { body.getCentreX(), body.getY() };
    }
    else
    {
        // The rocker in a silver cradle, upright, the toe end at the top.
        const auto h = b.getHeight() * 0.9f;
        const auto w = h * 0.56f;
        const auto cradle
            = R (w, h).withCentre ({ b.getCentreX() - b.getWidth() * 0.12f, b.getCentreY() + b.getHeight() * 0.03f });
        juce::Path shell;
        shell.addRoundedRectangle (cradle, w * 0.14f);
        drawShadow (g, shell, w * 0.08f, h * 0.02f, 0.55f);
        g.setGradientFill (juce::ColourGradient (palette::silver.brighter (0.2f), cradle.getX(), cradle.getY(),
                                                 palette::grey.darker (0.7f), cradle.getRight(), cradle.getBottom(),
                                                 false));
        g.fillPath (shell);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (shell, juce::PathStrokeType (1.0f));
        drawTreadle (g, cradle.reduced (w * 0.1f, h * 0.03f).withTrimmedTop (h * 0.05f),
                     optionColour (spec, juce::Colour (0xff2b2b2b)), 0.35f, w, h);
        jack = { cradle.getCentreX(), cradle.getY() };
    }

    // The cable: a plug in the jack, then up and round to the right edge.
    const Pt exit { b.getRight(), b.getY() + b.getHeight() * 0.16f };
    const auto plug = R (cable * 1.7f, cable * 3.2f).withCentre (jack.translated (0.0f, -cable * 1.4f));
    juce::Path path;
    path.startNewSubPath (plug.getCentreX(), plug.getY());
    path.cubicTo ({ plug.getCentreX(), b.getY() + cable * 2.0f }, { exit.x - (exit.x - jack.x) * 0.5f, exit.y },
                  exit);
    using Stroke = juce::PathStrokeType;
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.strokePath (path, Stroke (cable * 1.5f, Stroke::curved, Stroke::rounded),
                  juce::AffineTransform::translation (0.0f, cable * 0.6f));
    g.setColour (palette::ink);
    g.strokePath (path, Stroke (cable, Stroke::curved, Stroke::butt));
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.strokePath (path, Stroke (cable * 0.3f, Stroke::curved, Stroke::butt),
                  juce::AffineTransform::translation (-cable * 0.2f, 0.0f));
    g.setGradientFill (juce::ColourGradient (palette::white, plug.getX(), plug.getY(), palette::grey.darker (0.5f),
                                             plug.getRight(), plug.getY(), false));
    g.fillRoundedRectangle (plug, cable * 0.35f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawRoundedRectangle (plug, cable * 0.35f, 0.8f);
}

void styleTube (Job& job)
{
    auto& g = job.g;
    const auto glow = juce::jlimit (0.0f, 1.0f, job.spec.getFloat ("value", job.spec.isActive() ? 1.0f : 0.5f));
    auto r = job.bounds.reduced (job.minSide() * 0.06f);
    const auto w = juce::jmin (r.getWidth() * 0.8f, r.getHeight() * 0.46f);
    auto glass = R (w, r.getHeight() * 0.8f).withCentre ({ r.getCentreX(), r.getY() + r.getHeight() * 0.4f });
    auto base = R (w * 0.86f, r.getHeight() * 0.18f).withCentre ({ r.getCentreX(), r.getBottom() - r.getHeight() * 0.09f });
    const auto hot = palette::amber.interpolatedWith (juce::Colour (0xffff5a1a), 0.45f);

    // Halo, fading out inside the picture.
    const auto haloRadius = juce::jmin (job.bounds.getWidth(), job.bounds.getHeight()) * 0.5f;
    juce::ColourGradient halo (hot.withAlpha (0.5f * glow), glass.getCentreX(), glass.getCentreY() + glass.getHeight() * 0.15f,
                               hot.withAlpha (0.0f), glass.getCentreX() + haloRadius, glass.getCentreY() + glass.getHeight() * 0.15f, true);
    g.setGradientFill (halo);
    g.fillRect (job.bounds);

    // Bakelite base with a key ridge.
    g.setGradientFill (juce::ColourGradient (palette::charcoal, base.getX(), base.getY(), palette::ink, base.getX(), base.getBottom(), false));
    g.fillRoundedRectangle (base, w * 0.08f);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawLine (base.getX() + w * 0.08f, base.getY() + 1.0f, base.getRight() - w * 0.08f, base.getY() + 1.0f, 1.0f);

    // Glass envelope with a silvered getter at the top.
    juce::Path envelope;
    envelope.addRoundedRectangle (glass, w * 0.42f);
    g.setColour (juce::Colour (0x22ffffff));
    g.fillPath (envelope);
    auto getter = glass.withHeight (glass.getHeight() * 0.16f).reduced (w * 0.06f, 0.0f);
    g.saveState();
    g.reduceClipRegion (envelope);
    g.setGradientFill (juce::ColourGradient (palette::silver.withAlpha (0.85f), getter.getX(), getter.getY(),
                                             palette::dark.withAlpha (0.0f), getter.getX(), getter.getBottom(), false));
    g.fillRect (getter);
    g.restoreState();

    // Plate structure and the glowing cathode.
    auto plate = glass.reduced (w * 0.24f, glass.getHeight() * 0.2f).translated (0, glass.getHeight() * 0.06f);
    g.setGradientFill (juce::ColourGradient (palette::grey.darker (0.6f), plate.getX(), 0, palette::grey.darker (0.2f), plate.getCentreX(), 0, true));
    g.fillRect (plate);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawRect (plate, 1.0f);
    auto cathode = plate.withSizeKeepingCentre (plate.getWidth() * 0.26f, plate.getHeight() * 0.94f);
    g.setGradientFill (juce::ColourGradient (hot.brighter (0.5f).withAlpha (0.3f + 0.7f * glow), cathode.getCentreX(), cathode.getCentreY(),
                                             hot.withAlpha (0.15f + 0.6f * glow), cathode.getRight(), cathode.getCentreY(), true));
    g.fillRect (cathode);
    const auto glowCentre = Pt (plate.getCentreX(), plate.getBottom() - plate.getHeight() * 0.2f);
    g.setGradientFill (juce::ColourGradient (hot.withAlpha (0.45f * glow), glowCentre.x, glowCentre.y, hot.withAlpha (0.0f),
                                             glowCentre.x + plate.getWidth(), glowCentre.y, true));
    g.fillRect (glass);

    // Pins and reflections.
    g.setColour (palette::silver.withAlpha (0.6f));
    for (int i = 0; i < 3; ++i)
    {
        const auto x = glass.getX() + glass.getWidth() * (0.3f + 0.2f * (float) i);
        g.drawLine (x, plate.getBottom(), x, glass.getBottom() - w * 0.05f, juce::jmax (0.8f, w * 0.025f));
    }
    g.setColour (juce::Colours::white.withAlpha (0.4f));
    g.strokePath (envelope, juce::PathStrokeType (juce::jmax (1.0f, w * 0.035f)));
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.fillRoundedRectangle (R (w * 0.09f, glass.getHeight() * 0.5f).withPosition (glass.getX() + w * 0.14f, glass.getY() + glass.getHeight() * 0.18f), w * 0.045f);
}

void styleLogo (Job& job)
{
    auto& g = job.g;
    const auto look = job.spec.get ("look", job.bounds.getWidth() > job.bounds.getHeight() * 2.0f ? "wordmark" : "mark").toLowerCase();
    auto r = job.bounds;

    auto drawMark = [&g] (R box)
    {
        const auto s = juce::jmin (box.getWidth(), box.getHeight());
        auto disc = box.withSizeKeepingCentre (s, s).reduced (s * 0.04f);
        juce::Path ring;
        ring.addEllipse (disc);
        drawShadow (g, ring, s * 0.06f, s * 0.03f, 0.5f);
        g.setGradientFill (juce::ColourGradient (palette::charcoal.brighter (0.2f), disc.getX(), disc.getY(), palette::ink,
                                                 disc.getRight(), disc.getBottom(), false));
        g.fillEllipse (disc);
        // An amber arc like a knob's travel, with the letter M inside.
        const auto c = disc.getCentre();
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, s * 0.38f, s * 0.38f, 0.0f, -pi * 0.8f, pi * 0.8f, true);
        g.setColour (palette::amber);
        g.strokePath (arc, juce::PathStrokeType (s * 0.07f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        juce::Path m;
        m.startNewSubPath (c.x - s * 0.2f, c.y + s * 0.17f);
        m.lineTo (c.x - s * 0.2f, c.y - s * 0.17f);
        m.lineTo (c.x, c.y + s * 0.06f);
        m.lineTo (c.x + s * 0.2f, c.y - s * 0.17f);
        m.lineTo (c.x + s * 0.2f, c.y + s * 0.17f);
        g.setColour (palette::light);
        g.strokePath (m, juce::PathStrokeType (s * 0.075f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
        g.setColour (palette::yellow);
        g.fillEllipse (R (s * 0.08f, s * 0.08f).withCentre (c.getPointOnCircumference (s * 0.38f, pi * 0.8f)));
    };

    if (look == "mark")
    {
        drawMark (r);
        return;
    }

    // Mark and name as one group, centred, so the logo sits in the middle wherever it is shown.
    auto text = job.spec.has ("caption") ? job.spec.caption : juce::String ("MAROVISTA");
    const auto kerning = 0.18f;
    auto font = job.ctx.fonts.forText (text, r.getHeight() * 0.5f, true).withExtraKerningFactor (kerning);
    const auto gap = r.getHeight() * 0.2f;
    while (r.getHeight() + gap + font.getStringWidthFloat (text) > r.getWidth() && font.getHeight() > 6.0f)
        font = font.withHeight (font.getHeight() * 0.95f);
    const auto textWidth = font.getStringWidthFloat (text);
    const auto groupWidth = r.getHeight() + gap + textWidth;
    r = r.withSizeKeepingCentre (groupWidth, r.getHeight());

    drawMark (r.removeFromLeft (r.getHeight()));
    r.removeFromLeft (gap);
    auto nameArea = r.withTrimmedBottom (r.getHeight() * 0.22f);
    g.setFont (font);
    g.setColour (optionColour (job.spec, palette::light));
    g.drawText (text, nameArea, juce::Justification::centredLeft, false);

    const auto lineY = r.getBottom() - r.getHeight() * 0.2f;
    const auto underline = juce::jmax (1.0f, r.getHeight() * 0.035f);
    const auto barWidth = textWidth * 0.22f;
    g.setColour (palette::amber);
    g.fillRect (R (r.getX(), lineY - underline * 0.5f, barWidth, underline));
    if (job.spec.has ("tagline"))
    {
        const auto tagline = job.spec.get ("tagline");
        auto tagFont = job.ctx.fonts.forText (tagline, r.getHeight() * 0.15f, false).withExtraKerningFactor (0.12f);
        g.setColour (palette::grey);
        g.setFont (tagFont);
        g.drawText (tagline, R (r.getX() + barWidth + gap * 0.6f, lineY - r.getHeight() * 0.1f,
                                r.getWidth() - barWidth - gap * 0.6f, r.getHeight() * 0.2f),
                    juce::Justification::centredLeft, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Equaliser front

// Fader slots where the editor puts its faders, a decibel scale beside them and the name at
// the top: tracks="cx,top,bottom|..." (picture pixels: slot centre line and the ends of the
// thumb's travel), range=15 (the decibels at the ends), colour= body.
// The enamelled metal front of the equalisers and the compressor: bevelled shell, face,
// corner screws (none under the areas listed, where a page puts its own parts). Returns the face.
R drawEnamelFront (Job& job, juce::Colour body, const std::vector<R>& clear = {})
{
    auto& g = job.g;
    const auto area = job.bounds.reduced (juce::jmax (2.0f, job.minSide() * 0.012f));
    const auto radius = job.minSide() * 0.05f;

    juce::Path shell;
    shell.addRoundedRectangle (area, radius);
    drawShadow (g, shell, job.minSide() * 0.02f, job.minSide() * 0.01f, 0.6f);
    g.setGradientFill (juce::ColourGradient (body.brighter (0.35f), area.getX(), area.getY(), body.darker (0.45f),
                                             area.getRight(), area.getBottom(), false));
    g.fillPath (shell);
    const auto face = area.reduced (job.minSide() * 0.02f);
    g.setGradientFill (juce::ColourGradient (body.brighter (0.12f), face.getX(), face.getY(), body.darker (0.18f),
                                             face.getX(), face.getBottom(), false));
    g.fillRoundedRectangle (face, radius * 0.8f);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawRoundedRectangle (face, radius * 0.8f, juce::jmax (1.0f, job.minSide() * 0.004f));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (shell, juce::PathStrokeType (1.0f));
    const auto sr = job.minSide() * 0.014f;
    for (auto p : { face.getTopLeft() + Pt (sr * 2.4f, sr * 2.4f), face.getTopRight() + Pt (-sr * 2.4f, sr * 2.4f),
                    face.getBottomLeft() + Pt (sr * 2.4f, -sr * 2.4f), face.getBottomRight() + Pt (-sr * 2.4f, -sr * 2.4f) })
    {
        const auto head = R (sr * 2.0f, sr * 2.0f).withCentre (p);
        if (std::none_of (clear.begin(), clear.end(), [&] (R area) { return area.intersects (head); }))
            screw (g, p, sr);
    }
    return face;
}

void styleEqualiser (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto body = optionColour (spec, palette::yellow);
    const auto face = drawEnamelFront (job, body);
    const auto ink = textOn (body);

    // The name along the top edge, between the corner screws.
    if (spec.caption.isNotEmpty() && spec.get ("caption") != "-")
    {
        const auto titleHeight = job.bounds.getHeight() * 0.075f;
        auto title = face.withHeight (titleHeight).withSizeKeepingCentre (face.getWidth() * 0.5f, titleHeight)
                         .translated (0.0f, face.getHeight() * 0.025f);
        caption (job, title, titleHeight, ink, true);
    }

    juce::Array<std::array<float, 3>> tracks;
    for (const auto& t : juce::StringArray::fromTokens (spec.get ("tracks"), "|", ""))
    {
        const auto v = juce::StringArray::fromTokens (t, ",", "");
        if (v.size() != 3)
        {
            job.warning = "tracks= wants cx,top,bottom for each slot";
            return;
        }
        tracks.add ({ v[0].getFloatValue(), v[1].getFloatValue(), v[2].getFloatValue() });
    }
    if (tracks.isEmpty())
        return;

    // The 0 dB line across the row, and the scale's half and full marks, printed on the body.
    const auto top = tracks.getFirst()[1], bottom = tracks.getFirst()[2];
    const auto slotW = job.bounds.getHeight() * 0.022f;
    const auto tick = slotW * 1.3f;
    const auto left = tracks.getFirst()[0] - tick * 2.4f, right = tracks.getLast()[0] + tick * 2.4f;
    for (int i = 0; i <= 8; ++i)
    {
        const auto y = top + (bottom - top) * (float) i / 8.0f;
        const bool major = i % 4 == 0;
        g.setColour (ink.withAlpha (major ? 0.75f : 0.4f));
        if (i == 4)
            g.fillRect (R (left, y - 1.0f, right - left, 2.0f));
        for (const auto& t : tracks)
            g.fillRect (R (t[0] - slotW * 0.5f - tick * (major ? 1.5f : 1.0f) - 2.0f, y - 1.0f, tick * (major ? 1.5f : 1.0f), 2.0f));
    }
    for (const auto& t : tracks)
    {
        auto slot = R (t[0] - slotW * 0.5f, t[1] - slotW, slotW, t[2] - t[1] + slotW * 2.0f);
        fillGradientRounded (g, slot, slotW * 0.5f, juce::Colours::black, palette::deep);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.drawRoundedRectangle (slot.expanded (1.0f), slotW * 0.5f + 1.0f, 1.0f);
    }

    // Decibels at the ends and the middle, left of the first slot.
    const auto range = spec.getFloat ("range", 15.0f);
    const auto textHeight = job.bounds.getHeight() * 0.04f;
    const auto font = job.ctx.fonts.forText ("0", textHeight, true);
    const auto x = tracks.getFirst()[0] - slotW * 0.5f - tick * 1.5f - 4.0f;
    const juce::String rangeText (juce::roundToInt (range));
    const std::pair<float, juce::String> marks[] = { { top, "+" + rangeText }, { (top + bottom) * 0.5f, "0" },
                                                    { bottom, "-" + rangeText } };
    g.setFont (font);
    g.setColour (ink);
    for (const auto& [y, text] : marks)
    {
        const auto w = font.getStringWidthFloat (text) + 2.0f;
        if (x - w < face.getX())
            job.warning = "the decibel scale does not fit left of the first slot";
        g.drawText (text, R (x - w, y - textHeight * 0.5f, w, textHeight), juce::Justification::centredRight, false);
    }
    g.drawText ("dB", R (x - font.getStringWidthFloat ("dB") - 2.0f, top - textHeight * 1.6f, font.getStringWidthFloat ("dB") + 2.0f, textHeight),
                juce::Justification::centredRight, false);
}

// An enamelled front with a window the page draws into: window="x,y,w,h" (picture pixels),
// screen= the window's colour; with scale=from,to a grid every grid= units on both axes, the
// numbers printed along the left and bottom edges and diagonal=yes the line where output
// equals input. The name stands small above the window.
void styleGraph (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto body = optionColour (spec, palette::silver);
    const auto face = drawEnamelFront (job, body, rectsOption (job, "clear"));
    const auto ink = textOn (body);

    const auto v = juce::StringArray::fromTokens (spec.get ("window"), ",", "");
    const R window (v[0].getFloatValue(), v[1].getFloatValue(), v[2].getFloatValue(), v[3].getFloatValue());
    if (v.size() != 4 || window.isEmpty() || ! face.contains (window))
    {
        job.warning = "window= wants x,y,w,h inside the front";
        return;
    }

    // Sunken bezel round the screen.
    const auto bezel = juce::jmax (4.0f, job.minSide() * 0.007f);
    const auto frame = window.expanded (bezel);
    juce::Path framePath;
    framePath.addRoundedRectangle (frame, bezel);
    fillGradientRounded (g, frame, bezel, body.darker (0.7f), body.brighter (0.25f));
    const auto screen = optionColour (spec, juce::Colour (0xff161a1d), "screen");
    fillGradientRounded (g, window, bezel * 0.4f, screen.darker (0.08f), screen.brighter (0.05f));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (window, bezel * 0.4f, 1.5f);

    if (spec.caption.isNotEmpty() && spec.get ("caption") != "-")
    {
        const auto gap = frame.getY() - face.getY();
        const auto titleHeight = juce::jmin (gap * 0.6f, job.bounds.getHeight() * 0.04f);
        const auto title = R (face.getX(), frame.getY() - gap * 0.5f - titleHeight * 0.5f, face.getWidth(), titleHeight)
                               .withSizeKeepingCentre (face.getWidth() * 0.5f, titleHeight);
        caption (job, title, titleHeight, ink, true);
    }

    const auto range = juce::StringArray::fromTokens (spec.get ("scale"), ",", "");
    if (range.size() != 2)
        return;
    const auto from = range[0].getFloatValue(), to = range[1].getFloatValue();
    const auto step = spec.getFloat ("grid", 10.0f);
    if (to <= from || step <= 0.0f)
    {
        job.warning = "scale= wants from,to rising and grid= a positive step";
        return;
    }
    const auto lineColour = textOn (screen);
    const auto numberHeight = job.bounds.getHeight() * 0.026f;
    const auto font = job.ctx.fonts.forText ("0", numberHeight, true);
    g.setFont (font);
    for (auto value = from; value <= to + step * 0.01f; value += step)
    {
        const auto share = (value - from) / (to - from);
        const auto x = window.getX() + window.getWidth() * share;
        const auto y = window.getBottom() - window.getHeight() * share;
        const bool edge = value == from || value >= to - step * 0.01f;
        g.setColour (lineColour.withAlpha (edge ? 0.0f : 0.22f));
        g.drawVerticalLine (juce::roundToInt (x), window.getY(), window.getBottom());
        g.drawHorizontalLine (juce::roundToInt (y), window.getX(), window.getRight());
        const juce::String text (juce::roundToInt (value));
        g.setColour (ink);
        const auto w = font.getStringWidthFloat (text) + 2.0f;
        g.drawText (text, R (frame.getX() - w - numberHeight * 0.4f, y - numberHeight * 0.5f, w, numberHeight),
                    juce::Justification::centredRight, false);
        g.drawText (text, R (x - w * 0.5f, frame.getBottom() + numberHeight * 0.3f, w, numberHeight),
                    juce::Justification::centred, false);
    }
    if (spec.get ("diagonal") == "yes")
    {
        juce::Path unity;
        unity.startNewSubPath (window.getBottomLeft());
        unity.lineTo (window.getTopRight());
        const float dashes[] = { 8.0f, 6.0f };
        juce::Path dashed;
        juce::PathStrokeType (1.5f).createDashedStroke (dashed, unity, dashes, 2);
        g.setColour (lineColour.withAlpha (0.35f));
        g.fillPath (dashed);
    }
    // Which way each axis reads: input along the bottom, output up the left.
    const auto unitHeight = numberHeight * 0.9f;
    g.setFont (job.ctx.fonts.forText ("IN", unitHeight, true));
    g.setColour (ink.withAlpha (0.8f));
    g.drawText (spec.get ("xunit", "IN dB"),
                R (window.getRight() - window.getWidth() * 0.3f, frame.getBottom() + numberHeight * 1.5f,
                   window.getWidth() * 0.3f, unitHeight),
                juce::Justification::centredRight, false);
    g.drawText (spec.get ("yunit", "OUT dB"), R (frame.getX() - window.getWidth() * 0.3f - numberHeight * 0.4f,
                                                frame.getY() - unitHeight * 1.6f, window.getWidth() * 0.3f, unitHeight),
                juce::Justification::centredRight, false);
}

const std::map<juce::String, StyleFn>& styles()
{
    static const std::map<juce::String, StyleFn> table = {
        { "panel", stylePanel },         { "plain", stylePanel },         { "background", styleBackground },
        { "field", styleField },         { "display", styleDisplay },     { "progress", styleProgress },
        { "line", styleLine },           { "shade", styleShade },         { "frame", styleFrame },
        { "button", styleButton },       { "toggle", styleToggle },       { "toolbutton", styleToolButton },
        { "icon", styleIcon },           { "badge", styleBadge },         { "title", styleTitle },
        { "link", styleLink },           { "accessory", styleAccessory },
        { "text", styleText },           { "knob", styleKnob },           { "fader", styleFader },
        { "fadercap", styleFaderCap },   { "fadertrack", styleFaderTrack }, { "switch", styleSwitch },
        { "led", styleLed },             { "footswitch", styleFootswitch }, { "meter", styleMeter },
        { "pedal", stylePedal },         { "amp", styleAmp },             { "cab", styleCab },
        { "block", styleBlock },         { "mic", styleMic },             { "tube", styleTube },
        { "logo", styleLogo },           { "eq", styleEqualiser },        { "unit", styleUnit },
        { "guitar", styleGuitar },       { "graph", styleGraph },         { "routing", styleRouting },
    };
    return table;
}
// Control names printed where the display configurations put the controls:
// labels="x,y,w,h,height,ax,ay,TEXT|..." in picture pixels: the box the capitals fill, the font
// height, and the centre of the control named (read by the checks, not drawn). Dark letters on
// light surfaces and light ones on dark, with a hairline emboss like a printed front panel.
void printLabels (Job& job, const juce::Image& image)
{
    struct Label
    {
        R box;
        float height;
        juce::String text;
    };
    std::vector<Label> labels;
    for (const auto& item : juce::StringArray::fromTokens (job.spec.get ("labels"), "|", ""))
    {
        const auto fields = juce::StringArray::fromTokens (item, ",", "");
        if (fields.size() != 8 || fields[7].isEmpty())
        {
            job.warning = "labels= wants x,y,w,h,height,ax,ay,TEXT for each label, got '" + item + "'";
            return;
        }
        labels.push_back ({ R (fields[0].getFloatValue(), fields[1].getFloatValue(), fields[2].getFloatValue(),
                               fields[3].getFloatValue()),
                            fields[4].getFloatValue(), fields[7] });
        if (! job.bounds.contains (labels.back().box))
        {
            job.warning = "label '" + fields[7] + "' leaves the picture";
            return;
        }
    }

    // One colour for all names of a picture, from the surface under them all.
    float brightness = 0.0f;
    int samples = 0;
    for (const auto& label : labels)
        for (int y = (int) label.box.getY(); y < (int) label.box.getBottom(); y += 2)
            for (int x = (int) label.box.getX(); x < (int) label.box.getRight(); x += 2)
            {
                const auto c = image.getPixelAt (x, y);
                brightness += c.getAlpha() < 128 ? 0.0f : c.getPerceivedBrightness();
                ++samples;
            }
    // A pedal's names follow its enamel, as its own name does: a name near the plate's edge
    // reaches into the lit rim, which must not turn it dark on a dark plate.
    const bool lightGround = ! job.labelGround.isTransparent() ? textOn (job.labelGround) == palette::ink
                                                                : samples > 0 && brightness / (float) samples > 0.55f;

    auto& g = job.g;
    for (const auto& label : labels)
    {
        const auto font = job.ctx.fonts.forText (label.text, label.height, true);
        if (font.getStringWidthFloat (label.text) > label.box.getWidth() + 1.0f)
        {
            job.warning = "label '" + label.text + "' is wider than its box";
            return;
        }
        // Capitals only: the baseline is the box's bottom edge.
        g.setFont (font);
        const auto x = juce::roundToInt (label.box.getCentreX());
        const auto baseline = juce::roundToInt (label.box.getBottom());
        const auto emboss = juce::jmax (1, juce::roundToInt (label.height * 0.05f));
        g.setColour (lightGround ? juce::Colours::white.withAlpha (0.35f) : juce::Colours::black.withAlpha (0.55f));
        g.drawSingleLineText (label.text, x, baseline + emboss, juce::Justification::horizontallyCentred);
        g.setColour (lightGround ? palette::ink : juce::Colour (0xfff2f2f2));
        g.drawSingleLineText (label.text, x, baseline, juce::Justification::horizontallyCentred);
    }
}
} // namespace

juce::Image drawPicture (const ArtSpec& spec, const ArtContext& context, juce::String& warning)
{
    const bool jpeg = spec.fileName.endsWithIgnoreCase (".jpg");
    juce::Image image (jpeg ? juce::Image::RGB : juce::Image::ARGB, spec.width, spec.height, true);
    juce::Graphics g (image);

    if (jpeg)
        g.fillAll (palette::dark);

    Job job { g, spec, context, image.getBounds().toFloat(), {}, {} };
    auto it = styles().find (spec.style);
    if (it == styles().end())
    {
        warning = "unknown style '" + spec.style + "', drawn as a panel";
        stylePanel (job);
        return image;
    }

    it->second (job);
    if (spec.has ("labels"))
        printLabels (job, image);
    warning = job.warning;
    return image;
}

juce::StringArray styleNames()
{
    juce::StringArray names;
    for (const auto& [name, fn] : styles())
        names.add (name);
    return names;
}
} // namespace artgen
