/*
 * Paints whole front panels and pictures, each style function taking one Job: it reads options
 * from job.spec and draws into job.g inside job.bounds. Painting runs from back to front, so the
 * order of calls decides what covers what. The equaliser and the graph both begin with
 * drawEnamelFront and use the face rectangle it returns to place or check their own parts. Most
 * sizes are shares of the picture's size, but tracks= and window= arrive in picture pixels and are
 * not scaled. An option that cannot be used sets job.warning and, where drawing cannot go on, ends
 * the function with what is already painted left in place.
 */
#include "StyleKit.h"

#include "Glyphs.h"

#include <algorithm>
#include <array>
#include <vector>

// Display fronts: the routing picture, tubes, logos, the equaliser and graph fronts.

namespace artgen::stylekit
{
namespace
{
// The enamelled metal front of the equalisers and the compressor: bevelled shell, face,
// corner screws (none under the areas listed, where a page puts its own parts). Returns the face.
R drawEnamelFront (Job& job, juce::Colour body, const std::vector<R>& clear = {})
{
    auto& g = job.g;
    // The margin leaves room for the shadow and the outer stroke; the floor of 2 pixels keeps it
    // from vanishing in small pictures.
    const auto area = job.bounds.reduced (juce::jmax (2.0f, job.minSide() * 0.012f));
    const auto radius = job.minSide() * 0.05f;

    juce::Path shell;
    shell.addRoundedRectangle (area, radius);
    drawShadow (g, shell, job.minSide() * 0.02f, job.minSide() * 0.01f, 0.6f);
    // The shell is lit diagonally and the face below is lit from top to bottom; that difference is
    // what makes the rim read as a bevel.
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
    // Screw radius. On a picture whose shorter side is 500 it is 7, so each screw's centre lies
    // 16.8 in from both edges of its corner.
    const auto sr = job.minSide() * 0.014f;
    for (auto p : { face.getTopLeft() + Pt (sr * 2.4f, sr * 2.4f), face.getTopRight() + Pt (-sr * 2.4f, sr * 2.4f),
                    face.getBottomLeft() + Pt (sr * 2.4f, -sr * 2.4f), face.getBottomRight() + Pt (-sr * 2.4f, -sr * 2.4f) })
    {
        const auto head = R (sr * 2.0f, sr * 2.0f).withCentre (p);
        // Each screw is tested alone by its bounding square, so a clear area over one corner drops
        // that screw and leaves the others. An empty list drops none.
        if (std::none_of (clear.begin(), clear.end(), [&] (R area) { return area.intersects (head); }))
            screw (g, p, sr);
    }
    return face;
}
} // namespace

// The settings page's routing picture: the unit and the computer joined by the USB cable,
// the channel pairs running each way over it (pairs=1 or 2: 1/2, or 1/2 and 3/4), the name
// in the picture's language above.
void styleRouting (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto h = job.bounds.getHeight();
    // From here r is the space still free: the caption, the unit and the computer are cut off it
    // in turn, and the lanes get what remains. Changing the order of the cuts moves everything
    // after them.
    auto r = job.bounds.reduced (job.minSide() * 0.03f);
    drawPlate (g, r, job.minSide() * 0.08f, palette::charcoal, false, false);
    r = r.reduced (h * 0.06f);
    caption (job, r.removeFromTop (h * 0.13f), h * 0.11f, palette::light, true);
    r.removeFromTop (h * 0.04f);

    // The unit: a metal body with a display, knobs and footswitches.
    auto unit = r.removeFromLeft (r.getWidth() * 0.3f)
                    .withSizeKeepingCentre (r.getWidth() * 0.3f, r.getHeight() * 0.62f);
    // The box is 0.3 of the row's width as it stands after its column was cut away, about 21
    // percent of the full row against the column's 30, which leaves air on both sides.
    fillGradientRounded (g, unit, unit.getHeight() * 0.1f, palette::silver.darker (0.1f), palette::grey.darker (0.5f));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (unit, unit.getHeight() * 0.1f, 1.0f);
    auto unitFace = unit.reduced (unit.getWidth() * 0.08f, unit.getHeight() * 0.1f);
    // Cutting the display off the top shrinks unitFace, so the footswitches below are placed in
    // what is left, while the knobs take their height from the display.
    auto display = unitFace.removeFromTop (unitFace.getHeight() * 0.3f).withTrimmedRight (unitFace.getWidth() * 0.45f);
    g.setColour (palette::ink);
    g.fillRoundedRectangle (display, 2.0f);
    g.setColour (palette::amber.withAlpha (0.8f));
    g.fillRect (display.reduced (display.getHeight() * 0.3f).withTrimmedRight (display.getWidth() * 0.3f));
    for (int i = 0; i < 3; ++i)
    {
        const auto k = unitFace.getHeight() * 0.26f;
        // Three footswitches but only two knobs. The knobs sit at 90 and 65 percent of the face's
        // width, clear of the display, which covers the left 55 percent.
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
    // Taking the foot off the bottom leaves computer as the screen alone, which the fills below
    // rely on.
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
            // The envelope is half a sine period: nearly nothing at the sides and a tenth of the
            // glass height in the middle. With the lanes centred at 0.3 and 0.7 of the height, the
            // waves stay within 0.2 to 0.4 and 0.6 to 0.8 and never touch.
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
    // At most a fifth of the lanes' height, so the glyph keeps to the band from 0.4 to 0.6,
    // between the outgoing and the returning lines.
    const auto usb = juce::jmin (lanes.getHeight() * 0.2f, lanes.getWidth() * 0.2f);
    drawGlyph (g, "usb", R (usb, usb).withCentre (lanes.getCentre()), palette::light);
    const auto labelHeight = h * 0.075f;
    // Measured once for "1/2" and used for "3/4" as well, so both numbers have the same height.
    const auto font = job.ctx.fonts.forText ("1/2", labelHeight, true);
    g.setFont (font);
    for (int direction = 0; direction < 2; ++direction)
    {
        for (int pair = 0; pair < pairs; ++pair)
        {
            // Height of the line as a share of the lanes. One pair gives 0.2 going out and 0.8
            // coming back; two pairs give 0.1 and 0.3 out, 0.7 and 0.9 back. The middle stays free
            // for the USB glyph.
            const auto share = (direction == 0 ? 0.1f : 0.7f) + (pairs == 1 ? 0.1f : 0.2f * (float) pair);
            const auto y = lanes.getY() + lanes.getHeight() * share;
            const auto fromX = direction == 0 ? lanes.getX() : lanes.getRight();
            const auto toX = direction == 0 ? lanes.getRight() : lanes.getX();
            // Signed distance from the arrow's tip back to its base: negative when the arrow
            // points right, positive when it points left. The line and the triangle both use toX +
            // head, so they join for either direction.
            const auto head = (toX > fromX ? -1.0f : 1.0f) * lanes.getHeight() * 0.07f;
            const juce::String text (pair == 0 ? "1/2" : "3/4");
            // Half the width of the break in the line: half the number's own width plus some
            // padding.
            const auto gap = font.getStringWidthFloat (text) * 0.5f + labelHeight * 0.4f;
            const auto colour = direction == 0 ? palette::amber : juce::Colour (0xff4aa5c5);
            g.setColour (colour);
            // The two halves are drawn from left to right whichever way the arrow runs. The min
            // and max pick the plain end on one side and the arrow's base on the other, so the
            // line does not show through the tip.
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

void styleTube (Job& job)
{
    auto& g = job.g;
    // An explicit value= wins and is held to 0 to 1. Without one, an active picture glows fully
    // and any other at half strength.
    const auto glow = juce::jlimit (0.0f, 1.0f, job.spec.getFloat ("value", job.spec.isActive() ? 1.0f : 0.5f));
    auto r = job.bounds.reduced (job.minSide() * 0.06f);
    // Whichever of width and height is scarcer sets the tube's width, so a wide picture does not
    // produce a squat tube. Glass, base and line widths all follow w.
    const auto w = juce::jmin (r.getWidth() * 0.8f, r.getHeight() * 0.46f);
    auto glass = R (w, r.getHeight() * 0.8f).withCentre ({ r.getCentreX(), r.getY() + r.getHeight() * 0.4f });
    auto base = R (w * 0.86f, r.getHeight() * 0.18f).withCentre ({ r.getCentreX(), r.getBottom() - r.getHeight() * 0.09f });
    const auto hot = palette::amber.interpolatedWith (juce::Colour (0xffff5a1a), 0.45f);

    // Halo, fading out inside the picture.
    const auto haloRadius = juce::jmin (job.bounds.getWidth(), job.bounds.getHeight()) * 0.5f;
    // The centre lies 0.4 + 0.15 * 0.8 = 0.52 of the way down the inset area, almost the picture's
    // middle, so a radius of half the shorter side fades out at about the nearest edges instead of
    // being cut off there.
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
    // The getter is a plain rectangle and would stick out past the rounded top of the glass
    // without this clip. The state is restored straight after, so the parts below are not clipped.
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
    // The cathode never goes quite dark: its centre has an alpha of 0.3 at glow 0, 0.65 at 0.5 and
    // 1 at full glow. The halo and the bloom, by contrast, vanish at 0.
    g.setGradientFill (juce::ColourGradient (hot.brighter (0.5f).withAlpha (0.3f + 0.7f * glow), cathode.getCentreX(), cathode.getCentreY(),
                                             hot.withAlpha (0.15f + 0.6f * glow), cathode.getRight(), cathode.getCentreY(), true));
    g.fillRect (cathode);
    const auto glowCentre = Pt (plate.getCentreX(), plate.getBottom() - plate.getHeight() * 0.2f);
    g.setGradientFill (juce::ColourGradient (hot.withAlpha (0.45f * glow), glowCentre.x, glowCentre.y, hot.withAlpha (0.0f),
                                             glowCentre.x + plate.getWidth(), glowCentre.y, true));
    // This fills a plain rectangle without a clip. The gradient's radius is the plate's width,
    // 0.52 of w, just over half the glass width, so it has almost faded out at the sides and no
    // hard edge shows there.
    g.fillRect (glass);

    // Pins and reflections.
    g.setColour (palette::silver.withAlpha (0.6f));
    // At 0.3, 0.5 and 0.7 of the glass width the pins all start under the plate, which spans 0.24
    // to 0.76.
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
    // The default follows the shape: 300 by 100 gives the wordmark, while 200 by 100 gives the
    // mark because the test is strict. Any look other than "mark" is drawn as a wordmark.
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
        // JUCE measures these angles clockwise from the top, so the arc runs 144 degrees to each
        // side and leaves a gap of 72 degrees at the bottom.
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
        // Uses the arc's radius and end angle, so the dot caps its lower right end. Change all
        // three places together.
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
    // Only the lettering gives way; the mark keeps the full height. At 300 by 60 the mark and gap
    // take 72, so the font shrinks by 5 percent a turn until the name fits in 228. The limit of 6
    // ends the loop even if a very long name still does not fit.
    while (r.getHeight() + gap + font.getStringWidthFloat (text) > r.getWidth() && font.getHeight() > 6.0f)
        font = font.withHeight (font.getHeight() * 0.95f);
    const auto textWidth = font.getStringWidthFloat (text);
    const auto groupWidth = r.getHeight() + gap + textWidth;
    // From here r is the group itself and no longer the picture, so the underline and the tagline
    // below are measured from the group's edges.
    r = r.withSizeKeepingCentre (groupWidth, r.getHeight());

    drawMark (r.removeFromLeft (r.getHeight()));
    r.removeFromLeft (gap);
    // The name is centred in the upper 78 percent, which keeps the bottom strip free for the
    // underline and tagline at 80 percent.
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
        // The tagline starts after the amber bar and its box is centred on lineY, so bar and words
        // read as one line.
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

void styleEqualiser (Job& job)
{
    auto& g = job.g;
    const auto& spec = job.spec;
    const auto body = optionColour (spec, palette::yellow);
    // No clear areas are passed, so all four corner screws are drawn; the title therefore keeps to
    // the middle half of the face.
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
        // One bad item stops the whole scale and every slot, not just its own; the front and the
        // title are already painted by then. A trailing bar counts as a bad item, since it yields
        // an empty token.
        if (v.size() != 3)
        {
            job.warning = "tracks= wants cx,top,bottom for each slot";
            return;
        }
        tracks.add ({ v[0].getFloatValue(), v[1].getFloatValue(), v[2].getFloatValue() });
    }
    // Leaving tracks= out is allowed and gives the bare front without a warning.
    if (tracks.isEmpty())
        return;

    // The 0 dB line across the row, and the scale's half and full marks, printed on the body.
    const auto top = tracks.getFirst()[1], bottom = tracks.getFirst()[2];
    const auto slotW = job.bounds.getHeight() * 0.022f;
    const auto tick = slotW * 1.3f;
    // The 0 dB line runs from the first listed slot to the last, so tracks= must list them from
    // left to right.
    const auto left = tracks.getFirst()[0] - tick * 2.4f, right = tracks.getLast()[0] + tick * 2.4f;
    for (int i = 0; i <= 8; ++i)
    {
        // Nine marks over the first slot's travel, so the other slots must share its top and
        // bottom to line up with them. With 100 and 300 they fall every 25 pixels, and i = 4 gives
        // 200, the 0 dB line; marks 0, 4 and 8 are the major ones.
        const auto y = top + (bottom - top) * (float) i / 8.0f;
        const bool major = i % 4 == 0;
        g.setColour (ink.withAlpha (major ? 0.75f : 0.4f));
        if (i == 4)
            g.fillRect (R (left, y - 1.0f, right - left, 2.0f));
        for (const auto& t : tracks)
            g.fillRect (R (t[0] - slotW * 0.5f - tick * (major ? 1.5f : 1.0f) - 2.0f, y - 1.0f, tick * (major ? 1.5f : 1.0f), 2.0f));
    }
    // Painted after the scale so that the slots cover the 0 dB line where it crosses them.
    for (const auto& t : tracks)
    {
        // The groove runs one slot width past each end of the travel, so the thumb's centre never
        // reaches the rounded ends.
        auto slot = R (t[0] - slotW * 0.5f, t[1] - slotW, slotW, t[2] - t[1] + slotW * 2.0f);
        fillGradientRounded (g, slot, slotW * 0.5f, juce::Colours::black, palette::deep);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.drawRoundedRectangle (slot.expanded (1.0f), slotW * 0.5f + 1.0f, 1.0f);
    }

    // Decibels at the ends and the middle, left of the first slot.
    const auto range = spec.getFloat ("range", 15.0f);
    const auto textHeight = job.bounds.getHeight() * 0.04f;
    const auto font = job.ctx.fonts.forText ("0", textHeight, true);
    // Right edge of the numbers, 2 pixels clear of the first slot's major ticks.
    const auto x = tracks.getFirst()[0] - slotW * 0.5f - tick * 1.5f - 4.0f;
    const juce::String rangeText (juce::roundToInt (range));
    const std::pair<float, juce::String> marks[] = { { top, "+" + rangeText }, { (top + bottom) * 0.5f, "0" },
                                                    { bottom, "-" + rangeText } };
    g.setFont (font);
    g.setColour (ink);
    for (const auto& [y, text] : marks)
    {
        const auto w = font.getStringWidthFloat (text) + 2.0f;
        // This only warns; the number is still drawn, running past the face's left edge.
        if (x - w < face.getX())
            job.warning = "the decibel scale does not fit left of the first slot";
        g.drawText (text, R (x - w, y - textHeight * 0.5f, w, textHeight), juce::Justification::centredRight, false);
    }
    // The unit's box ends a tenth of the text height above the box of the top number.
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
    // The values are read before the count is checked: JUCE returns an empty string for an index
    // past the end, and that reads as 0. The window must lie wholly inside the face, or only the
    // bare front is drawn.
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
        // The title is centred in the strip between the face's top and the bezel and takes at most
        // 60 percent of it, so a window placed high makes the title smaller.
        const auto gap = frame.getY() - face.getY();
        const auto titleHeight = juce::jmin (gap * 0.6f, job.bounds.getHeight() * 0.04f);
        const auto title = R (face.getX(), frame.getY() - gap * 0.5f - titleHeight * 0.5f, face.getWidth(), titleHeight)
                               .withSizeKeepingCentre (face.getWidth() * 0.5f, titleHeight);
        caption (job, title, titleHeight, ink, true);
    }

    const auto range = juce::StringArray::fromTokens (spec.get ("scale"), ",", "");
    // Without a scale the window stays blank: this return also skips diagonal= and the axis names.
    if (range.size() != 2)
        return;
    const auto from = range[0].getFloatValue(), to = range[1].getFloatValue();
    const auto step = spec.getFloat ("grid", 10.0f);
    // A step of zero or less would keep the loop below from ever reaching its end, and an empty
    // range would divide by zero.
    if (to <= from || step <= 0.0f)
    {
        job.warning = "scale= wants from,to rising and grid= a positive step";
        return;
    }
    const auto lineColour = textOn (screen);
    const auto numberHeight = job.bounds.getHeight() * 0.026f;
    const auto font = job.ctx.fonts.forText ("0", numberHeight, true);
    g.setFont (font);
    // The hundredth of a step absorbs rounding from the repeated additions, so the last line is
    // not lost. From -60 to 0 by 10 gives seven values; by 25 it stops at -10 and the end gets no
    // number.
    for (auto value = from; value <= to + step * 0.01f; value += step)
    {
        // The same share serves both axes, so they always have one scale: on -60 to 0, the value
        // -45 lies a quarter in from the left and a quarter up from the bottom.
        const auto share = (value - from) / (to - from);
        const auto x = window.getX() + window.getWidth() * share;
        const auto y = window.getBottom() - window.getHeight() * share;
        const bool edge = value == from || value >= to - step * 0.01f;
        // Lines at the two ends are made invisible because the window's own border already stands
        // there; their numbers are still printed.
        g.setColour (lineColour.withAlpha (edge ? 0.0f : 0.22f));
        g.drawVerticalLine (juce::roundToInt (x), window.getY(), window.getBottom());
        g.drawHorizontalLine (juce::roundToInt (y), window.getX(), window.getRight());
        // Labels are whole numbers, so a grid= finer than one unit would print the same number
        // more than once.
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
        // Both axes share one scale, so output equals input exactly on the line from corner to
        // corner.
        juce::Path unity;
        unity.startNewSubPath (window.getBottomLeft());
        unity.lineTo (window.getTopRight());
        const float dashes[] = { 8.0f, 6.0f };
        juce::Path dashed;
        // The result is the outline of the dashes, 8 pixels on and 6 off, already 1.5 wide, so it
        // is filled and not stroked.
        juce::PathStrokeType (1.5f).createDashedStroke (dashed, unity, dashes, 2);
        g.setColour (lineColour.withAlpha (0.35f));
        g.fillPath (dashed);
    }
    // Which way each axis reads: input along the bottom, output up the left.
    const auto unitHeight = numberHeight * 0.9f;
    g.setFont (job.ctx.fonts.forText ("IN", unitHeight, true));
    g.setColour (ink.withAlpha (0.8f));
    // Starts at 1.5 number heights below the bezel, just under the row of numbers, which ends at
    // 1.3.
    g.drawText (spec.get ("xunit", "IN dB"),
                R (window.getRight() - window.getWidth() * 0.3f, frame.getBottom() + numberHeight * 1.5f,
                   window.getWidth() * 0.3f, unitHeight),
                juce::Justification::centredRight, false);
    // Its right edge matches that of the numbers on the left axis, and it stands above the bezel's
    // top so as to clear the highest of them.
    g.drawText (spec.get ("yunit", "OUT dB"), R (frame.getX() - window.getWidth() * 0.3f - numberHeight * 0.4f,
                                                frame.getY() - unitHeight * 1.6f, window.getWidth() * 0.3f, unitHeight),
                juce::Justification::centredRight, false);
}
} // namespace artgen::stylekit
