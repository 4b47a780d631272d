#include "StyleKit.h"

#include <utility>
#include <vector>

// Effect pedals, wah and volume rockers, the floor units and the accessories plugged into them.

namespace artgen::stylekit
{
namespace
{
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

/** A place-bound pseudo-random number in [0, 1): the same for a cell of a pattern whichever
    picture of the pedal draws it. */
float cellNoise (int column, int row, int salt)
{
    auto h = (juce::uint32) (column * 73856093) ^ (juce::uint32) (row * 19349663) ^ (juce::uint32) (salt * 83492791);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (float) (h & 0xffffu) / 65536.0f;
}

/** Hammertone over the area: rows of dimples, each shaded on its upper side and lit on its lower
    one, on a grid fixed to the area (step apart, every other row shifted by half a step, each
    dimple nudged by its place alone), so the parts of one pedal drawn in separate pictures meet
    without a seam. The caller clips to the shape. */
void drawDimples (juce::Graphics& g, R area, float step)
{
    const auto dimple = step * 0.62f;
    for (int row = 0; (float) row * step < area.getHeight() + step; ++row)
        for (int col = 0; (float) col * step < area.getWidth() + step; ++col)
        {
            const auto nudge = (cellNoise (col, row, 6) - 0.5f) * 0.24f;
            const Pt c { area.getX() + step * ((float) col + (row % 2 == 0 ? 0.25f : 0.75f) + nudge),
                         area.getY() + step * ((float) row + 0.5f - nudge) };
            const auto d = R (dimple, dimple).withCentre (c);
            g.setColour (juce::Colours::black.withAlpha (0.16f));
            g.fillEllipse (d.translated (0.0f, -dimple * 0.12f));
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.fillEllipse (d.reduced (dimple * 0.2f).translated (0.0f, dimple * 0.16f));
        }
}

/** The enamel's finish over the shape: its pattern lies on a grid fixed to the pedal (area, u the
    pedal's width per hundred), so the background and the switch body drawn in separate pictures
    at their own scales meet without a seam. */
void drawFinish (juce::Graphics& g, const juce::String& finish, R area, const juce::Path& shape)
{
    const auto u = area.getWidth() * 0.01f;
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (shape);
    if (finish == "sparkle")
    {
        // Metal flake: small glints and a few dark grains.
        const auto step = 1.2f * u;
        for (int row = 0; (float) row * step < area.getHeight(); ++row)
            for (int col = 0; (float) col * step < area.getWidth(); ++col)
            {
                const auto n = cellNoise (col, row, 1);
                if (n > 0.42f)
                    continue;
                const Pt c { area.getX() + step * ((float) col + cellNoise (col, row, 2)),
                             area.getY() + step * ((float) row + cellNoise (col, row, 3)) };
                const auto size = u * (0.35f + 0.45f * cellNoise (col, row, 4));
                g.setColour (n < 0.3f ? juce::Colours::white.withAlpha (0.14f + 0.3f * cellNoise (col, row, 5))
                                      : juce::Colours::black.withAlpha (0.16f));
                g.fillEllipse (R (size, size).withCentre (c));
            }
    }
    else if (finish == "hammer")
    {
        drawDimples (g, area, 5.5f * u);
    }
    else if (finish == "brushed")
    {
        // Fine streaks across, each of its own strength and length.
        const auto step = 0.55f * u;
        for (int row = 0; (float) row * step < area.getHeight(); ++row)
        {
            const auto y = area.getY() + step * ((float) row + 0.5f);
            const auto n = cellNoise (0, row, 7);
            const auto from = area.getX() + area.getWidth() * 0.4f * cellNoise (1, row, 8);
            const auto to = area.getRight() - area.getWidth() * 0.4f * cellNoise (2, row, 9);
            g.setColour (n < 0.5f ? juce::Colours::white.withAlpha (0.04f + 0.1f * n)
                                  : juce::Colours::black.withAlpha (0.03f + 0.08f * (n - 0.5f)));
            g.drawLine (from, y, to, y, juce::jmax (0.5f, step * 0.6f));
        }
    }
}

/** The name plate on the face's lower part, in one of its shapes: lines (a rule above and below
    the name, in the enamel's ink), box or oval (filled in that ink, the name in the enamel's own
    lightness) or tag (a metal plate with cut corners). ground is the enamel under it. */
void drawNamePlate (Job& job, R plate, const juce::String& shape, juce::Colour ground, float line)
{
    auto& g = job.g;
    const auto ink = textOn (ground);
    if (shape == "lines")
    {
        g.setColour (ink.withAlpha (0.85f));
        g.fillRect (plate.withHeight (line));
        g.fillRect (plate.withY (plate.getBottom() - line).withHeight (line));
        caption (job, plate.reduced (0.0f, plate.getHeight() * 0.1f), plate.getHeight() * 0.62f, ink, true);
        return;
    }
    // A filled plate is a little smaller than the ruled one, so that the enamel shows round it.
    plate = plate.reduced (plate.getWidth() * 0.03f, plate.getHeight() * 0.1f);
    juce::Path outline;
    auto text = plate.reduced (plate.getWidth() * 0.05f, plate.getHeight() * 0.16f);
    auto fill = ink == palette::ink ? juce::Colour (0xff1f1f1f) : juce::Colour (0xfff1ede2);
    if (shape == "oval")
    {
        outline.addEllipse (plate);
        text = plate.reduced (plate.getWidth() * 0.14f, plate.getHeight() * 0.2f);
    }
    else if (shape == "tag")
    {
        const auto cut = plate.getHeight() * 0.28f;
        outline.startNewSubPath (plate.getX() + cut, plate.getY());
        outline.lineTo (plate.getRight() - cut, plate.getY());
        outline.lineTo (plate.getRight(), plate.getY() + cut);
        outline.lineTo (plate.getRight(), plate.getBottom() - cut);
        outline.lineTo (plate.getRight() - cut, plate.getBottom());
        outline.lineTo (plate.getX() + cut, plate.getBottom());
        outline.lineTo (plate.getX(), plate.getBottom() - cut);
        outline.lineTo (plate.getX(), plate.getY() + cut);
        outline.closeSubPath();
        fill = palette::silver;
    }
    else
        outline.addRoundedRectangle (plate, plate.getHeight() * 0.1f);
    if (shape == "tag")
        g.setGradientFill (juce::ColourGradient (palette::white, plate.getX(), plate.getY(), palette::grey,
                                                 plate.getX(), plate.getBottom(), false));
    else
        g.setGradientFill (juce::ColourGradient (fill.brighter (0.1f), plate.getX(), plate.getY(), fill.darker (0.1f),
                                                 plate.getX(), plate.getBottom(), false));
    g.fillPath (outline);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (outline, juce::PathStrokeType (line));
    caption (job, text, plate.getHeight() * 0.58f, textOn (fill), true);
}

/** A dark glass window on the face's lower part: wide (a bezelled pane) or round (a porthole),
    a warm glow behind the glass and a light streak across it. */
void drawWindow (juce::Graphics& g, R pane, bool round, float line)
{
    juce::Path glass;
    if (round)
        glass.addEllipse (pane);
    else
        glass.addRoundedRectangle (pane, pane.getHeight() * 0.2f);
    g.setColour (palette::silver.darker (0.2f));
    g.strokePath (glass, juce::PathStrokeType (line * 3.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff101418), pane.getCentreX(), pane.getY(),
                                             juce::Colour (0xff2a3038), pane.getCentreX(), pane.getBottom(), false));
    g.fillPath (glass);
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (glass);
    const auto glow = pane.reduced (pane.getWidth() * 0.28f, pane.getHeight() * 0.25f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xb0e08a2a), glow.getCentreX(), glow.getCentreY(),
                                             juce::Colour (0x00e08a2a), glow.getRight(), glow.getCentreY(), true));
    g.fillEllipse (glow.expanded (glow.getWidth() * 0.3f, glow.getHeight() * 0.3f));
    juce::Path streak;
    streak.addQuadrilateral (pane.getX() + pane.getWidth() * 0.55f, pane.getY(), pane.getX() + pane.getWidth() * 0.75f,
                             pane.getY(), pane.getX() + pane.getWidth() * 0.45f, pane.getBottom(),
                             pane.getX() + pane.getWidth() * 0.25f, pane.getBottom());
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.fillPath (streak);
}

/** An effect editor's stompbox (face="x,y,w,h,radius" in picture pixels: the flat enamel the
    editor's knobs and printed names stand on), drawn in the whole pedal's area when the
    picture shows a part of it: the rim round the face, the jacks on the sides above the
    switch, the name plate and the footswitch below. The look (colour=, finish=, rim=, lower=,
    stripe=, window=, plate=) is the same in the background and the switch body, so the two
    read as one pedal; whatever tells one pedal from another lies below the knobs, which stand
    on one flat enamel. Returns that enamel, the ground the names are printed on. */
juce::Colour drawEditorPedal (Job& job, R frame, R area, bool pressed)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto f = juce::StringArray::fromTokens (spec.get ("face"), ",", "");
    const R face (f[0].getFloatValue(), f[1].getFloatValue(), f[2].getFloatValue(), f[3].getFloatValue());
    const auto faceRadius = f[4].getFloatValue();
    if (f.size() != 5 || face.isEmpty() || ! area.contains (face))
    {
        job.warning = "face= wants x,y,w,h,radius inside the pedal";
        return {};
    }
    const auto body = optionColour (spec, familyColour (spec.fileName));
    const auto finish = spec.get ("finish", "gloss").toLowerCase();
    const auto rim = spec.get ("rim", "enamel").toLowerCase();
    const auto plateShape = spec.get ("plate", "lines").toLowerCase();
    const auto window = spec.get ("window", "none").toLowerCase();
    if (! juce::StringArray { "gloss", "sparkle", "hammer", "brushed", "satin" }.contains (finish)
        || ! juce::StringArray { "enamel", "chrome" }.contains (rim))
        job.warning = "finish= is gloss, sparkle, hammer, brushed or satin, rim= enamel or chrome";
    if (! juce::StringArray { "lines", "box", "oval", "tag" }.contains (plateShape)
        || ! juce::StringArray { "none", "wide", "round" }.contains (window))
        job.warning = "plate= is lines, box, oval or tag, window= wide or round";
    // Two-tone: a second enamel from just below the knobs down.
    const auto lower = optionColour (spec, body, "lower");
    const auto w = area.getWidth(), h = area.getHeight();
    const auto fw = face.getWidth(), fh = face.getHeight();
    const auto radius = faceRadius + (face.getX() - area.getX());
    const auto split = face.getY() + fh * 0.32f;
    const auto belowSplit = [&] (R r) { return r.withTop (juce::jmax (r.getY(), split)); };

    juce::Path shell;
    shell.addRoundedRectangle (area, radius);
    drawShadow (g, shell, juce::jmin (w, h) * 0.05f, juce::jmin (w, h) * 0.025f, 0.65f);
    const auto fillShell = [&] (juce::Colour enamel)
    {
        g.setGradientFill (juce::ColourGradient (enamel.brighter (0.35f), area.getX(), area.getY(),
                                                 enamel.darker (0.45f), area.getRight(), area.getBottom(), false));
        g.fillPath (shell);
    };
    if (rim == "chrome")
    {
        juce::ColourGradient chrome (palette::white, area.getX(), area.getY(), palette::grey.darker (0.5f),
                                     area.getRight(), area.getBottom(), false);
        chrome.addColour (0.35, palette::silver);
        chrome.addColour (0.6, palette::white.darker (0.08f));
        g.setGradientFill (chrome);
        g.fillPath (shell);
    }
    else
    {
        fillShell (body);
        if (lower != body)
        {
            juce::Graphics::ScopedSaveState lowerPart (g);
            g.reduceClipRegion (belowSplit (area).toNearestInt());
            fillShell (lower);
        }
        drawFinish (g, finish, area, shell);
    }

    juce::Path faceShape;
    faceShape.addRoundedRectangle (face, faceRadius);
    const bool satin = finish == "satin";
    const auto fillFace = [&] (juce::Colour enamel)
    {
        g.setGradientFill (juce::ColourGradient (enamel.brighter (satin ? 0.05f : 0.12f), face.getX(), face.getY(),
                                                 enamel.darker (satin ? 0.08f : 0.18f), face.getX(), face.getBottom(),
                                                 false));
        g.fillPath (faceShape);
    };
    fillFace (body);
    const auto line = juce::jmax (1.0f, fh * 0.006f);
    if (lower != body)
    {
        juce::Graphics::ScopedSaveState lowerPart (g);
        g.reduceClipRegion (belowSplit (area).toNearestInt());
        fillFace (lower);
    }
    // A band of a third colour across the face between the name plate and the footswitch.
    if (spec.has ("stripe"))
    {
        const auto band = R (face.getX(), face.getY() + fh * 0.61f, fw, fh * 0.07f);
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (faceShape);
        g.setColour (optionColour (spec, body, "stripe"));
        g.fillRect (band);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRect (band.withHeight (line));
        g.fillRect (band.withY (band.getBottom() - line).withHeight (line));
    }
    drawFinish (g, finish, area, faceShape);
    // The face's edge: lit on gloss, a fine dark seam on satin.
    const auto edge = juce::jmax (0.8f, w * 0.006f);
    g.setColour (satin ? juce::Colours::black.withAlpha (0.25f) : juce::Colours::white.withAlpha (0.18f));
    g.strokePath (faceShape, juce::PathStrokeType (satin ? edge * 0.6f : edge));
    if (lower != body)
    {
        // The join of the two enamels: a fine dark line with a lit one under it.
        const auto across = rim == "chrome" ? face : area;
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillRect (R (across.getX(), split - line, across.getWidth(), line));
        g.setColour (juce::Colours::white.withAlpha (0.2f));
        g.fillRect (R (across.getX(), split, across.getWidth(), line));
    }
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (shell, juce::PathStrokeType (1.0f));

    // The jacks: metal nuts on both sides, beside the knobs, standing out of the rim into the margin.
    const auto jh = h * 0.05f;
    const auto into = (face.getX() - area.getX()) * 0.8f, out = (area.getX() - frame.getX()) * 0.9f;
    const auto jw = into + out;
    for (const bool left : { true, false })
    {
        const auto jack = R (left ? area.getX() - out : area.getRight() - into, area.getY() + h * 0.16f, jw, jh);
        g.setGradientFill (juce::ColourGradient (palette::white, jack.getX(), jack.getY(), palette::grey.darker (0.5f),
                                                 jack.getX(), jack.getBottom(), false));
        g.fillRoundedRectangle (jack, jw * 0.25f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawRoundedRectangle (jack, jw * 0.25f, juce::jmax (0.6f, w * 0.002f));
    }

    // The name plate, a window and the footswitch on the face's lower part.
    const auto plate = face.withTrimmedTop (fh * 0.34f).withHeight (fh * 0.22f).reduced (fw * 0.08f, 0.0f);
    drawNamePlate (job, plate, plateShape, lower, line);
    if (window != "none")
    {
        const auto centre = Pt (face.getCentreX(), face.getY() + fh * 0.645f);
        const auto pane = window == "round" ? R (fh * 0.13f, fh * 0.13f).withCentre (centre)
                                            : R (fw * 0.62f, fh * 0.11f).withCentre (centre);
        drawWindow (g, pane, window == "round", line);
    }
    const auto lowerFace = face.withTrimmedTop (fh * 0.6f);
    const auto fsSize = juce::jmin (lowerFace.getWidth() * 0.42f, lowerFace.getHeight() * 0.66f);
    drawFootswitch (g, R (fsSize, fsSize).withCentre ({ lowerFace.getCentreX(), lowerFace.getBottom() - fsSize * 0.6f }),
                    pressed);
    return body;
}

/** A treadle's outline in perspective: top and bottom are the insets of its far and near ends. */
juce::Path treadleOutline (R box, float top, float bottom)
{
    juce::Path p;
    p.startNewSubPath (box.getX() + top, box.getY());
    p.lineTo (box.getRight() - top, box.getY());
    p.lineTo (box.getRight() - bottom, box.getBottom());
    p.lineTo (box.getX() + bottom, box.getBottom());
    p.closeSubPath();
    return p.createPathWithRoundedCorners (box.getWidth() * 0.08f);
}

/** How much narrower a treadle rocked to tilt looks at its far and near ends. */
std::pair<float, float> rockedInsets (float tilt, float w)
{
    const auto squeeze = w * 0.07f;
    return { squeeze * (1.0f - tilt), squeeze * tilt };
}

/** Fills a treadle's outline with the light on its raised end. */
void fillTreadle (juce::Graphics& g, const juce::Path& outline, R treadle, juce::Colour lit, juce::Colour shade,
                  float tilt)
{
    g.setGradientFill (juce::ColourGradient (tilt > 0.5f ? shade : lit, treadle.getX(), treadle.getY(),
                                             tilt > 0.5f ? lit : shade, treadle.getX(), treadle.getBottom(), false));
    g.fillPath (outline);
}

// A rocker's treadle in perspective: rocked back (tilt 0) its far (upper) end looks narrower,
// rocked forward (tilt 1) its near end does; the light falls on the raised end. w and h are the
// size of the whole pedal, which the rubber's margins and ridges follow.
void drawTreadle (juce::Graphics& g, R treadle, juce::Colour body, float tilt, float w, float h)
{
    const auto [topInset, bottomInset] = rockedInsets (tilt, w);
    fillTreadle (g, treadleOutline (treadle, topInset, bottomInset), treadle, body.brighter (0.45f), body.darker (0.5f),
                 tilt);
    auto rubber = treadle.reduced (w * 0.08f, h * 0.06f);
    g.setColour (palette::ink);
    g.fillPath (treadleOutline (rubber, topInset * 0.8f, bottomInset * 0.8f));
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

/** Where the cable leaves the tail of a plug drawPlug draws with the same arguments. */
Pt plugTail (Pt tip, Pt axis, float cable, bool inserted)
{
    return tip - axis * (cable * (inserted ? 4.8f : 8.5f));
}

/** A jack plug seen from the side, its tip at tip, pointing along axis (a unit vector): a loose
    one shows its shaft, ring and tip; an inserted one sits on the jack's nut with its shaft hidden
    in the socket. Sizes follow the cable's thickness. */
void drawPlug (juce::Graphics& g, Pt tip, Pt axis, float cable, bool inserted)
{
    const auto c = cable;
    // Local frame: the tip at the origin, the plug along negative x; the lit side of the
    // barrel faces the top left of the picture whichever way the plug points.
    auto frame = juce::AffineTransform::rotation (std::atan2 (axis.y, axis.x));
    const auto litSide = Pt (0.0f, -1.0f).transformedBy (frame);
    if (litSide.x + litSide.y > 0.0f)
        frame = juce::AffineTransform::scale (1.0f, -1.0f).followedBy (frame);
    frame = frame.translated (tip);

    auto metal = [&g, c] (R r, juce::Colour light, juce::Colour dark, float corner)
    {
        g.setGradientFill (juce::ColourGradient (light, 0.0f, r.getY(), dark, 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, corner);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawRoundedRectangle (r, corner, juce::jmax (0.6f, c * 0.12f));
    };
    auto across = [c] (float from, float to, float diameter)
    { return R (from * c, -diameter * c * 0.5f, (to - from) * c, diameter * c); };

    const auto barrelFrom = inserted ? -3.2f : -6.9f, barrelTo = inserted ? 0.0f : -3.7f;
    const auto tail = inserted ? -4.8f : -8.5f;

    juce::Path outline;
    outline.addRoundedRectangle (across (tail, barrelTo, 2.2f), c * 0.4f);
    if (! inserted)
        outline.addRoundedRectangle (across (barrelTo, 0.0f, 1.15f), c * 0.45f);
    outline.applyTransform (frame);
    drawShadow (g, outline, c * 0.6f, c * 0.35f, 0.45f);

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (frame);
    if (inserted)
        metal (across (-0.4f, 0.3f, 3.0f), palette::white, palette::grey.darker (0.6f), c * 0.15f); // the jack's nut
    else
    {
        metal (across (-3.9f, -1.3f, 1.15f), palette::white, palette::grey.darker (0.4f), c * 0.1f); // sleeve
        g.setColour (palette::ink);
        g.fillRect (across (-1.35f, -0.9f, 1.0f)); // insulating ring
        juce::Path point; // the rounded tip
        point.addRoundedRectangle (across (-0.95f, 0.0f, 0.95f), c * 0.45f);
        g.setGradientFill (juce::ColourGradient (palette::white, 0.0f, -c * 0.5f, palette::grey.darker (0.4f), 0.0f,
                                                 c * 0.5f, false));
        g.fillPath (point);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.strokePath (point, juce::PathStrokeType (juce::jmax (0.6f, c * 0.12f)));
    }

    // The grip: a chrome barrel with knurled grooves, then the rubber strain relief.
    const auto barrel = across (barrelFrom, barrelTo, 2.2f);
    metal (barrel, palette::white, palette::grey.darker (0.55f), c * 0.35f);
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    for (int i = 1; i <= 3; ++i)
    {
        const auto x = barrel.getX() + barrel.getWidth() * (float) i / 4.0f;
        g.drawLine (x, barrel.getY() + c * 0.25f, x, barrel.getBottom() - c * 0.25f, juce::jmax (0.6f, c * 0.14f));
    }
    juce::Path relief;
    relief.startNewSubPath (barrelFrom * c, -0.8f * c);
    relief.lineTo (barrelFrom * c, 0.8f * c);
    relief.lineTo (tail * c, 0.52f * c);
    relief.lineTo (tail * c, -0.52f * c);
    relief.closeSubPath();
    g.setGradientFill (juce::ColourGradient (palette::charcoal, 0.0f, -c * 0.8f, palette::ink, 0.0f, c * 0.8f, false));
    g.fillPath (relief.createPathWithRoundedCorners (c * 0.2f));
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    for (int i = 1; i <= 2; ++i)
    {
        const auto x = (barrelFrom + (tail - barrelFrom) * (float) i / 3.0f) * c;
        g.drawLine (x, -0.6f * c, x, 0.6f * c, juce::jmax (0.6f, c * 0.12f));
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

    // letters=: the capitals' height as a share of the picture's, never made smaller to fit;
    // without it the texts fit a height of their own.
    const bool fixedLetters = spec.has ("letters");
    const auto measure = job.bounds.getHeight() * 0.15f; // the jack and the gaps
    const auto fontFor = [&] (const juce::String& text)
    {
        return fixedLetters ? fontWithCapitals (job.ctx.fonts, text, job.bounds.getHeight() * spec.getFloat ("letters", 0.15f))
                            : job.ctx.fonts.forText (text, measure, true);
    };
    const auto textHeight = fontFor ("EXP").getHeight();
    const auto gap = measure * 0.35f;
    const auto textWidth = [&] (const juce::String& text) { return fontFor (text).getStringWidthFloat (text) + 2.0f; };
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
        if (! fixedLetters)
        {
            drawFittedCaption (g, job.ctx.fonts, text, box, textHeight, palette::dark, true, just);
            return;
        }
        g.setColour (palette::dark);
        g.setFont (fontFor (text));
        g.drawText (text, box, just, false);
    };

    for (const auto& c : callouts)
    {
        if (c.part == "top")
        {
            // A jack on the top edge, the line running up from it to the text.
            const Pt jack { area.getX() + area.getWidth() * 0.3f, area.getY() };
            auto socket = R (measure * 0.8f, measure * 0.5f).withCentre (jack);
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
// The wah types a page lists side by side differ at a glance: in colour, in outline and in
// what stands on them; the wah editors draw their types in the same looks. w and h are the size
// of the place the pedal was given.

/** The looks other than classic are asked for by name; anything else is drawn as classic. */
void warnUnlessClassic (Job& job, const juce::String& look)
{
    if (look.isNotEmpty() && look != "classic")
        job.warning = "unknown wah look '" + look + "' (classic, chrome, enamel, slab), drawn as classic";
}

/** A base's body: its shadow, then its fill, lit from the top left. Returns its outline. */
juce::Path fillShell (juce::Graphics& g, R base, float corner, juce::Colour lit, juce::Colour shade, float w, float h)
{
    juce::Path shell;
    shell.addRoundedRectangle (base, corner);
    drawShadow (g, shell, w * 0.05f, h * 0.02f, 0.6f);
    g.setGradientFill (juce::ColourGradient (lit, base.getX(), base.getY(), shade, base.getRight(), base.getBottom(), false));
    g.fillPath (shell);
    return shell;
}

/** The classic cast base in bare metal. */
void drawCastShell (juce::Graphics& g, R base, float w, float h)
{
    fillShell (g, base, w * 0.12f, palette::silver.brighter (0.2f), palette::grey.darker (0.7f), w, h);
}

/** A black wrinkle-finish base. */
void drawWrinkleShell (juce::Graphics& g, R base, float w, float h, juce::int64 seed)
{
    const auto shell = fillShell (g, base, w * 0.12f, juce::Colour (0xff4a4a4d), palette::ink, w, h);
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (shell);
        drawGrain (g, base.toNearestInt(), seed, 0.14f, 2);
    }
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (shell, juce::PathStrokeType (1.0f));
}

/** A polished chrome treadle with a rubber pad under the toe and a strip at the heel. */
void drawChromeTreadle (juce::Graphics& g, R treadle, float tilt, float w, float h)
{
    const auto [topInset, bottomInset] = rockedInsets (tilt, w);
    const auto outline = treadleOutline (treadle, topInset, bottomInset);
    juce::ColourGradient chrome (palette::white, treadle.getX(), treadle.getY(), palette::grey.darker (0.3f),
                                 treadle.getX(), treadle.getBottom(), false);
    chrome.addColour (0.3, palette::silver);
    chrome.addColour (0.48, palette::grey.darker (0.45f));
    chrome.addColour (0.62, palette::white.darker (0.05f));
    chrome.addColour (0.8, palette::silver.darker (0.1f));
    g.setGradientFill (chrome);
    g.fillPath (outline);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (outline, juce::PathStrokeType (1.0f));

    // The rubber pad under the toe, with raised chevrons, and a strip at the heel.
    auto pad = treadle.reduced (w * 0.13f, 0.0f).withTrimmedTop (h * 0.07f);
    pad = pad.withHeight (treadle.getHeight() * 0.36f);
    g.setColour (palette::ink);
    g.fillRoundedRectangle (pad, w * 0.05f);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    const auto line = juce::jmax (1.0f, h * 0.008f);
    for (int i = 0; i < 4; ++i)
    {
        const auto y = pad.getY() + pad.getHeight() * (0.22f + 0.19f * (float) i);
        const auto x0 = pad.getX() + pad.getWidth() * 0.16f, x1 = pad.getRight() - pad.getWidth() * 0.16f;
        const auto dip = pad.getHeight() * 0.1f;
        g.drawLine (x0, y, pad.getCentreX(), y + dip, line);
        g.drawLine (pad.getCentreX(), y + dip, x1, y, line);
    }
    const auto heel = treadle.reduced (w * 0.15f, 0.0f).withTrimmedTop (treadle.getHeight() * 0.86f)
                          .withTrimmedBottom (treadle.getHeight() * 0.05f);
    g.setColour (palette::ink);
    g.fillRoundedRectangle (heel, heel.getHeight() * 0.3f);
}

/** Black wrinkle-finish base under a polished chrome treadle. Returns the base. */
R drawChromeWah (juce::Graphics& g, R base, float tilt, float w, float h, juce::int64 seed)
{
    drawWrinkleShell (g, base, w, h, seed);
    drawChromeTreadle (g, base.reduced (w * 0.08f, 0.0f).withTrimmedTop (h * 0.03f).withTrimmedBottom (h * 0.1f),
                       tilt, w, h);
    return base;
}

const juce::Colour enamelRed (0xffb02a2e);

/** A base in red enamel with a lit rim. */
void drawEnamelShell (juce::Graphics& g, R base, float w, float h)
{
    const auto shell = fillShell (g, base, w * 0.12f, enamelRed.brighter (0.3f), enamelRed.darker (0.6f), w, h);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.drawRoundedRectangle (base.reduced (1.5f), w * 0.11f, juce::jmax (0.8f, w * 0.012f));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (shell, juce::PathStrokeType (1.0f));
}

/** Base and treadle in red enamel, black rubber on the treadle and a knob beside the light on
    the heel plate. */
void drawEnamelWah (juce::Graphics& g, R base, float tilt, float w, float h)
{
    drawEnamelShell (g, base, w, h);
    auto treadle = base.reduced (w * 0.08f, 0.0f).withTrimmedTop (h * 0.03f).withTrimmedBottom (h * 0.2f);
    drawTreadle (g, treadle, enamelRed, tilt, w, h);

    // The heel plate: a knob on the left, the light (drawn by the caller) in the middle.
    const auto knob = w * 0.2f;
    drawKnobShape (g, R (knob, knob).withCentre ({ base.getX() + w * 0.22f, base.getBottom() - h * 0.075f }), -1.2f,
                   palette::dark, palette::light, "round");
    for (auto x : { base.getX() + w * 0.1f, base.getRight() - w * 0.1f })
        screw (g, { x, base.getY() + h * 0.025f }, w * 0.025f);
}

const juce::Colour slabBlue (0xff34598f);

/** A square-cornered steel-blue box between chrome rails (rail wide), screwed down at their ends. */
void drawSlabShell (juce::Graphics& g, R base, float rail, float w, float h)
{
    const auto shell = fillShell (g, base, w * 0.04f, slabBlue.brighter (0.35f), slabBlue.darker (0.6f), w, h);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (shell, juce::PathStrokeType (1.0f));

    for (auto r : { base.withWidth (rail).reduced (0.0f, h * 0.015f),
                    base.withLeft (base.getRight() - rail).reduced (0.0f, h * 0.015f) })
    {
        g.setGradientFill (juce::ColourGradient (palette::white, r.getX(), r.getY(), palette::grey.darker (0.5f),
                                                 r.getRight(), r.getY(), false));
        g.fillRoundedRectangle (r, rail * 0.3f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawRoundedRectangle (r, rail * 0.3f, 0.8f);
        for (auto y : { r.getY() + rail * 0.7f, r.getBottom() - rail * 0.7f })
            screw (g, { r.getCentreX(), y }, rail * 0.28f);
    }
}

/** A flat, square treadle covered end to end by diamond-pattern rubber; the raised end catches
    the light. */
void drawSlabTreadle (juce::Graphics& g, R treadle, float tilt, float w, float h)
{
    g.setGradientFill (juce::ColourGradient (tilt > 0.5f ? slabBlue.darker (0.5f) : slabBlue.brighter (0.4f),
                                             treadle.getX(), treadle.getY(),
                                             tilt > 0.5f ? slabBlue.brighter (0.4f) : slabBlue.darker (0.5f),
                                             treadle.getX(), treadle.getBottom(), false));
    g.fillRoundedRectangle (treadle, w * 0.03f);
    auto rubber = treadle.reduced (w * 0.06f, h * 0.035f);
    g.setColour (palette::ink);
    g.fillRoundedRectangle (rubber, w * 0.02f);
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (rubber.toNearestInt());
        const auto step = w * 0.12f;
        const auto line = juce::jmax (1.0f, h * 0.007f);
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        for (auto x = rubber.getX() - rubber.getHeight(); x < rubber.getRight(); x += step)
        {
            g.drawLine (x, rubber.getBottom(), x + rubber.getHeight(), rubber.getY(), line);
            g.drawLine (x, rubber.getY(), x + rubber.getHeight(), rubber.getBottom(), line);
        }
    }
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (treadle, w * 0.03f, 1.0f);
}

/** A wide slab between chrome rails. Returns the base. */
R drawSlabWah (juce::Graphics& g, R area, float tilt, float w, float h)
{
    auto base = area.withSizeKeepingCentre (w * 1.24f, h * 0.96f);
    const auto rail = w * 0.1f;
    drawSlabShell (g, base, rail, w, h);
    drawSlabTreadle (g, base.reduced (rail * 1.25f, 0.0f).withTrimmedTop (h * 0.035f).withTrimmedBottom (h * 0.1f),
                     tilt, w, h);
    return base;
}

const juce::Colour hammerBronze (0xff8a6a3e);

/** A bronze hammertone base with round corners. */
void drawHammerShell (juce::Graphics& g, R base, float w, float h)
{
    const auto shell = fillShell (g, base, w * 0.2f, hammerBronze.brighter (0.35f), hammerBronze.darker (0.55f), w, h);
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (shell);
        drawDimples (g, base, w * 0.055f);
    }
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.drawRoundedRectangle (base.reduced (1.5f), w * 0.19f, juce::jmax (0.8f, w * 0.01f));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (shell, juce::PathStrokeType (1.0f));
}

/** A treadle with a rounded toe, in perspective as treadleOutline draws the straight ones. */
juce::Path roundToeOutline (R box, float top, float bottom)
{
    const auto toe = (box.getWidth() - 2.0f * top) * 0.45f;
    juce::Path p;
    p.startNewSubPath (box.getX() + bottom, box.getBottom());
    p.lineTo (box.getX() + top, box.getY() + toe);
    p.cubicTo (box.getX() + top, box.getY() - toe * 0.15f, box.getRight() - top, box.getY() - toe * 0.15f,
               box.getRight() - top, box.getY() + toe);
    p.lineTo (box.getRight() - bottom, box.getBottom());
    p.closeSubPath();
    return p.createPathWithRoundedCorners (box.getWidth() * 0.06f);
}

/** A bronze treadle with a rounded toe and black rubber studded with round pads; the raised end
    catches the light, as on the other treadles. */
void drawStudTreadle (juce::Graphics& g, R treadle, float tilt, float w, float h)
{
    const auto [topInset, bottomInset] = rockedInsets (tilt, w);
    fillTreadle (g, roundToeOutline (treadle, topInset, bottomInset), treadle, hammerBronze.brighter (0.5f),
                 hammerBronze.darker (0.6f), tilt);
    const auto rubber = treadle.reduced (w * 0.075f, h * 0.05f);
    const auto rubberShape = roundToeOutline (rubber, topInset * 0.8f, bottomInset * 0.8f);
    g.setColour (palette::ink);
    g.fillPath (rubberShape);

    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (rubberShape);
    const int columns = 5;
    const auto pitch = rubber.getWidth() / (float) columns;
    const auto pad = pitch * 0.5f;
    for (int row = 0; rubber.getY() + pitch * ((float) row + 0.5f) < rubber.getBottom(); ++row)
    {
        const auto t = (pitch * ((float) row + 0.5f)) / rubber.getHeight();
        const auto inset = (topInset + (bottomInset - topInset) * t) * 0.8f;
        const auto across = rubber.getWidth() - 2.0f * inset;
        for (int col = 0; col < columns; ++col)
        {
            const Pt c { rubber.getX() + inset + across * ((float) col + 0.5f) / (float) columns,
                         rubber.getY() + pitch * ((float) row + 0.5f) };
            // Only whole studs: the toe's curve and the rubber's corners leave out those they would cut.
            bool whole = true;
            for (int i = 0; i < 8 && whole; ++i)
                whole = rubberShape.contains (c.getPointOnCircumference (pad * 0.6f, (float) i * pi / 4.0f));
            if (! whole)
                continue;
            g.setColour (juce::Colours::white.withAlpha (0.06f + 0.12f * (tilt > 0.5f ? t : 1.0f - t)));
            g.fillEllipse (R (pad, pad).withCentre (c));
            g.setColour (palette::ink);
            g.fillEllipse (R (pad * 0.55f, pad * 0.55f).withCentre (c.translated (0.0f, pad * 0.08f)));
        }
    }
}

/** The recessed plate at a wah's toe end that carries the editor's knobs and light; screwed
    down at its corners unless rails hold it. */
void drawDeck (juce::Graphics& g, R deck, juce::Colour colour, bool screwed)
{
    const auto radius = deck.getWidth() * 0.05f;
    const auto line = juce::jmax (1.0f, deck.getHeight() * 0.012f);
    // Sunk into the shell: shaded along its upper edge, lit along its lower one.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (deck.translated (0.0f, -line * 1.5f), radius);
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.fillRoundedRectangle (deck.translated (0.0f, line * 1.5f), radius);
    fillGradientRounded (g, deck, radius, colour.darker (0.2f), colour.brighter (0.08f));
    if (! screwed)
        return;
    const auto sr = deck.getHeight() * 0.045f;
    for (auto p : { deck.getTopLeft() + Pt (sr * 2.0f, sr * 2.0f), deck.getTopRight() + Pt (-sr * 2.0f, sr * 2.0f),
                    deck.getBottomLeft() + Pt (sr * 2.0f, -sr * 2.0f),
                    deck.getBottomRight() + Pt (-sr * 2.0f, -sr * 2.0f) })
        screw (g, p, sr);
}

/** A wah as its editor shows it, from above with the toe end up, in one of the looks above: a
    deck at the toe end for the editor's knobs and light, the treadle below it and the name on
    the heel. A picture of a part of the pedal (the switch the editor lays over the background)
    is given the whole pedal's frame, so the two meet without a seam. Returns the deck's colour,
    the ground the control names are printed on. */
juce::Colour drawRockerEditor (Job& job, R frame, const juce::String& look, float tilt)
{
    auto& g = job.g;
    const auto w = frame.getWidth();
    const auto h = frame.getHeight();
    const auto deck = frame.withTrimmedTop (h * 0.025f).withHeight (h * 0.265f);
    const auto treadleArea = frame.withTrimmedTop (h * 0.32f).withTrimmedBottom (h * 0.055f);
    auto treadle = treadleArea.reduced (w * 0.085f, 0.0f);
    // The treadles take their margins from a list pedal of their own proportions.
    const auto pedalH = treadle.getHeight() / 0.87f;
    const auto rail = w * 0.1f;
    const bool slab = look == "slab";

    juce::Colour shell, deckColour;
    if (look == "chrome")
    {
        drawWrinkleShell (g, frame, w, h, stableSeed (job.spec));
        shell = palette::deep;
        deckColour = juce::Colour (0xff4a4a4e);
    }
    else if (look == "enamel")
    {
        drawEnamelShell (g, frame, w, h);
        shell = enamelRed;
        deckColour = enamelRed.darker (0.2f);
    }
    else if (slab)
    {
        drawSlabShell (g, frame, rail, w, h);
        shell = slabBlue;
        deckColour = slabBlue.darker (0.15f);
        treadle = treadleArea.reduced (rail * 1.25f, 0.0f);
    }
    else if (look == "hammered")
    {
        drawHammerShell (g, frame, w, h);
        shell = hammerBronze;
        deckColour = hammerBronze.darker (0.55f);
    }
    else
    {
        warnUnlessClassic (job, look);
        drawCastShell (g, frame, w, h);
        shell = palette::silver;
        deckColour = palette::charcoal;
    }
    // Every deck is of a middle darkness, so the control names of all wahs are light, as on the
    // pedals of one family.
    const auto deckArea = deck.reduced (slab ? rail * 1.15f : w * 0.05f, 0.0f);
    drawDeck (g, deckArea, deckColour, ! slab);
    if (look == "chrome")
    {
        g.setGradientFill (juce::ColourGradient (palette::white, deckArea.getX(), deckArea.getY(),
                                                 palette::grey.darker (0.3f), deckArea.getX(), deckArea.getBottom(), false));
        g.drawRoundedRectangle (deckArea, deckArea.getWidth() * 0.05f, juce::jmax (1.5f, deckArea.getHeight() * 0.03f));
    }

    if (! slab)
    {
        // The axle the treadle rocks on, through both sides of the base.
        const auto y = treadle.getY() + treadle.getHeight() * 0.58f;
        for (auto x : { (frame.getX() + treadle.getX()) * 0.5f, (frame.getRight() + treadle.getRight()) * 0.5f })
            screw (g, { x, y }, w * 0.026f);
    }

    if (look == "chrome")
        drawChromeTreadle (g, treadle, tilt, w, pedalH);
    else if (slab)
        drawSlabTreadle (g, treadle, tilt, w, pedalH);
    else if (look == "hammered")
        drawStudTreadle (g, treadle, tilt, w, pedalH);
    else
        drawTreadle (g, treadle, look == "enamel" ? enamelRed : juce::Colour (0xff2b2b2b), tilt, w, pedalH);

    const auto heel = R (frame.getX() + w * 0.2f, treadle.getBottom(), w * 0.6f, frame.getBottom() - treadle.getBottom());
    caption (job, heel.reduced (0.0f, heel.getHeight() * 0.14f), heel.getHeight() * 0.62f, textOn (shell), true);
    return deckColour;
}
} // namespace

void drawWah (Job& job, R area, juce::Colour body, bool on, float value, bool named, const juce::String& look)
{
    auto& g = job.g;
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto tilt = juce::jlimit (0.0f, 1.0f, value);
    auto base = area.reduced (w * 0.04f, h * 0.02f);

    if (look == "chrome")
        base = drawChromeWah (g, base, tilt, w, h, stableSeed (job.spec));
    else if (look == "enamel")
        drawEnamelWah (g, base, tilt, w, h);
    else if (look == "slab")
        base = drawSlabWah (g, area, tilt, w, h);
    else
    {
        warnUnlessClassic (job, look);
        drawCastShell (g, base, w, h);
        auto treadle = base.reduced (w * 0.08f, 0.0f).withTrimmedTop (h * 0.03f).withTrimmedBottom (h * 0.1f);
        drawTreadle (g, treadle, body, tilt, w, h);
        if (named)
            caption (job, treadle.withHeight (h * 0.06f).translated (0, h * 0.012f), h * 0.045f, palette::amber,
                     true);
    }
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
    const auto inset = juce::jlimit (0.0f, 0.2f, spec.getFloat ("inset", 0.05f));
    auto area = job.bounds.reduced (job.minSide() * inset);

    if (spec.has ("face"))
    {
        // An effect editor's stompbox, or the part of it the picture shows (frame= as for the rockers).
        const auto frames = rectsOption (job, "frame");
        const auto frame = frames.empty() ? job.bounds : frames.front();
        job.labelGround
            = drawEditorPedal (job, frame, frame.reduced (juce::jmin (frame.getWidth(), frame.getHeight()) * inset), on);
        return;
    }

    if (look == "rocker")
    {
        // frame=: the whole pedal's place when the picture shows a part of it (picture pixels).
        const auto frames = rectsOption (job, "frame");
        const auto frame = frames.empty() ? job.bounds : frames.front();
        job.labelGround = drawRockerEditor (job, frame.reduced (juce::jmin (frame.getWidth(), frame.getHeight()) * inset),
                                            spec.get ("finish").toLowerCase(), on ? 1.0f : 0.3f);
        return;
    }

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

/** A pedal the device takes on its jack, seen from above as the floor units are, its cable
    ending in a loose plug that points to the picture's right side (where the device is drawn):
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
        const auto h = b.getHeight() * 0.84f;
        const auto w = h * 0.6f;
        const auto cradle = R (w, h).withCentre ({ b.getCentreX() - b.getWidth() * 0.17f, b.getCentreY() });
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
        jack = { cradle.getRight(), cradle.getY() + h * 0.16f };
    }

    // The cable runs from the jack to a loose plug inside the picture: the device the pedal
    // plugs into is drawn apart from it, so a cable running off the edge would end in mid-air.
    Pt tip, out;
    if (look == "dual")
        tip = { b.getRight() - cable * 1.2f, b.getY() + b.getHeight() * 0.17f };
    else
        tip = { b.getRight() - cable * 1.2f, b.getY() + b.getHeight() * 0.74f };
    const auto jackOut = look == "dual" ? Pt (0.0f, -1.0f) : Pt (1.0f, 0.0f);
    const Pt right { 1.0f, 0.0f };
    const auto from = plugTail (jack, -jackOut, cable, true);
    const auto to = plugTail (tip, right, cable, false);
    const auto reach = juce::jmax (cable * 4.0f, (to.x - from.x) * 0.55f, std::abs (to.y - from.y) * 0.45f);
    juce::Path path;
    path.startNewSubPath (from);
    path.cubicTo (from + jackOut * reach, to - right * reach, to);
    using Stroke = juce::PathStrokeType;
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.strokePath (path, Stroke (cable * 1.5f, Stroke::curved, Stroke::rounded),
                  juce::AffineTransform::translation (0.0f, cable * 0.6f));
    g.setColour (palette::ink);
    g.strokePath (path, Stroke (cable, Stroke::curved, Stroke::butt));
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.strokePath (path, Stroke (cable * 0.3f, Stroke::curved, Stroke::butt),
                  juce::AffineTransform::translation (-cable * 0.1f, -cable * 0.2f));
    drawPlug (g, jack, -jackOut, cable, true);
    drawPlug (g, tip, right, cable, false);
}
} // namespace artgen::stylekit
