/*
 * Paints plates, surfaces, keys, icons and controls, one function per style, each working on a Job
 * that holds the graphics context, the bounds and the spec with its options and state. A style
 * usually insets the bounds, derives colours from the state, paints from the back to the front and
 * adds the caption last, so the order of the calls is the order of the layers. Helpers share the
 * parts that several styles need: the fader cap and track, the key pictograms, the tick box and
 * the word toggle. Options that cannot be met are reported in job.warning while the drawing goes
 * on as far as it can.
 */
#include "StyleKit.h"

#include "Glyphs.h"

#include <cmath>
#include <utility>

// Plates, surfaces, buttons, icons and the controls: knobs, faders, switches, LEDs, meters.

namespace artgen::stylekit
{
namespace
{
// Used by the whole fader and by the loose cap, so that both look alike. The parameter vertical is
// the direction of travel: the shading runs along it and the ridges lie across it.
void drawFaderCap (juce::Graphics& g, R cap, bool vertical, juce::Colour colour, bool active)
{
    juce::Path shape;
    shape.addRoundedRectangle (cap, juce::jmin (cap.getWidth(), cap.getHeight()) * 0.18f);
    drawShadow (g, shape, juce::jmin (cap.getWidth(), cap.getHeight()) * 0.25f,
                juce::jmin (cap.getWidth(), cap.getHeight()) * 0.1f, 0.6f);
    // The end point shares one coordinate with the start, which keeps the gradient straight: down
    // the cap for vertical travel, to the right for horizontal.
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
        // Spaces the ridges evenly without touching the ends: sixths of the length, from 1/6 to
        // 5/6. The third one falls on 0.5 and is the centre line.
        const auto t = (float) (i + 1) / (float) (ridges + 1);
        g.setColour (i == ridges / 2 ? (active ? palette::yellow : palette::amber) : juce::Colours::black.withAlpha (0.35f));
        // The centre line grows with the cap but never gets thinner than 1.5 pixels; the other
        // ridges stay at one pixel.
        const auto w = i == ridges / 2 ? juce::jmax (1.5f, (vertical ? cap.getHeight() : cap.getWidth()) * 0.07f) : 1.0f;
        if (vertical)
            g.fillRect (R (cap.getX() + cap.getWidth() * 0.12f, cap.getY() + cap.getHeight() * t - w * 0.5f,
                           cap.getWidth() * 0.76f, w));
        else
            g.fillRect (R (cap.getX() + cap.getWidth() * t - w * 0.5f, cap.getY() + cap.getHeight() * 0.12f, w,
                           cap.getHeight() * 0.76f));
    }
}

// Draws the slot, the lit part and the marks. The value is a share from 0 to 1, measured from the
// bottom or from the left; zero draws no lit part.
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
        // Insets by a quarter of the slot's width on each side, so the lit bar is half as wide as
        // the slot and keeps a dark edge around it.
        auto lit = slot.reduced (slotWidth * 0.25f);
        // The remove calls return the piece they cut off. A lit area 160 high at a value of 0.25
        // leaves the lowest 40 pixels.
        lit = vertical ? lit.removeFromBottom (lit.getHeight() * value) : lit.removeFromLeft (lit.getWidth() * value);
        g.setColour (accent.withAlpha (0.85f));
        g.fillRoundedRectangle (lit, slotWidth * 0.2f);
    }

    // Scale marks beside the slot.
    constexpr int marks = 11;
    for (int i = 0; i < marks; ++i)
    {
        // Eleven marks divide the length into tenths. Marks 0, 5 and 10, the ends and the middle,
        // are longer and brighter.
        const auto t = (float) i / (float) (marks - 1);
        const auto len = (i % 5 == 0 ? 0.22f : 0.12f) * across;
        g.setColour (i % 5 == 0 ? palette::light.withAlpha (0.6f) : palette::grey.withAlpha (0.45f));
        if (vertical)
        {
            // The marks span the area passed in, which is the same length the slot has, so a
            // caller that shortens the area for its cap moves marks and slot together.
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
} // namespace

// ---------------------------------------------------------------------------------------------
// Plates and surfaces

void stylePanel (Job& job)
{
    // Layers the plate from back to front: fill, grain, highlight, rim, the veil of the disabled
    // state, then wahs and caption. The last two come after the veil and so are not dimmed by it.
    auto& g = job.g;
    const auto& spec = job.spec;
    // Without the option the corner is 12 percent of the shorter side, up to 8 pixels: a side of
    // 40 gives 4.8, and from about 67 on it stays at 8.
    const auto radius = spec.getFloat ("radius", juce::jmin (8.0f, job.minSide() * 0.12f));
    // Half a pixel inwards puts the middle of a one-pixel rim on pixel centres, so the rim stays
    // sharp and inside the picture.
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
        // The grain is drawn into a rectangle, so the clip has to hold it inside the round
        // corners. The state must be restored, or the rim and the caption would be clipped as
        // well.
        g.saveState();
        g.reduceClipRegion (clip);
        drawGrain (g, r.toNearestInt(), spec.seed(), 0.05f, 3);
        g.restoreState();
    }

    g.setColour (juce::Colours::white.withAlpha (pressed ? 0.03f : 0.08f));
    g.drawRoundedRectangle (r.reduced (0.5f), radius, 1.0f);
    // Drawn over the white highlight. Hover and pressed share the amber rim, which grows with the
    // plate: 4 percent of the shorter side, at least one pixel.
    g.setColour (pressed || over ? palette::amber : juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (r, radius, pressed || over ? juce::jmax (1.0f, job.minSide() * 0.04f) : 1.0f);
    if (spec.state == State::disabled)
    {
        g.setColour (palette::dark.withAlpha (0.5f));
        g.fillRoundedRectangle (r, radius);
    }

    // Wah pedals standing on the plate where a page lists its wah types:
    // wahs="cx,top,bottom[,look]|..." (looks as drawWah takes them).
    for (const auto& item : juce::StringArray::fromTokens (spec.get ("wahs"), "|", ""))
    {
        // Reading fields before counting them is possible because a StringArray returns an empty
        // string for an index past its end. For the same reason a missing fourth field gives an
        // empty look below.
        const auto f = juce::StringArray::fromTokens (item, ",", "");
        const auto top = f[1].getFloatValue(), bottom = f[2].getFloatValue();
        // A bad item ends the list: pedals before it have been drawn, those after it are not.
        // Equal top and bottom are refused too, since the pedal's size comes from their distance.
        if (f.size() < 3 || f.size() > 4 || bottom <= top)
        {
            job.warning = "wahs= wants cx,top,bottom[,look] for each pedal, got '" + item + "'";
            break;
        }
        // Rocked back a little, so the treadle shows its slope.
        const auto height = bottom - top;
        // The width follows from the height. With top 20 and bottom 180 the pedal is 160 high and
        // 100 wide, centred on cx and on y = 100.
        drawWah (job, R (height * 0.625f, height).withCentre ({ f[0].getFloatValue(), (top + bottom) * 0.5f }),
                 familyColour ("WAH_"), false, 0.25f, false, f[3].trim().toLowerCase());
    }

    // Both tests are needed: the option must be given, and it must not be empty.
    if (spec.caption.isNotEmpty() && spec.has ("caption"))
    {
        // namebox=x,y,w,h: the caption there (picture pixels), where an editor's display leaves the plate free.
        const auto box = rectsOption (job, "namebox");
        // Without a usable box the caption falls back to the middle of the plate, at up to half
        // the plate's height.
        if (! box.empty())
            caption (job, box.front(), box.front().getHeight(), pressed ? palette::amber : palette::light, true);
        else
            caption (job, r.reduced (juce::jmin (r.getWidth(), r.getHeight()) * 0.1f), r.getHeight() * 0.5f,
                     pressed ? palette::amber : palette::light, true);
    }
}

// Builds the surface in layers: a vertical gradient, the pattern, grain, a vignette and a faint
// name. The name comes after the vignette, so the darkened corners do not swallow it.
void styleBackground (Job& job)
{
    auto& g = job.g;
    const auto area = job.bounds;
    const auto base = optionColour (job.spec, palette::charcoal);
    const auto pattern = job.spec.get ("pattern", "grain").toLowerCase();

    juce::ColourGradient fill (base.brighter (0.1f), area.getCentreX(), area.getY(), base.darker (0.55f),
                               area.getCentreX(), area.getBottom(), false);
    // Puts the plain base colour a little above the middle, so the lower part has the longer way
    // into the dark.
    fill.addColour (0.45, base);
    g.setGradientFill (fill);
    g.fillRect (area);

    if (pattern == "grid")
    {
        // A 24th of the shorter side, so 600 pixels give a grid of 25. The minimum of 8 keeps
        // small pictures from filling up with lines and keeps the step above zero, which the loops
        // need to end.
        const auto step = juce::jmax (8.0f, job.minSide() / 24.0f);
        g.setColour (juce::Colours::white.withAlpha (0.035f));
        for (float x = area.getX(); x < area.getRight(); x += step)
            g.drawVerticalLine ((int) x, area.getY(), area.getBottom());
        for (float y = area.getY(); y < area.getBottom(); y += step)
            g.drawHorizontalLine ((int) y, area.getX(), area.getRight());
    }
    else if (pattern == "brushed")
    {
        // Seeded from the spec, so the same seed gives the same streaks each time the picture is
        // drawn.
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

    // Grain goes over each pattern but "none", and over a pattern name that matches no branch;
    // such a name therefore looks like plain grain.
    if (pattern != "none")
        drawGrain (g, area.toNearestInt(), job.spec.seed(), 0.06f, job.minSide() > 200.0f ? 3 : 2);

    // Vignette.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, area.getCentreX(), area.getCentreY(),
                                   juce::Colours::black.withAlpha (0.45f), area.getX(), area.getY(), true);
    // Holds the darkening back: at 60 percent of the way from the centre to the corner it is still
    // 0.08, then it climbs to 0.45 at the corner itself.
    vignette.addColour (0.6, juce::Colours::black.withAlpha (0.08f));
    g.setGradientFill (vignette);
    g.fillRect (area);

    // A quiet name in the lower right corner, or with name=floor smaller in the lower left, below
    // the floor line the editor's amplifier view stands on, where no picture of it comes.
    if (job.spec.has ("caption"))
    {
        const auto ink = juce::Colours::white.withAlpha (0.1f);
        if (job.spec.get ("name") == "floor")
        {
            // The strip ends up exactly one band high. At a height of 500 the band is 20: the
            // strip starts 30 above the bottom edge and stops 10 above it. It keeps to the left 40
            // percent of the width.
            const auto band = juce::jmax (10.0f, area.getHeight() * 0.04f);
            auto strip = area.withTrimmedTop (area.getHeight() - band * 1.5f).withTrimmedBottom (band * 0.5f)
                             .withTrimmedLeft (band * 0.6f).withTrimmedRight (area.getWidth() * 0.6f);
            caption (job, strip, band, ink, true, juce::Justification::centredLeft);
            return;
        }
        // Same idea with a larger band: a height of 500 gives 30, cut from 48 above the bottom
        // edge to 18 above it. The left 40 percent stay free, and the text is set against the
        // right.
        const auto band = juce::jmax (10.0f, area.getHeight() * 0.06f);
        auto corner = area.withTrimmedTop (area.getHeight() - band * 1.6f).withTrimmedBottom (band * 0.6f)
                          .withTrimmedLeft (area.getWidth() * 0.4f).withTrimmedRight (band * 0.6f);
        caption (job, corner, band, ink, true, juce::Justification::centredRight);
    }
}

// An entry field that looks sunken: dark fill, a shadow falling in from the upper edge and a light
// line along the lower one. The state is not asked, so it looks the same in each.
void styleField (Job& job)
{
    auto& g = job.g;
    auto r = job.bounds.reduced (job.minSide() * 0.08f, job.minSide() * 0.14f);
    const auto radius = r.getHeight() * 0.22f;
    fillGradientRounded (g, r, radius, palette::ink, palette::deep);
    // The shadow is filled as a plain rectangle; the clip gives it the field's round corners and
    // is lifted again before the rim is drawn.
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
    // Starts and ends one radius in from the sides, because the lower edge is straight only
    // between the corners.
    g.drawLine (r.getX() + radius, r.getBottom() - 0.5f, r.getRight() - radius, r.getBottom() - 0.5f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (r, radius, 1.0f);
    if (job.spec.has ("caption"))
        caption (job, r.reduced (radius), r.getHeight() * 0.55f, palette::light, false);
}

// Draws a bezel, dark glass, faint lines in the tint, the caption and last a reflection. The
// reflection must follow the caption, since it should lie over the letters as it does on real
// glass.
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
    // A step of two leaves a free pixel row between two lines, which gives the raster its look.
    for (float y = glass.getY() + 1.0f; y < glass.getBottom(); y += 2.0f)
        g.drawHorizontalLine ((int) y, glass.getX(), glass.getRight());
    caption (job, glass.reduced (glass.getHeight() * 0.12f), glass.getHeight() * 0.6f, tint, true);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.1f), glass.getX(), glass.getY(),
                                             juce::Colours::transparentWhite, glass.getX(), glass.getCentreY(), false));
    g.fillRoundedRectangle (glass.withHeight (glass.getHeight() * 0.5f), radius * 0.6f);
}

// Draws an empty light-coloured channel with its quarter marks; it takes no value from the spec,
// only a colour.
void styleProgress (Job& job)
{
    auto& g = job.g;
    auto r = job.bounds.reduced (0.5f);
    // Half the height as radius makes the ends full half circles.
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
    // Gives marks at 25, 50 and 75 percent; the ends are left out because the round caps lie
    // there. Each mark covers the middle 40 percent of the height.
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

// A thin bar that fades out at both ends, with a wide soft glow over it that is strongest in the
// middle and fills the full height of the picture.
void styleLine (Job& job)
{
    auto& g = job.g;
    const auto r = job.bounds;
    const auto colour = optionColour (job.spec, palette::amber);
    const auto thickness = juce::jmax (1.0f, r.getHeight() * 0.28f);
    auto channel = r.withSizeKeepingCentre (r.getWidth(), thickness);
    // The ends use the same colour at zero alpha rather than transparent black, so the fade keeps
    // its hue instead of turning dark. The stops at 0.08 and 0.92 keep the bar even between them.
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

// Lays a colour over the area, either evenly or rising from clear to the given alpha. The
// direction names the side where the shade is full.
void styleShade (Job& job)
{
    auto& g = job.g;
    const auto r = job.bounds;
    const auto colour = optionColour (job.spec, juce::Colours::black);
    const auto alpha = job.spec.getFloat ("alpha", 0.6f);
    const auto dir = job.spec.get ("direction", "down").toLowerCase();
    // The start values are those of "down", so a direction that is not recognised also ends up
    // darkest at the bottom.
    Pt from = r.getTopLeft(), to = r.getBottomLeft();
    // The other directions change only the end points; "even" and "radial" do not use them.
    if (dir == "up")
        std::swap (from, to);
    else if (dir == "right")
        to = r.getTopRight();
    else if (dir == "left")
        from = r.getTopRight(), to = r.getTopLeft();
    if (dir == "even")
    {
        // A dimming layer: everything under it loses the same share of its light.
        g.setColour (colour.withAlpha (alpha));
    }
    else if (dir == "radial")
    {
        // The second point is the corner, so the full alpha is reached in the corners, while the
        // middles of the sides stay lighter.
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

// An outline with a light fill when hovered or active. The thickness follows the shorter side
// unless it is given, with a minimum of one pixel.
void styleFrame (Job& job)
{
    auto& g = job.g;
    const auto w = juce::jmax (1.0f, job.spec.getFloat ("thickness", job.minSide() * 0.04f));
    // A stroke lies half on each side of its path, so half its width is taken off first. A
    // thickness of 4 gives an inset of 2.5, and the outer edge ends half a pixel inside the
    // picture.
    auto r = job.bounds.reduced (w * 0.5f + 0.5f);
    const auto radius = job.spec.getFloat ("radius", juce::jmin (8.0f, job.minSide() * 0.12f));
    const auto active = job.spec.isActive();
    const auto colour = optionColour (job.spec, active ? palette::amber : palette::grey);
    if (job.spec.state == State::over || active)
    {
        g.setColour (colour.withAlpha (0.14f));
        g.fillRoundedRectangle (r, radius);
    }
    // Hover brightens whatever colour was chosen, including one given as an option.
    g.setColour (job.spec.state == State::over ? colour.brighter (0.3f) : colour);
    g.drawRoundedRectangle (r, radius, w);
    if (job.spec.has ("caption"))
        caption (job, r.reduced (r.getHeight() * 0.15f), r.getHeight() * 0.5f,
                 active ? palette::amber : palette::light, active);
}

// ---------------------------------------------------------------------------------------------
// Buttons, toggles and icons

namespace
{
// The pictograms of the small keys, drawn for their size rather than scaled from the glyph
// table: at a few screen pixels the table's strokes thin out to grey.
bool drawKeyGlyph (juce::Graphics& g, const juce::String& glyph, R box, float stroke, juce::Colour colour)
{
    // These two map shares from 0 to 1 onto the box, so the strokes below follow its width and
    // height separately.
    const auto x = [&] (float t) { return box.getX() + box.getWidth() * t; };
    const auto y = [&] (float t) { return box.getY() + box.getHeight() * t; };
    const juce::PathStrokeType pen (stroke, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
    g.setColour (colour);
    juce::Path p;
    if (glyph == "import")
    {
        // An arrow down into a tray, the export button's picture turned round; drawn on an
        // 18-unit grid in filled shapes, so the head stays apart from the tray at half size.
        const auto u = box.getWidth() / 18.0f;
        // Both axes use the unit taken from the width, so this pictogram stays square even if the
        // box is not.
        const auto at = [&] (float ux, float uy, float uw, float uh) {
            return R (box.getX() + ux * u, box.getY() + uy * u, uw * u, uh * u);
        };
        // Three bars form the tray: left wall, floor and right wall. The floor starts at 15.5 and
        // the arrow's point ends at 13.5, which leaves two units of gap between them.
        g.fillRect (at (0.0f, 9.0f, 2.5f, 9.0f));
        g.fillRect (at (0.0f, 15.5f, 18.0f, 2.5f));
        g.fillRect (at (15.5f, 9.0f, 2.5f, 9.0f));
        g.fillRect (at (7.0f, 0.0f, 4.0f, 7.5f));
        // The rectangles of size zero serve only to turn grid units into points. The head starts
        // at 6.5 and the shaft ends at 7.5, so the two overlap and no seam shows.
        p.addTriangle (at (2.0f, 6.5f, 0, 0).getPosition(), at (16.0f, 6.5f, 0, 0).getPosition(),
                       at (9.0f, 13.5f, 0, 0).getPosition());
        g.fillPath (p);
        return true;
    }
    if (glyph == "close")
    {
        // The line ends are round and reach half a stroke past their points; the inset makes them
        // touch the edge of the box without crossing it.
        const auto inset = stroke * 0.5f;
        p.startNewSubPath (x (0.0f) + inset, y (0.0f) + inset);
        p.lineTo (x (1.0f) - inset, y (1.0f) - inset);
        p.startNewSubPath (x (1.0f) - inset, y (0.0f) + inset);
        p.lineTo (x (0.0f) + inset, y (1.0f) - inset);
    }
    else if (glyph == "ok")
    {
        p.startNewSubPath (x (0.0f) + stroke * 0.5f, y (0.52f));
        p.lineTo (x (0.36f), y (0.86f));
        p.lineTo (x (1.0f) - stroke * 0.5f, y (0.14f));
    }
    else if (glyph == "left" || glyph == "right")
    {
        // A chevron as tall as the box, its point on the side it turns to.
        const bool left = glyph == "left";
        const auto inset = stroke * 0.5f;
        p.startNewSubPath (left ? x (1.0f) - inset : x (0.0f) + inset, y (0.0f) + inset);
        p.lineTo (left ? x (0.0f) + inset : x (1.0f) - inset, box.getCentreY());
        p.lineTo (left ? x (1.0f) - inset : x (0.0f) + inset, y (1.0f) - inset);
    }
    else
    {
        // Leaves before anything is stroked, so an unknown name draws nothing and the caller can
        // report it.
        return false;
    }
    g.strokePath (p, pen);
    return true;
}

// A small key that carries only a pictogram, large in the middle: the collection's row keys,
// the harmonist's key steps. The plate and states are the buttons' own; a key that deletes
// turns red under the pointer, as the window's close button does, since it acts at once.
void drawIconKey (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const bool pressed = spec.isActive();
    const bool over = spec.state == State::over;
    const auto glyph = spec.get ("glyph");
    // At rest a deleting key looks like its neighbours; the red appears under the pointer or when
    // pressed, and then it replaces both the colour option and the amber marks.
    const bool danger = glyph == "close" && (over || pressed);

    // area=x,y,w,h: where the key lies when its widget shows only part of the picture.
    auto r = job.bounds;
    // The area is cut to the picture, so a rectangle that reaches past the edge cannot push the
    // key outside. Without a usable rectangle the key fills the picture.
    if (spec.has ("area"))
        if (const auto areas = rectsOption (job, "area"); ! areas.empty())
            r = areas.front().getIntersection (job.bounds);
    const auto radius = job.minSide() * 0.18f;
    const auto base = danger ? palette::errorRed.darker (pressed ? 0.3f : 0.15f) : optionColour (spec, palette::charcoal);
    drawPlate (g, r, radius, over && ! danger ? base.brighter (0.18f) : base, pressed, over && ! danger);
    if (pressed && ! danger)
    {
        g.setColour (palette::amber);
        g.drawRoundedRectangle (r.reduced (1.0f), radius, 2.0f);
    }

    // size=, stroke=: the pictogram's height and line as shares of the key's shorter side;
    // aspect=: its width to its height.
    const auto side = std::round (job.minSide() * spec.getFloat ("size", 0.7f));
    // Width and height are rounded to whole pixels to keep the strokes crisp. A shorter side of 38
    // gives round(26.6) = 27, and an aspect of 0.6 then gives round(16.2) = 16.
    const auto aspect = spec.getFloat ("aspect", 1.0f);
    const auto box = R (std::round (side * aspect), side).withCentre (r.getCentre());
    const auto colour = pressed && ! danger ? palette::amber : palette::white;
    // The stroke is measured on the key and not on the pictogram, so changing size= leaves the
    // line as thick as before: 38 * 0.15 = 5.7 pixels.
    if (! drawKeyGlyph (g, glyph, box, job.minSide() * spec.getFloat ("stroke", 0.15f), colour))
        job.warning = "unknown key glyph '" + glyph + "'";
}

// The user/factory switch: its word is the whole face, in condensed capitals large enough to
// read at half size; the state shows as the plate and the word's colour.
void drawWordToggle (Job& job, bool on, bool over)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    auto r = job.bounds.reduced (1.0f);
    const auto radius = juce::jmin (r.getHeight() * 0.22f, 14.0f);
    const auto base = optionColour (spec, palette::charcoal);
    juce::Path shape;
    shape.addRoundedRectangle (r, radius);
    // A pressed key lies in the surface and throws no shadow.
    if (! on)
        drawShadow (g, shape, r.getHeight() * 0.08f, r.getHeight() * 0.04f, 0.5f);
    drawPlate (g, r, radius, over ? base.brighter (0.18f) : base, on, over);

    // letters=: the capitals' height as a share of the picture's; squeeze=: the narrowest the
    // letters may be drawn (a longer word is condensed, never made smaller).
    const auto text = checkedCaption (job);
    const auto capitals = job.bounds.getHeight() * spec.getFloat ("letters", 0.33f);
    const auto font = fontWithCapitals (job.ctx.fonts, text, capitals);
    // Leaves 14 percent of the height free on each side, so the letters keep clear of the round
    // corners.
    const auto room = r.getWidth() - r.getHeight() * 0.28f;
    const auto width = font.getStringWidthFloat (text);
    // Only shrinks, a short word is not stretched. With 150 pixels of room and a word of 180 the
    // factor is 0.83.
    const auto squeeze = width > room ? room / width : 1.0f;
    // The limit decides about the warning alone: the word is still condensed as far as it must be
    // to fit.
    if (squeeze < spec.getFloat ("squeeze", 0.85f))
        job.warning = "caption '" + text + "' does not fit at the letter size asked";
    g.setFont (font.withHorizontalScale (squeeze));
    g.setColour (on ? palette::amber : over ? palette::white : palette::light);
    g.drawText (text, r, juce::Justification::centred, false);
}

// A tick box: an empty grey square, and the same square with a yellow tick when on.
void drawTickBox (Job& job, bool on)
{
    auto& g = job.g;
    // Whole pixels at half size: one pixel of margin, a one-pixel rim.
    const auto unit = juce::jmax (1.0f, std::round (job.minSide() / 19.0f));
    // At a shorter side of 38 the unit is 2, which becomes one screen pixel at half size. Margin,
    // rim and corner are multiples of it, so they stay in step.
    auto r = job.bounds.reduced (unit);
    const auto radius = unit * 2.0f;
    const auto rim = unit;

    fillGradientRounded (g, r, radius, juce::Colour (0xff3a3a3a), palette::charcoal);
    // A sunken well: shade along the top inside edge.
    juce::Path well;
    well.addRoundedRectangle (r, radius);
    g.saveState();
    g.reduceClipRegion (well);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.35f), r.getX(), r.getY(),
                                             juce::Colours::transparentBlack, r.getX(), r.getY() + r.getHeight() * 0.3f,
                                             false));
    g.fillRect (r);
    g.restoreState();
    g.setColour (palette::grey);
    // Moved inwards by half its thickness, so the rim lies fully on the box and does not eat into
    // the margin.
    g.drawRoundedRectangle (r.reduced (rim * 0.5f), radius, rim);

    if (on)
    {
        // Leaves 15 percent free on each side, so the tick stands clear of the rim.
        const auto box = r.reduced (r.getWidth() * 0.15f);
        drawKeyGlyph (g, "ok", box, job.minSide() * 0.15f, palette::yellow);
    }
}
} // namespace

// Draws the plate, a bar on the lower edge, an optional glyph and the caption. Keys with only a
// pictogram go to drawIconKey before anything is painted.
void styleButton (Job& job)
{
    if (job.spec.get ("look") == "key")
        return drawIconKey (job);

    auto& g = job.g;
    const auto& spec = job.spec;
    auto r = job.bounds.reduced (juce::jmax (1.0f, job.minSide() * 0.07f));
    const auto radius = juce::jmin (r.getHeight() * 0.22f, 14.0f);
    const auto base = optionColour (spec, palette::charcoal);
    const bool pressed = spec.state == State::down || spec.state == State::on;
    const bool over = spec.state == State::over;

    juce::Path shape;
    shape.addRoundedRectangle (r, radius);
    // The shadow must come before the plate that covers its middle. Pressed buttons get none, as
    // they lie level with the surface.
    if (! pressed)
        drawShadow (g, shape, r.getHeight() * 0.12f, r.getHeight() * 0.06f, 0.5f);

    drawPlate (g, r, radius, over ? base.brighter (0.18f) : base, pressed, over);

    // An amber bar on the lower edge marks the active button.
    if (over || pressed)
    {
        // A centred bar of 36 percent of the width. withY sets its upper edge, so it starts 14
        // percent of the height above the lower edge, whatever its own thickness.
        const auto bar = r.withSizeKeepingCentre (r.getWidth() * 0.36f, juce::jmax (1.5f, r.getHeight() * 0.06f))
                             .withY (r.getBottom() - r.getHeight() * 0.14f);
        g.setColour (palette::amber.withAlpha (pressed ? 1.0f : 0.75f));
        g.fillRoundedRectangle (bar, bar.getHeight() * 0.5f);
    }

    auto content = r.reduced (r.getHeight() * 0.25f, r.getHeight() * 0.16f);
    // Moves glyph and caption together by 3 percent of the height, so the whole face seems to go
    // down with the plate.
    if (pressed)
        content.translate (0.0f, r.getHeight() * 0.03f);

    // The order matters: disabled wins over the rest, then pressed, then hover.
    const auto textColour = spec.state == State::disabled ? palette::grey.withAlpha (0.6f)
                            : pressed                     ? palette::amber
                            : over                        ? palette::white
                                                          : palette::light;

    const auto glyph = spec.get ("glyph");
    if (glyph.isNotEmpty())
    {
        // Each remove call shortens content, so the caption gets what is left: first a square for
        // the glyph goes, then a gap of a fifth of the height. The square stays reserved even when
        // the glyph is unknown.
        auto icon = content.removeFromLeft (content.getHeight());
        if (! drawGlyph (g, glyph, icon.reduced (icon.getHeight() * 0.1f), textColour))
            job.warning = "unknown glyph '" + glyph + "'";
        content.removeFromLeft (content.getHeight() * 0.2f);
    }

    caption (job, content, content.getHeight() * 0.82f, textColour, true,
             glyph.isNotEmpty() ? juce::Justification::centredLeft : juce::Justification::centred);

    // Laid over everything, caption included, so the whole button fades; the text colour has
    // already been made paler above.
    if (spec.state == State::disabled)
    {
        g.setColour (palette::dark.withAlpha (0.45f));
        g.fillRoundedRectangle (r, radius);
    }
}

// Sends the tick and word looks to their own functions, draws a slide switch when there is no
// caption and otherwise a plate with a light and a text.
void styleToggle (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    // Two-picture toggles: the normal picture is off, the pressed one on.
    const bool on = spec.state == State::on || spec.state == State::down;
    const bool over = spec.state == State::over;
    const auto look = spec.get ("look");
    if (look == "tick")
        return drawTickBox (job, on);
    if (look == "word")
        return drawWordToggle (job, on, over);

    auto r = job.bounds.reduced (juce::jmax (1.0f, job.minSide() * 0.07f));
    const auto radius = juce::jmin (r.getHeight() * 0.22f, 14.0f);
    const auto base = optionColour (spec, palette::charcoal);

    if (spec.caption.isEmpty())
    {
        // A slide switch without text.
        auto track = r.withSizeKeepingCentre (juce::jmin (r.getWidth(), r.getHeight() * 2.0f), r.getHeight() * 0.8f);
        // Half the track's height, so its ends are half circles that match the round knob.
        const auto tr = track.getHeight() * 0.5f;
        fillGradientRounded (g, track, tr, on ? palette::amber.darker (0.3f) : palette::ink,
                             on ? palette::amber : palette::deep);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawRoundedRectangle (track, tr, 1.0f);
        auto knob = track.reduced (track.getHeight() * 0.1f);
        // The knob is cut as a square from the right end when on and from the left when off. The
        // track is at most two and a half times as long as it is high, so the travel stays short.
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
    // The light takes its place before the text in both ways of setting the caption, so neither
    // can run under it.
    auto ledArea = content.removeFromLeft (content.getHeight() * 0.9f);
    drawLed (g, ledArea, optionColour (spec, palette::amber, "led"), on);
    content.removeFromLeft (content.getHeight() * 0.15f);
    const auto textColour = on ? palette::amber : over ? palette::white : palette::light;
    if (! spec.has ("letters"))
        return caption (job, content, content.getHeight() * 0.78f, textColour, true);

    // letters=: capitals of that share of the picture's height, centred on the plate, for a
    // toggle shown at half size; a long caption is condensed, never made smaller.
    const auto text = checkedCaption (job);
    const auto capitals = job.bounds.getHeight() * spec.getFloat ("letters", 0.5f);
    const auto font = fontWithCapitals (job.ctx.fonts, text, capitals);
    const auto width = font.getStringWidthFloat (text);
    // The width left beside the light sets the squeeze. Below the limit the text is still
    // condensed to fit, with a warning added.
    const auto squeeze = width > content.getWidth() ? content.getWidth() / width : 1.0f;
    if (squeeze < spec.getFloat ("squeeze", 0.85f))
        job.warning = "caption '" + text + "' does not fit at the letter size asked";
    g.setFont (font.withHorizontalScale (squeeze));
    g.setColour (textColour);
    // The y given here is the baseline. For a picture 40 high with letters at 0.5 the capitals are
    // 20, so a baseline 10 below the centre puts them evenly around it. Sideways the text is
    // centred in the room beside the light.
    g.drawSingleLineText (text, juce::roundToInt (content.getCentreX()), juce::roundToInt (r.getCentreY() + capitals * 0.5f),
                          juce::Justification::horizontallyCentred);
}

// A key without a plate at rest: hover adds a light fill, pressed a dark one with a rim. The glyph
// comes from the option or, failing that, from the file name.
void styleToolButton (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto glyph = spec.get ("glyph", glyphFromName (spec.fileName));
    auto r = job.bounds.reduced (juce::jmax (1.0f, job.minSide() * 0.08f));
    const auto radius = r.getHeight() * 0.18f;
    const bool pressed = spec.state == State::down || spec.state == State::on;
    const bool over = spec.state == State::over;
    // Needs both the close glyph and "window" in the file name; a close glyph elsewhere keeps the
    // ordinary amber marks.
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

    // The colour option counts only when the key is neither pressed nor hovered; those two states
    // have fixed colours so that they stand out.
    const auto colour = pressed ? (danger ? palette::errorRed.brighter (0.4f) : palette::amber)
                        : over  ? palette::white
                                : optionColour (spec, palette::light);
    auto icon = r.withSizeKeepingCentre (r.getHeight() * 0.66f, r.getHeight() * 0.66f);
    if (pressed)
        icon.translate (0.0f, 1.0f);
    // When there is no glyph to draw, the caption stands in for it, so the key is not left blank
    // while the warning asks for one.
    if (glyph.isEmpty() || ! drawGlyph (g, glyph, icon, colour))
    {
        job.warning = "no glyph for tool button (add glyph=...)";
        caption (job, r, r.getHeight() * 0.5f, colour, true);
    }

    // A line two pixels high on the lower edge marks hover. The red fill of a window's close key
    // says enough by itself and gets none.
    if (over && ! danger)
    {
        g.setColour (palette::amber);
        g.fillRoundedRectangle (r.withSizeKeepingCentre (r.getWidth() * 0.4f, 2.0f).withY (r.getBottom() - 2.0f), 1.0f);
    }
}

// Works out from glyph and state whether the icon is lit, crossed out or plain, then paints plate,
// glow, glyph and cross in that order.
void styleIcon (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto glyph = spec.get ("glyph", glyphFromName (spec.fileName));
    auto r = job.bounds;
    // The connection glyphs carry their state: lit when connected, crossed out when not.
    const bool crossed = glyph == "disconnected" || spec.state == State::off;
    // Crossed out wins: a "connected" glyph in the off state is crossed and not lit.
    const bool lit = ! crossed && (spec.isActive() || glyph == "connected");
    const auto colour = optionColour (spec, lit ? palette::amber : crossed ? palette::grey : palette::light);

    if (spec.get ("plate") == "yes")
    {
        drawPlate (g, r.reduced (job.minSide() * 0.06f), job.minSide() * 0.18f, palette::charcoal,
                   spec.state == State::down, spec.state == State::over);
        // Shrinks the area for everything that follows, so glow, glyph and cross all stay inside
        // the plate.
        r = r.reduced (job.minSide() * 0.2f);
    }

    if (lit)
    {
        // The glow runs from the centre to nothing at half the shorter side. It must be painted
        // before the glyph, or it would veil its lines.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.35f), r.getCentreX(), r.getCentreY(),
                                                 colour.withAlpha (0.0f), r.getCentreX(),
                                                 r.getCentreY() + job.minSide() * 0.5f, true));
        g.fillEllipse (r);
    }

    if (glyph.isEmpty() || ! drawGlyph (g, glyph, r.reduced (job.minSide() * 0.04f), colour))
        job.warning = "no glyph for icon (add glyph=...)";

    if (crossed)
    {
        // The cross is one diagonal drawn twice. With a shorter side of 40 the red line is 4 wide
        // over a dark one of 7.2, which leaves 1.6 of dark on each side and keeps the red apart
        // from the glyph.
        const auto w = juce::jmax (1.5f, job.minSide() * 0.1f);
        g.setColour (palette::dark);
        g.drawLine (r.getX() + r.getWidth() * 0.2f, r.getBottom() - r.getHeight() * 0.2f,
                    r.getRight() - r.getWidth() * 0.2f, r.getY() + r.getHeight() * 0.2f, w * 1.8f);
        g.setColour (palette::errorRed);
        g.drawLine (r.getX() + r.getWidth() * 0.2f, r.getBottom() - r.getHeight() * 0.2f,
                    r.getRight() - r.getWidth() * 0.2f, r.getY() + r.getHeight() * 0.2f, w);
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
    // The rim is what remains of the dark capsule around this smaller one: a tenth of the width,
    // at least one pixel.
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
    // The first link goes up and to the left, the second down and to the right. Their centres are
    // 0.72 of a link's height apart, so they overlap by about 0.28 of it and look hooked together.
    for (float side : { -1.0f, 1.0f })
    {
        const Pt centre { body.getCentreX() + side * body.getWidth() * 0.1f, body.getCentreY() + side * lh * 0.36f };
        juce::Path link;
        link.addRoundedRectangle (R (lw, lh).withCentre (centre), lw * 0.5f);
        // Each link turns about its own centre, so leaning them does not move them apart. The
        // negative angle, about 13 degrees, turns them anticlockwise.
        link.applyTransform (juce::AffineTransform::rotation (-0.22f, centre.x, centre.y));
        g.strokePath (link, juce::PathStrokeType (stroke));
    }
}

// A coloured disc with a white glyph and a highlight. The glyph is settled first because the
// default colour depends on it.
void styleBadge (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    // Three sources in order: the option, the file name, and finally the error or ok sign,
    // depending on whether the name contains "Error". The glyph is thus never empty below.
    auto glyph = spec.get ("glyph", glyphFromName (spec.fileName));
    if (glyph.isEmpty())
        glyph = spec.fileName.contains ("Error") ? "error" : "ok";
    const auto fallback = glyph == "error" ? palette::errorRed : glyph == "ok" ? palette::okGreen : palette::amber;
    const auto colour = optionColour (spec, fallback);

    const auto size = job.minSide() * 0.88f;
    // Smaller than the picture and moved up a little, which leaves room for the shadow under it.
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
    // A flat ellipse in the upper part of the disc, painted after the glyph so that the shine lies
    // over it as well.
    auto shine = disc.withSizeKeepingCentre (size * 0.7f, size * 0.36f).translated (0, -size * 0.22f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.3f), shine.getCentreX(), shine.getY(),
                                             juce::Colours::white.withAlpha (0.0f), shine.getCentreX(), shine.getBottom(),
                                             false));
    g.fillEllipse (shine);
}

// A caption with a short amber line below it. The line covers the middle 40 percent of the width,
// and it stays there when the text is set to the left.
void styleTitle (Job& job)
{
    const auto r = job.bounds.reduced (job.minSide() * 0.08f);
    const auto colour = optionColour (job.spec, palette::light);
    caption (job, r, r.getHeight() * 0.8f, colour, true,
             job.spec.get ("align") == "left" ? juce::Justification::centredLeft : juce::Justification::centred);
    // On by default; a value other than exactly "yes" leaves the line out.
    if (job.spec.get ("underline", "yes") == "yes")
    {
        job.g.setColour (palette::amber);
        job.g.fillRect (r.getX() + r.getWidth() * 0.3f, r.getBottom() - juce::jmax (1.0f, r.getHeight() * 0.05f),
                        r.getWidth() * 0.4f, juce::jmax (1.0f, r.getHeight() * 0.05f));
    }
}

// Plain text in the picture's area, in the normal weight unless bold=yes asks for more.
void styleText (Job& job)
{
    const auto r = job.bounds.reduced (job.minSide() * 0.06f);
    caption (job, r, r.getHeight() * 0.8f, optionColour (job.spec, palette::light), job.spec.get ("bold") == "yes");
}

// ---------------------------------------------------------------------------------------------
// Controls

void styleKnob (Job& job)
{
    // Draws either one knob or a strip with a frame for each position. Per frame, the value gives
    // the angle, the angle gives the lit arc, and both go with the cap shape into one cell.
    auto& g = job.g;
    const auto& spec = job.spec;
    const int frames = juce::jmax (1, spec.getInt ("frames", 1));
    const bool vertical = spec.get ("orientation", "vertical").toLowerCase().startsWith ("v");
    // Angles are clockwise from the top, so the defaults of -150 and 150 degrees leave a gap of 60
    // degrees at the bottom, and 0 points straight up.
    const auto from = juce::degreesToRadians (spec.getFloat ("from", -150.0f));
    const auto to = juce::degreesToRadians (spec.getFloat ("to", 150.0f));
    const auto cap = optionColour (spec, palette::charcoal);
    const auto pointer = optionColour (spec, palette::amber, "pointer");
    const auto look = spec.get ("look", "round").toLowerCase();
    // Strips show the value arc by default, a single picture does not.
    const bool scale = spec.get ("scale", frames > 1 ? "yes" : "no") == "yes";

    // The value arc may cover less than the frames' sweep (a knob whose strip turns all the
    // way round but whose widget uses only part of it).
    const auto arcFrom = juce::degreesToRadians (spec.getFloat ("arcfrom", juce::radiansToDegrees (from)));
    // By default the arc covers the full sweep of the frames, taken from the angles above and
    // turned back into degrees for the option.
    const auto arcTo = juce::degreesToRadians (spec.getFloat ("arcto", juce::radiansToDegrees (to)));

    // columns=N lays the frames out as a grid, N a row, rows top to bottom; otherwise one
    // row or one column.
    const int columns = juce::jlimit (1, frames, spec.getInt ("columns", vertical ? 1 : frames));
    // Rounds up so that a partly filled last row has its place: 31 frames in 8 columns need (31 +
    // 7) / 8 = 4 rows.
    const int rows = (frames + columns - 1) / columns;
    const float cellW = job.bounds.getWidth() / (float) columns;
    const float cellH = job.bounds.getHeight() / (float) rows;

    for (int f = 0; f < frames; ++f)
    {
        const int column = vertical && columns == 1 ? 0 : f % columns;
        const int row = vertical && columns == 1 ? f : f / columns;
        auto cell = R (cellW * (float) column, cellH * (float) row, cellW, cellH);
        // The first frame is 0 and the last is 1, so frame 15 of 31 is 0.5. A single knob without
        // a value gets -1, which the next line turns into a pointer straight up and which also
        // leaves the arc unlit.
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
            // The arc starts at arcFrom, which may lie beyond the first frames' angles. With a
            // sweep from -180 and an arc from -150, a frame at -170 lights nothing; past arcTo the
            // arc stays full.
            if (value > 0.0f && angle > arcFrom)
            {
                juce::Path lit;
                lit.addCentredArc (c.x, c.y, outer - width, outer - width, 0.0f, arcFrom, juce::jmin (angle, arcTo), true);
                g.setColour (pointer);
                g.strokePath (lit, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
            // Makes room for the arc: the cap shrinks to 74 percent of the cell's shorter side.
            // Without the scale it has the whole cell.
            knobArea = cell.withSizeKeepingCentre (size * 0.74f, size * 0.74f);
        }
        if (look == "ring")
        {
            // The value arc alone with a dot at the value: the middle stays clear for a caption.
            const auto size = juce::jmin (cell.getWidth(), cell.getHeight());
            // The same radius as the arc's middle line above, so the dot sits on the arc. The two
            // expressions have to change together.
            const auto dot = cell.getCentre().getPointOnCircumference (size * 0.48f - juce::jmax (1.2f, size * 0.05f), angle);
            g.setColour (pointer);
            g.fillEllipse (R (size * 0.1f, size * 0.1f).withCentre (dot));
            continue;
        }
        drawKnobShape (g, knobArea, angle, cap, pointer, look);
    }
}

// Joins track and cap into one picture for a given value, which defaults to the middle.
void styleFader (Job& job)
{
    const bool vertical = job.vertical();
    // Clamped so that the cap stays on its track whatever the option says.
    const auto value = juce::jlimit (0.0f, 1.0f, job.spec.getFloat ("value", 0.5f));
    const auto colour = optionColour (job.spec, palette::charcoal);
    const auto accent = optionColour (job.spec, palette::amber, "accent");
    auto area = job.bounds;
    const auto across = vertical ? area.getWidth() : area.getHeight();
    const auto capLength = across * 0.55f;
    // Takes half a cap off each end, so the cap's centre can reach both ends of the scale without
    // leaving the picture. In an area of 40 by 200 the cap is 22 long and the travel runs from 11
    // to 189; at value 1 the cap starts at 0.
    auto travel = vertical ? area.reduced (0.0f, capLength * 0.5f) : area.reduced (capLength * 0.5f, 0.0f);
    drawFaderTrack (job.g, travel, vertical, value, accent);
    // Upright, the value is subtracted from the bottom because y grows downwards; lying, it is
    // added from the left.
    R cap = vertical ? R (area.getX() + across * 0.12f, travel.getBottom() - travel.getHeight() * value - capLength * 0.5f,
                          across * 0.76f, capLength)
                     : R (travel.getX() + travel.getWidth() * value - capLength * 0.5f, area.getY() + across * 0.12f,
                          capLength, across * 0.76f);
    drawFaderCap (job.g, cap, vertical, colour, job.spec.isActive());
}

// The cap alone, for a fader whose cap is a picture of its own. State marks are painted over the
// shared cap shape: the sinking shade first, then the rim, then the disabled veil.
void styleFaderCap (Job& job)
{
    // Without the option the cap is taken as vertical, whatever the shape of the picture;
    // job.vertical() is asked only when an orientation is given.
    const bool vertical = job.spec.get ("orientation").isEmpty() ? true : job.vertical();
    auto cap = job.bounds.reduced (job.minSide() * 0.1f);
    const auto colour = optionColour (job.spec, job.spec.state == State::disabled ? palette::dark : palette::charcoal);
    const bool over = job.spec.state == State::over;
    const bool down = job.spec.state == State::down;
    // The same share that drawFaderCap uses for its corners, so shade and rim follow the cap's
    // outline. Change both together.
    const auto radius = juce::jmin (cap.getWidth(), cap.getHeight()) * 0.18f;
    drawFaderCap (job.g, cap, vertical, over ? colour.brighter (0.18f) : down ? colour.darker (0.3f) : colour,
                  job.spec.isActive());
    if (down)
    {
        // Held: the cap sinks, shaded from its upper edge, and keeps the rim the pointer lit.
        job.g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.5f), cap.getX(), cap.getY(),
                                                     juce::Colours::transparentBlack, cap.getX(),
                                                     cap.getY() + cap.getHeight() * 0.45f, false));
        job.g.fillRoundedRectangle (cap, radius);
    }
    if (over || down)
    {
        // Under the pointer: a brighter cap with an amber rim, as the buttons show it; on the
        // darker pressed face the rim is drawn stronger, so it reads as much.
        job.g.setColour (palette::amber.withAlpha (down ? 0.95f : 0.75f));
        job.g.drawRoundedRectangle (cap.reduced (0.5f), radius, juce::jmax (1.0f, job.minSide() * 0.025f));
    }
    if (job.spec.state == State::disabled)
    {
        job.g.setColour (palette::dark.withAlpha (0.5f));
        job.g.fillRoundedRectangle (cap, job.minSide() * 0.1f);
    }
}

// The track without a cap. A missing value counts as 0, which leaves the slot dark.
void styleFaderTrack (Job& job)
{
    drawFaderTrack (job.g, job.bounds.reduced (1.0f), job.vertical(), job.spec.getFloat ("value", 0.0f),
                    optionColour (job.spec, palette::amber, "accent"));
}

// Draws a sliding switch or, by default, a lever on a nut. On points up or to the right, off down
// or to the left.
void styleSwitch (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    // The file name can switch it on as well as the state can: "_On" in exactly this spelling, or
    // "open" in any case.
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
        // The knob is a square cut from one end of the track, so it touches that end's inset and
        // needs no position of its own.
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

    // Up is negative, since y grows downwards. One of the two factors is zero, so the lever moves
    // along a single axis.
    const auto dir = vertical ? (on ? -1.0f : 1.0f) : 0.0f;
    const auto dirX = vertical ? 0.0f : (on ? 1.0f : -1.0f);
    const Pt tip (c.x + dirX * size * 0.42f, c.y + dir * size * 0.42f);
    juce::Path lever;
    lever.startNewSubPath (c);
    lever.lineTo (tip);
    // The shadow is the same lever, slightly thicker and shifted, and has to be stroked before the
    // lever itself.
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

// The name counts only when no state is given: a picture with "open" in its name but an explicit
// off state stays dark, unlike in styleSwitch.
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

// Splits the length into equal segments and lights those that start below the value. Unlit ones
// keep a faint trace of their colour, so the scale can still be read.
void styleMeter (Job& job)
{
    auto& g = job.g;
    const bool vertical = job.vertical();
    const int segments = juce::jmax (2, job.spec.getInt ("segments", 10));
    // Without a value the state decides: active shows a full meter, otherwise an empty one.
    const auto value = juce::jlimit (0.0f, 1.0f, job.spec.getFloat ("value", job.spec.isActive() ? 1.0f : 0.0f));
    auto r = job.bounds.reduced (1.0f);
    fillGradientRounded (g, r, 3.0f, palette::ink, palette::deep);
    auto inner = r.reduced (juce::jmax (1.5f, job.minSide() * 0.12f));
    const auto gap = 0.18f;
    for (int i = 0; i < segments; ++i)
    {
        const auto t0 = (float) i / (float) segments;
        const auto len = 1.0f / (float) segments;
        // Segments are stacked from the bottom or from the left. Each gives up 18 percent of its
        // share as the gap, at its far end.
        R seg = vertical ? R (inner.getX(), inner.getBottom() - inner.getHeight() * (t0 + len),
                              inner.getWidth(), inner.getHeight() * len * (1.0f - gap))
                         : R (inner.getX() + inner.getWidth() * t0, inner.getY(), inner.getWidth() * len * (1.0f - gap),
                              inner.getHeight());
        // A segment that is partly reached lights up whole: with ten segments a value of 0.35
        // lights four, those starting at 0, 0.1, 0.2 and 0.3. A value of 0 lights none.
        const bool lit = t0 < value;
        // The colour depends on where the segment starts, not on the value. With ten segments the
        // first seven are amber, the next two yellow and the last one red.
        const auto colour = t0 > 0.8f ? palette::errorRed : t0 > 0.6f ? palette::yellow : palette::amber;
        g.setColour (lit ? colour : colour.withAlpha (0.14f));
        g.fillRoundedRectangle (seg, 1.0f);
    }
}
} // namespace artgen::stylekit
