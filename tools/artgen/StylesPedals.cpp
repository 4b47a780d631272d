#include "StyleKit.h"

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
} // namespace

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
} // namespace artgen::stylekit
