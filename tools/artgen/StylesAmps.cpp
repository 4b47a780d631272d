#include "StyleKit.h"

#include <algorithm>
#include <vector>

// Amplifiers, cabinets, microphones and acoustic guitars.

namespace artgen::stylekit
{
namespace
{
/** The threads of a patterned grille cloth over its ground (clipped to area by the caller);
    step is the twill's pitch, so every weave scales with the cloth. */
void drawWeave (juce::Graphics& g, R area, juce::Colour cloth, juce::Colour thread, const juce::String& weave, float step,
                juce::int64 seed)
{
    const auto x0 = area.getX(), y0 = area.getY(), x1 = area.getRight(), y1 = area.getBottom();
    juce::Random random (seed);
    if (weave == "fine")
    {
        // A tight plain weave: dark weft every other pixel row, lighter warp across it.
        g.setColour (juce::Colours::black.withAlpha (0.22f));
        for (auto y = y0; y < y1; y += step * 0.5f)
            g.drawHorizontalLine ((int) y, x0, x1);
        g.setColour (thread.withAlpha (0.12f));
        for (auto x = x0; x < x1; x += step * 0.5f)
            g.drawVerticalLine ((int) x, y0, y1);
    }
    else if (weave == "sparkle")
    {
        // Silver thread woven with dark: fine rows, glints where the metal thread comes up.
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        for (auto y = y0; y < y1; y += 2.0f)
            g.drawHorizontalLine ((int) y, x0, x1);
        g.setColour (juce::Colours::black.withAlpha (0.12f));
        for (auto x = x0; x < x1; x += 2.0f)
            g.drawVerticalLine ((int) x, y0, y1);
        const auto glints = (int) (area.getWidth() * area.getHeight() / 150.0f);
        for (int i = 0; i < glints; ++i)
        {
            g.setColour (thread.withAlpha (0.15f + random.nextFloat() * 0.3f));
            g.fillRect ((int) (x0 + random.nextFloat() * area.getWidth()), (int) (y0 + random.nextFloat() * area.getHeight()), 1, 1);
        }
    }
    else if (weave == "basket")
    {
        // Blocks of three threads, turned a quarter from block to block.
        const auto block = step * 1.5f;
        int row = 0;
        for (auto y = y0; y < y1; y += block, ++row)
        {
            int col = 0;
            for (auto x = x0; x < x1; x += block, ++col)
            {
                const bool across = ((row + col) & 1) == 0;
                for (int t = 0; t < 3; ++t)
                {
                    const auto o = block * (0.2f + 0.3f * (float) t);
                    g.setColour (thread.withAlpha (0.3f));
                    if (across)
                        g.fillRect (R (x, y + o - block * 0.08f, block, block * 0.16f));
                    else
                        g.fillRect (R (x + o - block * 0.08f, y, block * 0.16f, block));
                }
                g.setColour (juce::Colours::black.withAlpha (0.25f));
                g.drawRect (R (x, y, block, block), 0.6f);
            }
        }
    }
    else if (weave == "diamond")
    {
        // A diamond lattice of light thread, each diamond taller than wide, a dark line beside each thread.
        const auto dx = step * 4.0f, slope = 1.5f;
        const auto h = area.getHeight();
        for (auto d = -h / slope; d < area.getWidth() + h / slope; d += dx)
            for (float side : { 1.0f, -1.0f })
            {
                const auto xa = x0 + d, xb = x0 + d + side * h / slope;
                g.setColour (juce::Colours::black.withAlpha (0.3f));
                g.drawLine (xa + step * 0.35f, y0, xb + step * 0.35f, y1, step * 0.3f);
                g.setColour (thread.withAlpha (0.55f));
                g.drawLine (xa, y0, xb, y1, step * 0.35f);
            }
    }
    else if (weave == "stripes")
    {
        // Upright bands of the second thread, a dark line on each side.
        const auto period = step * 2.5f;
        for (auto x = x0; x < x1; x += period)
        {
            g.setColour (thread.withAlpha (0.5f));
            g.fillRect (R (x, y0, period * 0.35f, area.getHeight()));
            g.setColour (juce::Colours::black.withAlpha (0.3f));
            g.fillRect (R (x + period * 0.35f, y0, juce::jmax (1.0f, period * 0.08f), area.getHeight()));
        }
        g.setColour (juce::Colours::black.withAlpha (0.12f));
        for (auto y = y0; y < y1; y += 2.0f)
            g.drawHorizontalLine ((int) y, x0, x1);
    }
    else if (weave == "cane")
    {
        // Woven cane: strands in three directions leave small dark holes; the cloth colour is the cane's.
        g.setColour (thread.withAlpha (0.85f));
        g.fillRect (area);
        const auto pitch = step * 2.2f, width = pitch * 0.36f;
        const auto h = area.getHeight();
        const auto run = h / std::tan (juce::degreesToRadians (60.0f));
        for (auto y = y0; y < y1 + pitch; y += pitch)
        {
            g.setColour (cloth.darker (0.2f));
            g.drawLine (x0, y, x1, y, width);
        }
        for (auto d = -run; d < area.getWidth() + run; d += pitch * 1.155f)
            for (float side : { 1.0f, -1.0f })
            {
                g.setColour (cloth.darker (0.35f));
                g.drawLine (x0 + d + width * 0.25f, y0, x0 + d + side * run + width * 0.25f, y1, width * 1.1f);
                g.setColour (cloth);
                g.drawLine (x0 + d, y0, x0 + d + side * run, y1, width);
            }
    }
    else if (weave == "speckle")
    {
        // Salt and pepper: light and dark threads at random.
        for (auto y = y0; y < y1; y += 2.0f)
            for (auto x = x0; x < x1; x += 2.0f)
            {
                const auto v = random.nextFloat();
                if (v < 0.3f)
                    g.setColour (juce::Colours::black.withAlpha (0.35f));
                else if (v > 0.65f)
                    g.setColour (thread.withAlpha (0.45f));
                else
                    continue;
                g.fillRect ((int) x, (int) y, 2, 1);
            }
    }
}

/** The texture of a covering other than plain vinyl (clipped to area by the caller). */
void drawCovering (juce::Graphics& g, R area, juce::Colour colour, juce::int64 seed, const juce::String& covering)
{
    const auto unit = juce::jmax (3.0f, juce::jmin (area.getWidth(), area.getHeight()) / 45.0f);
    if (covering == "tweed")
    {
        // Diagonal twill of light and dark thread under a yellowed lacquer.
        const auto h = area.getHeight();
        for (auto d = -h; d < area.getWidth(); d += unit)
        {
            g.setColour (colour.darker (0.6f).withAlpha (0.35f));
            g.drawLine (area.getX() + d, area.getY(), area.getX() + d + h, area.getBottom(), unit * 0.3f);
            g.setColour (colour.brighter (0.4f).withAlpha (0.25f));
            g.drawLine (area.getX() + d + unit * 0.5f, area.getY(), area.getX() + d + unit * 0.5f + h, area.getBottom(),
                        unit * 0.2f);
        }
        g.setColour (juce::Colour (0xffc89a3c).withAlpha (0.18f));
        g.fillRect (area);
    }
    else if (covering == "wood")
    {
        // Grain running along the boards, each line wandering a little.
        juce::Random random (seed);
        for (auto y = area.getY(); y < area.getBottom(); y += unit * (0.5f + random.nextFloat()))
        {
            juce::Path line;
            line.startNewSubPath (area.getX(), y);
            const auto phase = random.nextFloat() * 6.0f, swing = unit * (0.2f + random.nextFloat() * 0.5f);
            for (auto x = area.getX(); x <= area.getRight(); x += unit * 2.0f)
                line.lineTo (x, y + swing * std::sin (phase + (x - area.getX()) / (unit * 9.0f)));
            g.setColour (colour.darker (0.5f + random.nextFloat() * 0.5f).withAlpha (0.35f));
            g.strokePath (line, juce::PathStrokeType (0.5f + random.nextFloat() * unit * 0.25f));
        }
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.12f), area.getX(), area.getY(),
                                                 juce::Colours::transparentWhite, area.getX(), area.getCentreY(), false));
        g.fillRect (area);
    }
}

/** Metal caps on the four corners of a shell of this corner radius. */
void drawCorners (juce::Graphics& g, R shell, float radius)
{
    juce::Graphics::ScopedSaveState clip (g);
    juce::Path outline;
    outline.addRoundedRectangle (shell, radius);
    g.reduceClipRegion (outline);
    const auto size = juce::jmax (radius * 2.2f, juce::jmin (shell.getWidth(), shell.getHeight()) * 0.14f);
    for (float sx : { 0.0f, 1.0f })
        for (float sy : { 0.0f, 1.0f })
        {
            const Pt corner { sx > 0 ? shell.getRight() : shell.getX(), sy > 0 ? shell.getBottom() : shell.getY() };
            const auto inX = sx > 0 ? -1.0f : 1.0f, inY = sy > 0 ? -1.0f : 1.0f;
            juce::Path cap;
            cap.startNewSubPath (corner);
            cap.lineTo (corner.x + inX * size, corner.y);
            cap.quadraticTo (corner.x + inX * size * 0.45f, corner.y + inY * size * 0.45f, corner.x, corner.y + inY * size);
            cap.closeSubPath();
            g.setGradientFill (juce::ColourGradient (palette::white, corner.x, corner.y, palette::grey.darker (0.4f),
                                                     corner.x + inX * size, corner.y + inY * size, false));
            g.fillPath (cap);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.strokePath (cap, juce::PathStrokeType (1.0f));
            g.fillEllipse (R (size * 0.14f, size * 0.14f).withCentre (corner.translated (inX * size * 0.28f, inY * size * 0.28f)));
        }
}

/** A nameless badge on a grille cloth, in the accent colour: shape is oval, circle, diamond,
    shield (with a star), slant (a slanted plate with a tail), bar (a rail across the cloth with a centre
    boss) or tag (a small riveted plate at the cloth's right). box: where the plain plate
    would lie. */
void drawBadge (juce::Graphics& g, R cloth, R box, juce::Colour accent, const juce::String& shape)
{
    const auto h = box.getHeight();
    const auto c = box.getCentre();
    const auto metal = [&] (R r)
    {
        return juce::ColourGradient (accent.brighter (0.4f), r.getX(), r.getY(), accent.darker (0.45f), r.getX(),
                                     r.getBottom(), false);
    };
    const auto rim = juce::jmax (1.0f, h * 0.06f);
    juce::Path outline;
    if (shape == "oval")
    {
        const auto r = R (h * 2.6f, h * 0.8f).withCentre (c);
        outline.addEllipse (r);
        drawShadow (g, outline, h * 0.08f, h * 0.04f, 0.5f);
        g.setColour (palette::ink);
        g.fillEllipse (r);
        g.setColour (accent);
        g.drawEllipse (r.reduced (rim * 0.5f), rim);
        g.drawEllipse (r.reduced (h * 0.16f), rim * 0.5f);
        g.fillEllipse (R (h * 0.18f, h * 0.18f).withCentre (c));
    }
    else if (shape == "circle")
    {
        const auto r = R (h * 0.9f, h * 0.9f).withCentre (c);
        outline.addEllipse (r);
        drawShadow (g, outline, h * 0.08f, h * 0.04f, 0.5f);
        g.setGradientFill (metal (r));
        g.fillEllipse (r);
        const auto face = r.reduced (h * 0.12f);
        g.setColour (palette::ink);
        g.fillEllipse (face);
        g.setColour (accent);
        for (int i = 0; i < 12; ++i)
        {
            const auto a = juce::MathConstants<float>::twoPi * (float) i / 12.0f;
            g.drawLine ({ c.getPointOnCircumference (face.getWidth() * 0.3f, a),
                          c.getPointOnCircumference (face.getWidth() * 0.42f, a) }, rim * 0.7f);
        }
        g.fillEllipse (R (h * 0.2f, h * 0.2f).withCentre (c));
    }
    else if (shape == "diamond")
    {
        const auto r = R (h * 1.7f, h * 0.95f).withCentre (c);
        outline.addQuadrilateral (r.getX(), c.y, c.x, r.getY(), r.getRight(), c.y, c.x, r.getBottom());
        drawShadow (g, outline, h * 0.08f, h * 0.04f, 0.5f);
        g.setGradientFill (metal (r));
        g.fillPath (outline);
        juce::Path inner;
        const auto i = r.reduced (h * 0.3f, h * 0.17f);
        inner.addQuadrilateral (i.getX(), c.y, c.x, i.getY(), i.getRight(), c.y, c.x, i.getBottom());
        g.setColour (palette::ink.withAlpha (0.85f));
        g.strokePath (inner, juce::PathStrokeType (rim));
    }
    else if (shape == "shield")
    {
        const auto r = R (h * 0.9f, h * 1.0f).withCentre (c);
        outline.startNewSubPath (r.getX(), r.getY());
        outline.lineTo (r.getRight(), r.getY());
        outline.lineTo (r.getRight(), r.getY() + r.getHeight() * 0.45f);
        outline.quadraticTo (r.getRight(), r.getY() + r.getHeight() * 0.8f, c.x, r.getBottom());
        outline.quadraticTo (r.getX(), r.getY() + r.getHeight() * 0.8f, r.getX(), r.getY() + r.getHeight() * 0.45f);
        outline.closeSubPath();
        drawShadow (g, outline, h * 0.08f, h * 0.04f, 0.5f);
        g.setColour (palette::ink);
        g.fillPath (outline);
        g.setColour (accent);
        g.strokePath (outline, juce::PathStrokeType (rim * 1.4f));
        juce::Path star;
        star.addStar ({ c.x, r.getY() + r.getHeight() * 0.42f }, 5, r.getWidth() * 0.13f, r.getWidth() * 0.3f);
        g.fillPath (star);
    }
    else if (shape == "slant")
    {
        const auto r = R (h * 2.4f, h * 0.6f).withCentre (c.translated (0.0f, -h * 0.08f));
        const auto lean = r.getHeight() * 0.6f;
        outline.addQuadrilateral (r.getX() + lean, r.getY(), r.getRight(), r.getY(), r.getRight() - lean, r.getBottom(),
                                  r.getX(), r.getBottom());
        drawShadow (g, outline, h * 0.08f, h * 0.04f, 0.5f);
        g.setGradientFill (metal (r));
        g.fillPath (outline);
        g.setColour (palette::ink.withAlpha (0.6f));
        g.strokePath (outline, juce::PathStrokeType (1.0f));
        for (int k = 0; k < 3; ++k)
        {
            const auto y = r.getY() + r.getHeight() * (0.3f + 0.2f * (float) k);
            const auto t = (y - r.getY()) / r.getHeight();
            g.drawLine (r.getX() + lean * (1.0f - t) + h * 0.25f, y, r.getRight() - lean * t - h * 0.25f, y, rim * 0.6f);
        }
        // The tail sweeping out under the plate.
        g.setColour (accent);
        g.drawLine (r.getX() - h * 0.1f, r.getBottom() + h * 0.14f, r.getRight() + h * 0.3f, r.getBottom() + h * 0.14f, rim);
    }
    else if (shape == "bar")
    {
        const auto rail = R (cloth.getWidth() * 0.8f, h * 0.2f).withCentre (c);
        const auto boss = R (h * 0.75f, h * 0.75f).withCentre (c);
        outline.addRoundedRectangle (rail, rail.getHeight() * 0.5f);
        outline.addEllipse (boss);
        drawShadow (g, outline, h * 0.08f, h * 0.04f, 0.5f);
        g.setGradientFill (metal (rail));
        g.fillRoundedRectangle (rail, rail.getHeight() * 0.5f);
        g.setGradientFill (metal (boss));
        g.fillEllipse (boss);
        g.setColour (palette::ink);
        g.fillEllipse (boss.reduced (h * 0.12f));
        g.setColour (accent);
        g.fillEllipse (R (h * 0.22f, h * 0.22f).withCentre (c));
    }
    else // tag
    {
        const auto r = R (h * 1.7f, h * 0.55f).withCentre ({ cloth.getRight() - h * 0.35f - h * 0.85f, c.y });
        outline.addRoundedRectangle (r, h * 0.06f);
        drawShadow (g, outline, h * 0.08f, h * 0.04f, 0.5f);
        g.setGradientFill (metal (r));
        g.fillPath (outline);
        g.setColour (palette::ink.withAlpha (0.7f));
        g.strokePath (outline, juce::PathStrokeType (1.0f));
        for (int k = 0; k < 3; ++k)
        {
            const auto y = r.getY() + r.getHeight() * (0.3f + 0.2f * (float) k);
            g.drawLine (r.getX() + h * 0.3f, y, r.getRight() - h * 0.3f, y, rim * 0.5f);
        }
        for (float x : { r.getX() + h * 0.13f, r.getRight() - h * 0.13f })
            screw (g, { x, r.getCentreY() }, h * 0.06f);
    }
}

/** weave: the cloth's weave; empty for the plain twill. thread: the second colour of the
    patterned weaves (fine, sparkle, basket, diamond, stripes, cane, speckle). */
void drawCloth (juce::Graphics& g, R area, juce::Colour cloth, juce::int64 seed, const juce::String& weave = {},
                juce::Colour thread = {})
{
    g.setGradientFill (juce::ColourGradient (cloth.brighter (0.12f), area.getX(), area.getY(), cloth.darker (0.35f),
                                             area.getX(), area.getBottom(), false));
    g.fillRect (area);
    g.saveState();
    g.reduceClipRegion (area.toNearestInt());
    const auto step = juce::jmax (2.0f, juce::jmin (area.getWidth(), area.getHeight()) / 40.0f);
    if (weave.isEmpty())
    {
        g.setColour (juce::Colours::black.withAlpha (0.16f));
        for (float d = -area.getHeight(); d < area.getWidth(); d += step)
            g.drawLine (area.getX() + d, area.getY(), area.getX() + d + area.getHeight(), area.getBottom(), 0.6f);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        for (float d = 0; d < area.getWidth() + area.getHeight(); d += step)
            g.drawLine (area.getX() + d, area.getY(), area.getX() + d - area.getHeight(), area.getBottom(), 0.6f);
    }
    else
    {
        drawWeave (g, area, cloth, thread.isTransparent() ? cloth.contrasting (0.35f) : thread, weave, step, seed);
    }
    g.restoreState();
    drawGrain (g, area.toNearestInt(), seed, 0.05f, 2);
}

/** The cabinet's covering in colour; covering: its texture, empty for plain vinyl grain,
    "tweed" for lacquered diagonal twill, "wood" for a hardwood cabinet. */
void drawShell (juce::Graphics& g, R area, float radius, juce::Colour colour, juce::int64 seed,
                const juce::String& covering = {})
{
    fillGradientRounded (g, area, radius, colour.brighter (0.15f), colour.darker (0.3f));
    g.saveState();
    juce::Path clip;
    clip.addRoundedRectangle (area, radius);
    g.reduceClipRegion (clip);
    if (covering.isNotEmpty())
        drawCovering (g, area, colour, seed, covering);
    drawGrain (g, area.toNearestInt(), seed, 0.12f, 2);
    g.restoreState();
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (area.reduced (0.5f), radius, 1.0f);
}

/** A maker's mark without a name, for a picture several amplifiers or cabinets share: a star
    between two short rules. */
void drawEmblem (juce::Graphics& g, R plate, juce::Colour accent)
{
    const auto c = plate.getCentre();
    const auto r = plate.getHeight() * 0.34f;
    juce::Path star;
    star.addStar (c.translated (0.0f, r * 0.08f), 5, r * 0.45f, r);
    g.setColour (accent);
    g.fillPath (star);
    const auto rule = juce::jmax (1.0f, plate.getHeight() * 0.09f);
    for (float side : { -1.0f, 1.0f })
    {
        const auto from = c.x + side * r * 1.5f, to = c.x + side * (plate.getWidth() * 0.5f - plate.getHeight() * 0.4f);
        g.fillRect (R (juce::jmin (from, to), c.y - rule * 0.5f, std::abs (to - from), rule));
    }
}

/** The dark plate with the caption, or the emblem when the picture has none. */
void drawNamePlate (Job& job, R logo, juce::Colour accent)
{
    auto& g = job.g;
    g.setGradientFill (juce::ColourGradient (palette::ink.withAlpha (0.9f), logo.getX(), logo.getY(),
                                             palette::dark.withAlpha (0.9f), logo.getX(), logo.getBottom(), false));
    g.fillRoundedRectangle (logo, logo.getHeight() * 0.2f);
    g.setColour (accent.withAlpha (0.8f));
    g.drawRoundedRectangle (logo, logo.getHeight() * 0.2f, juce::jmax (0.8f, logo.getHeight() * 0.05f));
    if (job.spec.caption.isNotEmpty())
        caption (job, logo.reduced (logo.getHeight() * 0.2f, logo.getHeight() * 0.12f), logo.getHeight() * 0.72f, accent, true);
    else
        drawEmblem (g, logo, accent);
}

/** logoShare: the name plate's height as a share of the cloth's. Options of the look:
    shell= (the covering's colour), covering=, cloth=, weave=, thread=, panel=, controls=top (the
    knob row above the cloth), piping= (its colour), corners=yes, badge= (the shape of a
    nameless badge), colour= (the badge's, or the name plate's letters and rim), knobstyle= and
    knobcap=, pointer=, jewel= (the pilot light's colour). */
void drawAmpHead (Job& job, R area, bool on, float logoShare = 0.42f)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto covering = optionColour (spec, juce::Colour (0xff1d1d1d), "shell");
    const auto cloth = optionColour (spec, juce::Colour (0xff5a4632), "cloth");
    const auto panel = optionColour (spec, palette::silver, "panel");
    const auto accent = optionColour (spec, palette::amber);
    const auto radius = juce::jmin (w, h) * 0.06f;

    juce::Path shell;
    shell.addRoundedRectangle (area, radius);
    drawShadow (g, shell, juce::jmin (w, h) * 0.05f, juce::jmin (w, h) * 0.03f, 0.65f);
    drawShell (g, area, radius, covering, stableSeed (spec), spec.get ("covering"));
    if (spec.get ("corners") == "yes")
        drawCorners (g, area, radius);

    // Piping.
    auto front = area.reduced (juce::jmin (w, h) * 0.06f);
    g.setColour (optionColour (spec, palette::silver, "piping").withAlpha (spec.has ("piping") ? 0.95f : 0.55f));
    g.drawRoundedRectangle (front.expanded (juce::jmin (w, h) * 0.015f), radius * 0.6f,
                            juce::jmax (0.8f, h * (spec.has ("piping") ? 0.02f : 0.01f)));

    auto grille = spec.get ("controls") == "top" ? front.removeFromBottom (front.getHeight() * 0.56f)
                                                 : front.removeFromTop (front.getHeight() * 0.56f);
    drawCloth (g, grille, cloth, stableSeed (spec) + 1, spec.get ("weave"), optionColour (spec, {}, "thread"));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawRect (grille, 1.0f);

    // Logo plate on the cloth.
    auto logo = grille.withSizeKeepingCentre (grille.getWidth() * 0.56f, grille.getHeight() * logoShare);
    if (spec.caption.isEmpty())
        logo = logo.withSizeKeepingCentre (juce::jmin (logo.getWidth(), logo.getHeight() * 3.2f), logo.getHeight());
    if (spec.caption.isEmpty() && spec.has ("badge"))
        drawBadge (g, grille, logo, accent, spec.get ("badge"));
    else
        drawNamePlate (job, logo, accent);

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
    const auto knobCap = optionColour (spec, palette::ink, "knobcap");
    const auto pointer = optionColour (spec, palette::light, "pointer");
    const auto knobLook = spec.get ("knobstyle", "round");
    for (int i = 0; i < knobs; ++i)
        drawKnobShape (g, R (size, size).withCentre ({ row.getX() + cell * ((float) i + 0.5f), row.getCentreY() }),
                       -2.0f + random.nextFloat() * 4.0f, knobCap, pointer, knobLook);
    drawLed (g, jewel, optionColour (spec, palette::errorRed, "jewel"), on || ! job.spec.stateGiven);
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

/** Speaker rectangles of a grille: a grid of cols x rows evenly spread, each speaker filling
    the share fill of its cell, or, with a miked speaker, that speaker in the bottom-left cell
    and the others mirrored and stacked from it. */
std::vector<R> speakerPlaces (const ArtSpec& spec, R grille, int speakers, float fill = 0.86f);

/** row=yes: four speakers side by side across the cabinet (a bass cabinet of 10-inch ones). */
bool inRow (const ArtSpec& spec, int speakers)
{
    return speakers == 4 && spec.get ("row") == "yes";
}

/** Top of the highest speaker a miked picture draws (picture pixels). */
float speakersTop (const ArtSpec& spec, int speakers)
{
    float top = (float) spec.height;
    for (const auto& place : speakerPlaces (spec, {}, speakers))
        top = juce::jmin (top, place.getY());
    return top;
}

std::vector<R> speakerPlaces (const ArtSpec& spec, R grille, int speakers, float fill)
{
    int cols = speakers >= 2 ? 2 : 1;
    // Four speakers in a low, wide grille (a bass combo) stand in a row, larger than in two.
    const auto rowSize = juce::jmin (grille.getWidth() / 4.0f, grille.getHeight());
    if (speakers == 4 && ! mikedSpeaker (spec)
        && (inRow (spec, speakers) || rowSize > juce::jmin (grille.getWidth(), grille.getHeight()) / 2.0f))
        cols = 4;
    const int rows = juce::jmax (1, speakers / cols);
    std::vector<R> places;
    if (const auto miked = mikedSpeaker (spec))
    {
        const auto [centre, radius] = *miked;
        const auto size = radius * 2.0f;
        const auto gap = size * 0.06f;
        // A cabinet's rows stand close, as its baffle holds them, which leaves the band above
        // them room for a name that reads at half size.
        const auto rowGap = spec.style == "cab" ? size * 0.02f : gap;
        // The other column mirrors the miked one about the picture's centre, kept clear of it.
        const auto otherX = juce::jmax ((float) spec.width - centre.x, centre.x + size + gap);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                places.push_back (
                    R (size, size).withCentre ({ c == 0 ? centre.x : otherX, centre.y - (float) r * (size + rowGap) }));
        return places;
    }
    const auto cw = grille.getWidth() / (float) cols, ch = grille.getHeight() / (float) rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            const auto size = juce::jmin (cw, ch) * fill;
            places.push_back (
                R (size, size)
                    .withCentre ({ grille.getX() + cw * ((float) c + 0.5f), grille.getY() + ch * ((float) r + 0.5f) }));
        }
    return places;
}

/** A blank metal plate the editor writes a name on: a mid grey, so that both its white name
    and the black text of an edit read on it, screwed on at both ends. */
void drawLabelPlate (juce::Graphics& g, R plate)
{
    const auto corner = plate.getHeight() * 0.18f;
    juce::Path outline;
    outline.addRoundedRectangle (plate, corner);
    drawShadow (g, outline, plate.getHeight() * 0.1f, plate.getHeight() * 0.05f, 0.55f);
    fillGradientRounded (g, plate, corner, juce::Colour (0xff80868d), juce::Colour (0xff5b6066));
    {
        // Brushed grain along the plate.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (outline);
        for (auto y = plate.getY() + 1.0f; y < plate.getBottom(); y += 2.0f)
        {
            g.setColour (juce::Colours::white.withAlpha (((int) y % 6) == 1 ? 0.06f : 0.03f));
            g.drawHorizontalLine ((int) y, plate.getX(), plate.getRight());
        }
    }
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawLine (plate.getX() + corner, plate.getY() + 1.0f, plate.getRight() - corner, plate.getY() + 1.0f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (plate.reduced (0.5f), corner, 1.0f);
    for (const auto x : { plate.getX() + plate.getHeight() * 0.22f, plate.getRight() - plate.getHeight() * 0.22f })
        screw (g, { x, plate.getCentreY() }, plate.getHeight() * 0.1f);
}

/** Where the ink of a line of text lies, its baseline at 0. */
R capitalsBounds (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path ink;
    glyphs.createPath (ink);
    return ink.getBounds();
}

/** A line of capitals whose ink is centred on the point. */
void drawCapitals (juce::Graphics& g, const juce::Font& font, const juce::String& text, Pt centre, juce::Colour colour)
{
    const auto ink = capitalsBounds (font, text);
    g.setColour (colour);
    g.setFont (font);
    g.drawSingleLineText (text, juce::roundToInt (centre.x - ink.getCentreX()), juce::roundToInt (centre.y - ink.getCentreY()));
}

/** The height (picture pixels) below which a cabinet's name would not read at half size. */
constexpr float minimumCapitals = 25.0f;

/** The caption in capitals of the given height and the plate that hugs them, centred on centre,
    at least minWidth wide; narrowed (down to 80 %) to fit room less the plate's margins. */
struct HuggedName
{
    juce::Font font;
    R plate;
    bool fits;
};

HuggedName hugName (Job& job, float fontHeight, float capitalsHeight, float room, Pt centre, float minWidth)
{
    const auto text = checkedCaption (job);
    auto font = job.ctx.fonts.forText (text, fontHeight, true);
    font.setHeight (font.getHeight() * capitalsHeight / juce::jmax (1.0f, capitalsBounds (font, text).getHeight()));
    const auto letters = capitalsBounds (font, text);
    const auto margin = letters.getHeight() * 0.2f;
    const auto widest = room - margin * 2.0f;
    if (letters.getWidth() > widest)
        font.setHorizontalScale (juce::jmax (0.8f, widest / letters.getWidth()));
    const auto plate = R (juce::jmax (minWidth, capitalsBounds (font, text).getWidth() + margin * 4.0f),
                          letters.getHeight() + margin * 2.0f)
                           .withCentre (centre);
    return { font, plate, capitalsBounds (font, text).getWidth() <= widest };
}

void drawCabinet (Job& job, R area, int speakers, bool withLogo)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto covering = optionColour (spec, juce::Colour (0xff1d1d1d), "shell");
    const auto cloth = optionColour (spec, juce::Colour (0xff3b3631), "cloth");
    const auto radius = juce::jmin (w, h) * 0.05f;

    juce::Path shell;
    shell.addRoundedRectangle (area, radius);
    drawShadow (g, shell, juce::jmin (w, h) * 0.05f, juce::jmin (w, h) * 0.03f, 0.65f);
    drawShell (g, area, radius, covering, stableSeed (spec), spec.get ("covering"));
    auto grille = area.reduced (juce::jmin (w, h) * 0.07f);
    if (mikedSpeaker (spec))
    {
        // Large speakers a microphone stands before: the cloth reaches round them all.
        R around;
        for (const auto& place : speakerPlaces (spec, grille, speakers))
        {
            around = around.isEmpty() ? place : around.getUnion (place);
            // A speaker beyond the picture would be drawn cut or not at all.
            if (! area.contains (place))
                job.warning = juce::String (speakers) + " speakers as large as radius= asks do not fit in the picture: one lies at "
                              + place.toString();
        }
        grille = grille.getUnion (around.expanded (juce::jmin (w, h) * 0.02f))
                     .getIntersection (area.reduced (juce::jmin (w, h) * 0.025f));
    }

    const bool named = withLogo && job.spec.caption.isNotEmpty();
    auto logo = grille.withSizeKeepingCentre (grille.getWidth() * 0.5f, juce::jmin (grille.getHeight() * 0.12f, grille.getWidth() * 0.12f))
                    .withY (grille.getY() + grille.getHeight() * 0.04f);
    // nameplate=x,y,w,h: where the editor writes a name over the cabinet; a blank plate reaches
    // round it, with room for its screws.
    const auto field = withLogo ? rectsOption (job, "nameplate") : std::vector<R> {};
    if (! field.empty())
        logo = field.front().expanded (field.front().getHeight() * 0.4f, field.front().getHeight() * 0.1f);
    const bool plate = named || ! field.empty();

    // The plate covers no speaker: it keeps a band of the cloth to itself and the speakers stand
    // close in the rest, or, where the microphone fixes the speakers, it takes the band between
    // the cloth's top and the highest of them.
    auto speakerArea = grille;
    auto fill = 0.86f;
    juce::Optional<juce::Font> capitals; // set when the name's capitals fill a plate made to fit them
    const auto clearance = juce::jmin (w, h) * 0.02f;
    // A plate whose name would read smaller than minimumCapitals hugs capitals of that height,
    // from the same top.
    const auto readableName = [&]
    {
        if (! named || capitals)
            return;
        // The caption as drawn on the plate: 70 % of its height.
        const auto text = checkedCaption (job);
        if (capitalsBounds (job.ctx.fonts.forText (text, logo.getHeight() * 0.7f, true), text).getHeight() >= minimumCapitals)
            return;
        const auto name = hugName (job, logo.getHeight(), minimumCapitals, grille.getWidth() - clearance * 2.0f, logo.getCentre(),
                                   logo.getWidth());
        capitals = name.font;
        logo = name.plate.withY (logo.getY());
        if (! name.fits)
            job.warning = "no room for the name in capitals of " + juce::String (minimumCapitals) + " pixels";
    };
    if (plate && ! mikedSpeaker (spec))
    {
        readableName();
        speakerArea = grille.withTop (logo.getBottom() + logo.getHeight() * 0.15f);
        // Speakers in a row reach across the whole cloth, a little apart; in a grid they keep
        // off its sides and stand close.
        fill = inRow (spec, speakers) ? 0.92f : 0.96f;
        if (! inRow (spec, speakers))
            speakerArea = speakerArea.reduced (grille.getWidth() * 0.08f, 0.0f);
    }
    else if (plate)
    {
        const auto places = speakerPlaces (spec, grille, speakers);
        const auto covers = [&] (R r)
        {
            return std::any_of (places.begin(), places.end(), [&] (R s)
            {
                const auto c = s.getCentre();
                const auto nearest = Pt (juce::jlimit (r.getX(), r.getRight(), c.x), juce::jlimit (r.getY(), r.getBottom(), c.y));
                return nearest.getDistanceFrom (c) < s.getWidth() * 0.5f + clearance;
            });
        };
        if (covers (logo))
        {
            const auto top = speakersTop (spec, speakers);
            grille = grille.withTop (area.reduced (juce::jmin (w, h) * 0.025f).getY());
            const auto band = grille.withBottom (top - clearance);
            const auto fullHeight = logo.getHeight();
            logo = logo.withSizeKeepingCentre (logo.getWidth(), juce::jmin (fullHeight, band.getHeight() * 0.62f))
                       .withCentre ({ logo.getCentreX(), band.getCentreY() });
            if (named && logo.getHeight() < fullHeight)
            {
                // A band too low for the plate as drawn elsewhere: the plate hugs the name, whose
                // capitals are half as high as a full plate, so the name reads at half size.
                const auto name = hugName (job, fullHeight, fullHeight * 0.5f, grille.getWidth() - clearance * 2.0f,
                                           band.getCentre(), logo.getWidth());
                logo = name.plate;
                capitals = name.font;
                if (! name.fits || band.getHeight() - logo.getHeight() < clearance * 1.2f)
                    job.warning = "no room for the name of " + juce::String (fullHeight * 0.5f)
                                  + " pixels above the speakers the microphone stands before: the band is "
                                  + juce::String (band.getHeight()) + " pixels high";
            }
            if (covers (logo) || logo.getHeight() < juce::jmin (w, h) * 0.05f)
                job.warning = "no room for the name plate above the speakers the microphone stands before: the band is "
                              + juce::String (band.getHeight()) + " pixels high";
        }
        readableName();
        if (covers (logo))
            job.warning = "the name plate in capitals of " + juce::String (minimumCapitals) + " pixels covers a speaker";
    }

    drawCloth (g, grille, cloth, stableSeed (spec) + 3, spec.get ("weave"), optionColour (spec, {}, "thread"));
    if (spec.has ("piping"))
    {
        g.setColour (optionColour (spec, palette::silver, "piping"));
        g.drawRect (grille.expanded (juce::jmax (1.0f, juce::jmin (w, h) * 0.008f)), juce::jmax (1.5f, juce::jmin (w, h) * 0.012f));
    }

    // Speaker shadows through the cloth: two columns from two speakers on (8 x 10 is 2 x 4).
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (grille.toNearestInt());
        for (const auto& place : speakerPlaces (spec, speakerArea, speakers, fill))
            drawSpeaker (g, place);
    }

    if (spec.get ("corners") == "yes")
        drawCorners (g, area, radius);

    if (named)
    {
        g.setColour (palette::ink.withAlpha (0.85f));
        g.fillRoundedRectangle (logo, logo.getHeight() * 0.25f);
        if (capitals)
            drawCapitals (g, *capitals, checkedCaption (job), logo.getCentre(), optionColour (spec, palette::amber));
        else
            caption (job, logo.reduced (logo.getHeight() * 0.15f), logo.getHeight() * 0.7f, optionColour (spec, palette::amber), true);
    }
    else if (plate)
        drawLabelPlate (g, logo);
}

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
// of the body's length from the centre line, y down the body. Shapes: a large body with square
// shoulders, the same with round shoulders, a smaller body with a narrow waist, and a
// mid-sized body with a cutaway on the treble side.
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

/** One speaker a microphone stands before: the box is only as wide as that speaker asks, so no
    bare cloth lies beside it. */
R aroundOneSpeaker (R area, const std::pair<Pt, float>& miked)
{
    const auto half = miked.second * 1.45f;
    return area.withLeft (juce::jmax (area.getX(), miked.first.x - half))
        .withRight (juce::jmin (area.getRight(), miked.first.x + half));
}
} // namespace

void styleAmp (Job& job)
{
    const auto look = job.spec.get ("look", "head").toLowerCase();
    // top=: the rows above stay empty (picture pixels): an amplifier drawn where it stands
    // beside a cabinet, in a picture the editor places at the cabinet's corner.
    if (job.spec.has ("top"))
        job.bounds = job.bounds.withTop (job.bounds.getY() + job.spec.getFloat ("top", 0.0f));
    auto area = job.bounds.reduced (job.minSide() * 0.04f);
    const bool on = job.spec.isActive();

    if (look == "combo")
    {
        const int speakers = juce::jlimit (1, 4, job.spec.getInt ("speakers", 1));
        // A miked combo keeps its control strip above its speakers, with room for the cloth's
        // border over the highest ones.
        auto strip = area.getHeight() * 0.42f;
        if (const auto miked = mikedSpeaker (job.spec))
        {
            const auto top = speakersTop (job.spec, speakers);
            const auto border = 0.025f * juce::jmin (area.getWidth(), area.getBottom() - top);
            const auto fits = (top - border - 0.02f * area.getBottom()) / 0.98f;
            strip = juce::jlimit (area.getHeight() * 0.1f, area.getHeight() * 0.42f,
                juce::jmin (top - miked->second * 0.12f, fits) - area.getY());
            if (speakers == 1)
                area = aroundOneSpeaker (area, *miked);
        }
        auto head = area.removeFromTop (strip);
        // The low strip over large speakers carries a larger name plate, so the name reads.
        drawAmpHead (job, head, on, mikedSpeaker (job.spec) ? 0.7f : 0.42f);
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
        // window=x,y,w,h: a dark window the editor writes a name into in white (picture pixels).
        for (const auto& window : rectsOption (job, "window"))
        {
            g.setColour (juce::Colours::white.withAlpha (0.35f));
            g.fillRoundedRectangle (window.translated (0.0f, 1.5f), window.getHeight() * 0.2f);
            fillGradientRounded (g, window, window.getHeight() * 0.2f, palette::ink, palette::deep);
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
    if (const auto miked = mikedSpeaker (job.spec); miked && speakers == 1)
        area = aroundOneSpeaker (area, *miked);
    drawCabinet (job, area, speakers, true);
}

/** A boom stand holding a microphone that lies level: clip="x,y" the point on the
    microphone's axis the clip holds (picture pixels), floor= the row its feet stand on. The
    boom reaches from a tripod on the left, so the stand keeps to the left of its clip. Chrome
    with a dark outline, so that it reads on dark and light grille cloth alike. */
void drawMicStand (Job& job)
{
    auto& g = job.g;
    const auto xy = juce::StringArray::fromTokens (job.spec.get ("clip"), ",", "");
    if (xy.size() != 2 || ! job.spec.has ("floor"))
    {
        job.warning = "a stand wants clip=x,y and floor=y";
        return;
    }
    const Pt clip { xy[0].getFloatValue(), xy[1].getFloatValue() };
    const auto floor = job.spec.getFloat ("floor", 0.0f);
    const auto u = (floor - clip.y) / 16.0f; // the pole's thickness
    const Pt knuckle { clip.x, clip.y + u * 2.6f };
    const Pt clutch { clip.x - u * 7.0f, clip.y + u * 5.5f };
    const auto boomDir = (clutch - knuckle) / clutch.getDistanceFrom (knuckle);
    const auto weight = clutch + boomDir * u * 3.0f;
    const Pt hub { clutch.x, floor - u * 3.2f };
    const Pt feet[] = { { hub.x - u * 5.2f, floor - u * 0.3f }, { hub.x + u * 4.2f, floor - u * 0.1f },
                        { hub.x - u * 0.6f, floor + u * 0.6f } };
    if (! job.bounds.reduced (1.0f).contains (R (feet[0], feet[1]).expanded (u * 0.6f)) || ! job.bounds.contains (clip))
        job.warning = "the stand leaves its picture";

    const auto outline = juce::Colour (0xff101214);
    const auto chrome = [&] (Pt from, Pt to, float width)
    {
        juce::Path rod;
        rod.startNewSubPath (from);
        rod.lineTo (to);
        g.setColour (outline);
        g.strokePath (rod, juce::PathStrokeType (width + u * 0.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        // Lit from the upper left: a bright side and a darker one.
        const auto across = Pt (to.y - from.y, from.x - to.x) / juce::jmax (1.0f, from.getDistanceFrom (to));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff4f6f8), from + across * width * 0.5f,
                                                 juce::Colour (0xff7c838b), from - across * width * 0.5f, false));
        g.strokePath (rod, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // Clamps and joints: dark metal with a lit rim, rounded off.
    const auto fitting = [&] (R r)
    {
        const auto corner = juce::jmin (r.getWidth(), r.getHeight()) * 0.45f;
        g.setColour (outline);
        g.fillRoundedRectangle (r.expanded (u * 0.22f), corner + u * 0.22f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5d646c), r.getX(), r.getY(), juce::Colour (0xff23272b),
                                                 r.getRight(), r.getBottom(), false));
        g.fillRoundedRectangle (r, corner);
        g.setColour (juce::Colour (0xffc9ced4));
        g.drawRoundedRectangle (r.reduced (u * 0.12f), corner - u * 0.12f, juce::jmax (1.0f, u * 0.16f));
    };

    // A soft shadow on the floor under the tripod.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (R (u * 11.0f, u * 1.4f).withCentre ({ hub.x - u * 0.4f, floor + u * 0.2f }));

    // Tripod, pole, boom (its counterweight behind the pole), the swivel and the clip.
    for (const auto& foot : feet)
        chrome (hub, foot, u * 0.7f);
    for (const auto& foot : feet)
        fitting (R (u * 1.3f, u * 0.7f).withCentre (foot));
    chrome (hub, clutch, u);
    chrome (weight, knuckle, u * 0.75f);
    fitting (R (u * 1.8f, u * 1.8f).withCentre (weight));
    fitting (R (u * 1.7f, u * 1.3f).withCentre (hub));
    fitting (R (u * 1.9f, u * 1.6f).withCentre (clutch));
    chrome (knuckle, clip, u * 0.7f);
    fitting (R (u * 1.4f, u * 1.4f).withCentre (knuckle));
    fitting (R (u * 1.7f, u * 4.0f).withCentre (clip));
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

    if (look == "stand")
    {
        drawMicStand (job);
        return;
    }

    // aim="x,y": the capsule's centre (picture pixels), where the editor puts the speaker's
    // centre or edge. The microphone lies level, its body running from the capsule to the far
    // side of the picture; the editor's stand picture holds it.
    const auto aim = juce::StringArray::fromTokens (spec.get ("aim"), ",", "");
    if (aim.size() == 2)
    {
        const Pt capsule { aim[0].getFloatValue(), aim[1].getFloatValue() };
        const bool facesLeft = capsule.x < job.bounds.getCentreX();
        const auto end = facesLeft ? r.getRight() : r.getX();
        const auto thick = juce::jmin (capsule.y - job.bounds.getY(), job.bounds.getHeight() * 0.17f) * 0.95f;
        const auto shape = micShape (look);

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
} // namespace artgen::stylekit
