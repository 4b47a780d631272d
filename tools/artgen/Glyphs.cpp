/*
 * Draws small one-colour icons chosen by name. drawGlyph looks the name up, directly or through an
 * alias, maps a 100 x 100 drawing space onto the largest centred square of the caller's box, sets
 * the colour and runs the stored painter. The painters work through Pen, which holds the line
 * styles and angle rules, so they contain little more than coordinates. Both tables are built on
 * first use and not changed afterwards. glyphFromName searches the same tables to pick an icon
 * from a picture's file name.
 */
#include "Glyphs.h"

#include <functional>
#include <map>

namespace artgen
{
namespace
{
// Glyphs are drawn in a 100 x 100 box; the caller's box gets the same proportions.
constexpr float unit = 100.0f;
constexpr float thin = 7.0f;
constexpr float stroke = 9.0f;
constexpr float bold = 12.0f;

// Borrows the Graphics for the length of one drawGlyph call. Colour and transform are already set
// on it, so painters choose neither and must not keep the Pen.
struct Pen
{
    juce::Graphics& g;

    /** A path from the first point through the others, left open. */
    static juce::Path through (std::initializer_list<juce::Point<float>> points)
    {
        juce::Path p;
        bool first = true;
        for (auto pt : points)
        {
            if (first)
                p.startNewSubPath (pt);
            else
                p.lineTo (pt);
            first = false;
        }
        return p;
    }

    // Round caps reach half the width past the end points: the "minus" line from 24 to 76 covers
    // 19.5 to 80.5.
    void line (std::initializer_list<juce::Point<float>> points, float width = stroke) const
    {
        auto p = through (points);
        path (p, width);
    }

    void path (const juce::Path& p, float width = stroke) const
    {
        g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Closing the path gives the last corner a join like the others instead of two loose caps, and
    // the mitred joins keep corners sharp, unlike those of line().
    void closed (std::initializer_list<juce::Point<float>> points, float width = stroke) const
    {
        auto p = through (points);
        p.closeSubPath();
        g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }

    void fill (std::initializer_list<juce::Point<float>> points) const
    {
        auto p = through (points);
        p.closeSubPath();
        g.fillPath (p);
    }

    // Degrees run clockwise from 12 o'clock, so -90 to 90 is the upper half. The final true starts
    // a new sub-path; without it a line would lead in from the path's origin.
    void arc (float cx, float cy, float r, float fromDeg, float toDeg, float width = stroke) const
    {
        juce::Path p;
        p.addCentredArc (cx, cy, r, r, 0.0f, juce::degreesToRadians (fromDeg), juce::degreesToRadians (toDeg), true);
        path (p, width);
    }

    // The stroke straddles the radius: with r 30 and width 7 the ring covers 26.5 to 33.5.
    void circle (float cx, float cy, float r, float width = stroke) const
    {
        g.drawEllipse (cx - r, cy - r, r * 2.0f, r * 2.0f, width);
    }

    void dot (float cx, float cy, float r) const { g.fillEllipse (cx - r, cy - r, r * 2.0f, r * 2.0f); }

    void rect (float x, float y, float w, float h, float radius, float width = stroke) const
    {
        g.drawRoundedRectangle (x, y, w, h, radius, width);
    }

    void box (float x, float y, float w, float h, float radius = 0.0f) const
    {
        g.fillRoundedRectangle (x, y, w, h, radius);
    }

    /** A filled arrowhead pointing at angleDeg, counted clockwise from 3 o'clock (-90 points
        up); JUCE's own angles start at 12 o'clock. */
    void arrowHead (juce::Point<float> tip, float angleDeg, float size) const
    {
        // Turns the caller's 3 o'clock angle into JUCE's. The base lies size behind the tip and is
        // 1.2 times size wide: tip (50, 12), angle -90 and size 20 give the base corners (38, 32)
        // and (62, 32).
        const auto a = juce::degreesToRadians (angleDeg + 90.0f);
        const auto back = tip.getPointOnCircumference (size, a + juce::MathConstants<float>::pi);
        const auto left = back.getPointOnCircumference (size * 0.6f, a - juce::MathConstants<float>::halfPi);
        const auto right = back.getPointOnCircumference (size * 0.6f, a + juce::MathConstants<float>::halfPi);
        fill ({ tip, left, right });
    }
};

using P = juce::Point<float>;
using Painter = std::function<void (const Pen&)>;

/** Undo: a head pointing back at the upper left, its line turning down round the right and
    back below it; redo is the same arrow mirrored. Unlike a chevron it does not read as
    "previous" or "next". */
void turnBackArrow (const Pen& p, bool mirrored)
{
    // Keeps the mirroring inside this call; drawGlyph's own scaling stays in force beneath it.
    juce::Graphics::ScopedSaveState state (p.g);
    // Maps x to 100 - x, so the tip at 6 moves to 94 and the glyph stays within its box. The shift
    // by unit is needed because scaling by -1 alone would put it left of the box.
    if (mirrored)
        p.g.addTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (unit, 0.0f));
    juce::Path shaft;
    shaft.startNewSubPath (30, 32);
    shaft.lineTo (62, 32);
    // Runs from 12 to 6 o'clock around (62, 55), starting at (62, 32), where the line above ended,
    // and finishing at (62, 78). As no new sub-path is started, shaft and bend are stroked as one
    // line.
    shaft.addCentredArc (62, 55, 23, 23, 0.0f, 0.0f, juce::MathConstants<float>::pi);
    shaft.lineTo (28, 78);
    p.path (shaft, bold);
    // The head spans x 6 to 34, so it covers the round cap of the shaft, which begins at 30.
    p.arrowHead ({ 6, 32 }, 180, 28);
}

// Keys must be lower case, because findPainter lowers the name it looks for. The table lives
// inside the function so that it exists before its first use, even from another static's
// initialiser, and pointers to its entries stay valid while the program runs.
const std::map<juce::String, Painter>& painters()
{
    static const std::map<juce::String, Painter> table = {
        { "ok", [] (const Pen& p) { p.line ({ { 22, 53 }, { 42, 72 }, { 79, 30 } }, bold); } },
        { "close", [] (const Pen& p) { p.line ({ { 30, 30 }, { 70, 70 } }); p.line ({ { 70, 30 }, { 30, 70 } }); } },
        { "minimise", [] (const Pen& p) { p.line ({ { 28, 66 }, { 72, 66 } }); } },
        { "maximise", [] (const Pen& p) { p.rect (28, 28, 44, 44, 3); p.line ({ { 28, 36 }, { 72, 36 } }, thin); } },
        { "plus", [] (const Pen& p) { p.line ({ { 50, 24 }, { 50, 76 } }); p.line ({ { 24, 50 }, { 76, 50 } }); } },
        { "minus", [] (const Pen& p) { p.line ({ { 24, 50 }, { 76, 50 } }); } },
        { "down", [] (const Pen& p) { p.line ({ { 28, 40 }, { 50, 62 }, { 72, 40 } }); } },
        { "up", [] (const Pen& p) { p.line ({ { 28, 60 }, { 50, 38 }, { 72, 60 } }); } },
        { "left", [] (const Pen& p) { p.line ({ { 60, 28 }, { 38, 50 }, { 60, 72 } }); } },
        { "right", [] (const Pen& p) { p.line ({ { 40, 28 }, { 62, 50 }, { 40, 72 } }); } },
        { "error",
          [] (const Pen& p)
          {
              p.box (44, 20, 12, 42, 6);
              p.dot (50, 77, 7);
          } },
        { "warning",
          [] (const Pen& p)
          {
              p.closed ({ { 50, 14 }, { 88, 82 }, { 12, 82 } }, thin);
              p.box (46, 36, 8, 26, 4);
              p.dot (50, 71, 5);
          } },
        { "info",
          [] (const Pen& p)
          {
              p.dot (50, 26, 7);
              p.box (44, 40, 12, 40, 5);
          } },
        { "save",
          [] (const Pen& p)
          {
              p.closed ({ { 22, 20 }, { 68, 20 }, { 80, 32 }, { 80, 80 }, { 22, 80 } }, thin);
              p.box (34, 20, 30, 18, 2);
              p.rect (32, 54, 38, 26, 2, thin);
          } },
        { "export",
          [] (const Pen& p)
          {
              p.line ({ { 20, 56 }, { 20, 82 }, { 80, 82 }, { 80, 56 } }, thin);
              p.line ({ { 50, 64 }, { 50, 26 } }, stroke);
              // The head reaches from y 12 back to 32 and so hides the end of the line at 26.
              // "import" overlaps its line and head in the same way.
              p.arrowHead ({ 50, 12 }, -90, 20);
          } },
        { "import",
          [] (const Pen& p)
          {
              p.line ({ { 20, 56 }, { 20, 82 }, { 80, 82 }, { 80, 56 } }, thin);
              p.line ({ { 50, 12 }, { 50, 52 } }, stroke);
              p.arrowHead ({ 50, 68 }, 90, 20);
          } },
        { "settings",
          [] (const Pen& p)
          {
              juce::Path gear;
              constexpr int teeth = 8;
              // Sixteen steps of 22.5 degrees alternate between radius 38 and 29. Each step adds
              // both its ends at one radius, so the change of radius at a shared angle draws the
              // flank of a tooth.
              for (int i = 0; i < teeth * 2; ++i)
              {
                  const auto a0 = juce::MathConstants<float>::twoPi * (float) i / (teeth * 2);
                  const auto a1 = juce::MathConstants<float>::twoPi * (float) (i + 1) / (teeth * 2);
                  const auto r = (i % 2 == 0) ? 38.0f : 29.0f;
                  const P c (50, 50);
                  if (i == 0)
                      gear.startNewSubPath (c.getPointOnCircumference (r, a0));
                  else
                      gear.lineTo (c.getPointOnCircumference (r, a0));
                  gear.lineTo (c.getPointOnCircumference (r, a1));
              }
              gear.closeSubPath();
              gear.addEllipse (37, 37, 26, 26);
              // Even-odd filling turns the inner ellipse into a hole, whichever way round it was
              // added.
              gear.setUsingNonZeroWinding (false);
              p.g.fillPath (gear);
          } },
        { "pedal",
          [] (const Pen& p)
          {
              // An expression pedal seen from the heel, as large and as centred as the glyphs
              // beside it on the toolbar: the treadle narrowing towards the toe, its ridges, the
              // base at the heel.
              p.closed ({ { 34, 16 }, { 66, 16 }, { 82, 72 }, { 18, 72 } });
              for (const auto y : { 30.0f, 44.0f, 58.0f })
              {
                  // Follows the slanting left edge, which goes from x 34 at y 16 to x 18 at y 72,
                  // and stays 10 units inside it. The ridge at y 30 runs from 40 to 60, the one at
                  // y 58 from 32 to 68.
                  const auto inset = 34.0f - 16.0f * (y - 16.0f) / 56.0f + 10.0f;
                  p.line ({ { inset, y }, { 100.0f - inset, y } }, thin);
              }
              p.box (12, 78, 76, 9, 3);
          } },
        { "drum",
          [] (const Pen& p)
          {
              p.g.drawEllipse (22, 40, 56, 16, thin);
              p.line ({ { 22, 48 }, { 22, 74 } }, thin);
              p.line ({ { 78, 48 }, { 78, 74 } }, thin);
              juce::Path bottom;
              // From 3 o'clock through 6 to 9 o'clock: the front half of the lower rim, joining
              // the two side lines at (78, 74) and (22, 74).
              bottom.addCentredArc (50, 74, 28, 8, 0, juce::MathConstants<float>::halfPi,
                                    juce::MathConstants<float>::halfPi * 3.0f, true);
              p.path (bottom, thin);
              p.line ({ { 30, 16 }, { 56, 44 } }, thin);
              p.line ({ { 72, 14 }, { 48, 44 } }, thin);
          } },
        { "image",
          [] (const Pen& p)
          {
              p.rect (16, 22, 68, 56, 5, thin);
              p.fill ({ { 22, 72 }, { 42, 44 }, { 56, 62 }, { 64, 54 }, { 78, 72 } });
              p.dot (66, 38, 7);
          } },
        { "usb",
          [] (const Pen& p)
          {
              p.line ({ { 50, 16 }, { 50, 80 } }, thin);
              p.arrowHead ({ 50, 10 }, -90, 14);
              p.line ({ { 50, 62 }, { 30, 48 }, { 30, 38 } }, thin);
              p.line ({ { 50, 54 }, { 70, 42 }, { 70, 32 } }, thin);
              p.dot (30, 34, 6);
              p.box (64, 24, 12, 12);
              p.dot (50, 82, 8);
          } },
        { "play", [] (const Pen& p) { p.fill ({ { 32, 22 }, { 78, 50 }, { 32, 78 } }); } },
        { "stop", [] (const Pen& p) { p.box (28, 28, 44, 44, 4); } },
        { "record", [] (const Pen& p) { p.dot (50, 50, 24); } },
        { "pause",
          [] (const Pen& p)
          {
              p.box (30, 24, 14, 52, 3);
              p.box (56, 24, 14, 52, 3);
          } },
        { "loop",
          [] (const Pen& p)
          {
              p.arc (50, 50, 28, 20, 160);
              // The arrow angle equals the arc's end angle. A clockwise path heads 90 degrees
              // beyond its position, and arrowHead counts from 3 o'clock, 90 degrees later than
              // arc, so the two offsets cancel. The second head's -20 is 340 written the short
              // way.
              p.arrowHead (P (50, 50).getPointOnCircumference (28, juce::degreesToRadians (160.0f)), 160, 16);
              p.arc (50, 50, 28, 200, 340);
              p.arrowHead (P (50, 50).getPointOnCircumference (28, juce::degreesToRadians (340.0f)), -20, 16);
          } },
        { "undo", [] (const Pen& p) { turnBackArrow (p, false); } },
        { "redo", [] (const Pen& p) { turnBackArrow (p, true); } },
        { "fxloop",
          [] (const Pen& p)
          {
              // A send/return loop: the signal leaves the line, runs up, across and back down
              // to it, the way round marked by its arrows.
              p.line ({ { 6, 82 }, { 26, 82 }, { 26, 20 }, { 74, 20 }, { 74, 82 }, { 94, 82 } }, thin);
              // These heads sit along the line, not at its ends. With size 22 they are about 26
              // units wide, which makes them stand out from the 7 unit stroke.
              p.arrowHead ({ 26, 44 }, -90, 22);
              p.arrowHead ({ 60, 20 }, 0, 22);
              p.arrowHead ({ 74, 66 }, 90, 22);
          } },
        { "refresh",
          [] (const Pen& p)
          {
              // Turning clockwise: the head runs on past the arc's end into the gap at the top.
              p.arc (50, 50, 28, 40, 320);
              // The head's base lies 18 units behind its tip and the arc ends about 13.5 behind
              // it, so the two overlap without a gap.
              p.arrowHead (P (50, 50).getPointOnCircumference (28, juce::degreesToRadians (348.0f)), -12, 18);
          } },
        { "tap",
          [] (const Pen& p)
          {
              p.dot (50, 50, 12);
              p.circle (50, 50, 24, thin);
              // This arc and the next lie above and below the ring and leave its sides open.
              p.arc (50, 50, 38, -50, 50, thin);
              p.arc (50, 50, 38, 130, 230, thin);
          } },
        { "serial",
          [] (const Pen& p)
          {
              p.box (8, 38, 20, 24, 4);
              p.box (40, 38, 20, 24, 4);
              p.box (72, 38, 20, 24, 4);
              p.line ({ { 28, 50 }, { 40, 50 } }, thin);
              p.line ({ { 60, 50 }, { 72, 50 } }, thin);
          } },
        { "parallel",
          [] (const Pen& p)
          {
              p.box (38, 18, 24, 22, 4);
              p.box (38, 60, 24, 22, 4);
              // This line carries the input and the upper branch; the next starts again at the
              // split, (22, 50). Heights 29 and 71 are the middles of the two boxes.
              p.line ({ { 6, 50 }, { 22, 50 }, { 22, 29 }, { 38, 29 } }, thin);
              p.line ({ { 22, 50 }, { 22, 71 }, { 38, 71 } }, thin);
              p.line ({ { 62, 29 }, { 78, 29 }, { 78, 50 }, { 94, 50 } }, thin);
              p.line ({ { 62, 71 }, { 78, 71 }, { 78, 50 } }, thin);
          } },
        { "mic",
          [] (const Pen& p)
          {
              p.box (38, 12, 24, 44, 12);
              // The lower half of a circle, open at the top to hold the capsule. Its lowest point
              // is (50, 68), where the stand begins.
              p.arc (50, 46, 22, 90, 270, thin);
              p.line ({ { 50, 68 }, { 50, 84 } }, thin);
              p.line ({ { 36, 86 }, { 64, 86 } }, thin);
          } },
        { "speaker",
          [] (const Pen& p)
          {
              p.fill ({ { 16, 40 }, { 34, 40 }, { 56, 20 }, { 56, 80 }, { 34, 60 }, { 16, 60 } });
              // Both arcs are centred on 3 o'clock, so the waves open to the right of the cone.
              p.arc (56, 50, 16, 45, 135, thin);
              p.arc (56, 50, 30, 45, 135, thin);
          } },
        { "guitar",
          [] (const Pen& p)
          {
              p.g.fillEllipse (16, 50, 34, 34);
              p.g.fillEllipse (26, 36, 26, 26);
              p.line ({ { 44, 52 }, { 82, 14 } }, thin);
              p.box (76, 8, 14, 14, 3);
          } },
        { "person",
          [] (const Pen& p)
          {
              // Filled and apart, head and shoulders still read as a figure at 14 pixels.
              p.dot (50, 26, 19);
              juce::Path shoulders;
              // Only the two upper corners are rounded. The shape starts at y 55 and the head ends
              // at 45; that gap of 10 units is still 1.4 pixels in a 14 pixel icon.
              shoulders.addRoundedRectangle (13.0f, 55.0f, 74.0f, 37.0f, 27.0f, 27.0f, true, true, false, false);
              p.g.fillPath (shoulders);
          } },
        { "note",
          [] (const Pen& p)
          {
              p.g.fillEllipse (22, 62, 24, 18);
              // Stem and flag are one line that ends back on the stem at (44, 30), so the flag
              // closes without a second stroke.
              p.line ({ { 44, 70 }, { 44, 18 }, { 74, 26 }, { 74, 38 }, { 44, 30 } }, thin);
          } },
        { "list",
          [] (const Pen& p)
          {
              for (float y : { 28.0f, 50.0f, 72.0f })
              {
                  p.dot (24, y, 6);
                  p.line ({ { 38, y }, { 80, y } }, thin);
              }
          } },
        { "folder",
          [] (const Pen& p)
          {
              p.closed ({ { 14, 28 }, { 40, 28 }, { 48, 36 }, { 86, 36 }, { 86, 78 }, { 14, 78 } }, thin);
          } },
        { "delete",
          [] (const Pen& p)
          {
              p.line ({ { 20, 26 }, { 80, 26 } }, thin);
              p.line ({ { 40, 26 }, { 42, 16 }, { 58, 16 }, { 60, 26 } }, thin);
              p.closed ({ { 26, 32 }, { 74, 32 }, { 70, 84 }, { 30, 84 } }, thin);
              p.line ({ { 42, 44 }, { 42, 72 } }, thin * 0.7f);
              p.line ({ { 58, 44 }, { 58, 72 } }, thin * 0.7f);
          } },
        { "power",
          [] (const Pen& p)
          {
              // Stops 35 degrees short of the top on either side, leaving a gap of 70 degrees for
              // the upright stroke.
              p.arc (50, 54, 28, 35, 325);
              p.line ({ { 50, 14 }, { 50, 48 } });
          } },
        { "wave",
          [] (const Pen& p)
          {
              juce::Path w;
              w.startNewSubPath (12, 50);
              // One full sine period over the 76 units from x 12 to 88. The sine is subtracted
              // because y grows downwards, so the curve first rises to about y 26 and then dips to
              // about 74.
              for (int x = 12; x <= 88; x += 2)
                  w.lineTo ((float) x, 50.0f - 24.0f * std::sin ((float) (x - 12) / 76.0f * juce::MathConstants<float>::twoPi));
              p.path (w, thin);
          } },
        { "eq",
          [] (const Pen& p)
          {
              const float xs[] = { 26, 50, 74 };
              const float ys[] = { 60, 34, 52 };
              for (int i = 0; i < 3; ++i)
              {
                  p.line ({ { xs[i], 16 }, { xs[i], 84 } }, thin * 0.6f);
                  // The cap is centred on its slot and on the height in ys, where a smaller value
                  // sits higher: the middle cap, at 34, is the highest.
                  p.box (xs[i] - 10, ys[i] - 6, 20, 12, 3);
              }
          } },
        { "fader",
          [] (const Pen& p)
          {
              // A level fader: its slot, a scale whose marks grow towards the top, the cap.
              p.line ({ { 50, 10 }, { 50, 90 } }, thin * 0.7f);
              for (int i = 0; i < 7; ++i)
              {
                  const auto y = 14.0f + 12.0f * (float) i;
                  // Marks shrink from 21 units at the top to 6 at the bottom. They grow outwards
                  // from x 34 and 66, so their inner ends stay aligned beside the slot.
                  const auto length = 6.0f + 2.5f * (float) (6 - i);
                  p.line ({ { 34.0f - length, y }, { 34.0f, y } }, thin * 0.55f);
                  p.line ({ { 66.0f, y }, { 66.0f + length, y } }, thin * 0.55f);
              }
              p.box (36, 31, 28, 18, 4);
          } },
        { "knob",
          [] (const Pen& p)
          {
              p.circle (50, 50, 30, thin);
              p.line ({ { 50, 50 }, { 50, 24 } }, thin);
              // Leaves 80 degrees open at the bottom, like the end stops of a real knob.
              p.arc (50, 50, 42, -140, 140, thin * 0.6f);
          } },
        { "lock",
          [] (const Pen& p)
          {
              p.box (24, 44, 52, 40, 6);
              p.arc (50, 44, 18, -90, 90, thin);
              p.line ({ { 32, 44 }, { 32, 36 } }, thin);
              p.line ({ { 68, 44 }, { 68, 36 } }, thin);
          } },
        { "metronome",
          [] (const Pen& p)
          {
              p.closed ({ { 36, 14 }, { 64, 14 }, { 80, 84 }, { 20, 84 } }, thin);
              p.line ({ { 50, 70 }, { 70, 24 } }, thin);
              p.line ({ { 28, 66 }, { 72, 66 } }, thin * 0.7f);
          } },
        { "headphones",
          [] (const Pen& p)
          {
              // The band's ends, (18, 56) and (82, 56), fall inside the two ear cups, which hide
              // its caps.
              p.arc (50, 56, 32, -90, 90, thin);
              p.box (12, 54, 16, 28, 5);
              p.box (72, 54, 16, 28, 5);
          } },
        { "home",
          [] (const Pen& p)
          {
              p.closed ({ { 50, 16 }, { 84, 46 }, { 74, 46 }, { 74, 82 }, { 26, 82 }, { 26, 46 }, { 16, 46 } }, thin);
          } },
        { "tuner",
          [] (const Pen& p)
          {
              p.arc (50, 70, 40, -70, 70, thin);
              // The needle starts at the centre of the scale's arc and is about 38 units long
              // against a radius of 40, so it just touches the scale, some 18 degrees right of the
              // middle.
              p.line ({ { 50, 70 }, { 62, 34 } }, thin);
              p.dot (50, 70, 6);
          } },
        { "bolt", [] (const Pen& p) { p.fill ({ { 56, 10 }, { 24, 56 }, { 46, 56 }, { 40, 90 }, { 76, 40 }, { 54, 40 } }); } },
        { "cabinet",
          [] (const Pen& p)
          {
              p.rect (16, 14, 68, 72, 5, thin);
              p.circle (50, 50, 22, thin);
              p.dot (50, 50, 7);
          } },
        { "amp",
          [] (const Pen& p)
          {
              p.rect (12, 26, 76, 50, 5, thin);
              p.line ({ { 12, 44 }, { 88, 44 } }, thin * 0.7f);
              for (float x : { 26.0f, 40.0f, 54.0f, 68.0f })
                  p.dot (x, 35, 4);
          } },
        { "chain",
          [] (const Pen& p)
          {
              p.rect (10, 38, 36, 24, 12, thin);
              p.rect (54, 38, 36, 24, 12, thin);
              // Bridges the gap from 46 to 54 and runs 10 units into each link, so the two read as
              // joined.
              p.line ({ { 36, 50 }, { 64, 50 } }, thin);
          } },
    };
    return table;
}

// Other names for the glyphs above. Only one step is followed, so each value must be a key of
// painters() and not another alias; keys are lower case here too.
const std::map<juce::String, juce::String>& aliases()
{
    static const std::map<juce::String, juce::String> table = {
        { "check", "ok" },        { "succeed", "ok" },       { "success", "ok" },      { "x", "close" },
        { "cross", "close" },     { "minimize", "minimise" }, { "maximize", "maximise" }, { "setting", "settings" },
        { "gear", "settings" },   { "trash", "delete" },      { "bin", "delete" },      { "picture", "image" },
        { "exclaim", "error" },   { "fail", "error" },        { "link", "chain" },        { "connected", "usb" },    { "disconnected", "usb" },      { "cab", "cabinet" },
        { "tempo", "metronome" }, { "loop", "loop" },         { "expression", "pedal" }, { "rec", "record" },
        { "microphone", "mic" },  { "volume", "speaker" },    { "preset", "list" },      { "arrow", "down" },
    };
    return table;
}

// Ignores case and tries aliases first, so an alias would hide a painter of the same name. The
// result points into the static table; null means that no such glyph exists.
const Painter* findPainter (const juce::String& name)
{
    auto key = name.toLowerCase();
    if (auto a = aliases().find (key); a != aliases().end())
        key = a->second;
    auto it = painters().find (key);
    return it == painters().end() ? nullptr : &it->second;
}
} // namespace

// Returns false and draws nothing when the name is unknown or the box is empty, so a caller can
// put something else in its place.
bool drawGlyph (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> box, juce::Colour colour)
{
    auto* painter = findPainter (name);
    if (painter == nullptr || box.isEmpty())
        return false;

    // The shorter side sets the scale. A 60 x 20 box at the origin gives size 20 and a drawing
    // origin of (20, 0), so glyph point (50, 50) lands on (30, 10), the centre of the box.
    const auto size = juce::jmin (box.getWidth(), box.getHeight());
    const auto origin = box.getCentre() - juce::Point<float> (size * 0.5f, size * 0.5f);

    // Restores the caller's transform and colour on return, whatever the painter did.
    juce::Graphics::ScopedSaveState state (g);
    // Scaling has to come before the shift; the other way round the origin would be scaled as well
    // and the glyph would land away from its box.
    g.addTransform (juce::AffineTransform::scale (size / unit).translated (origin));
    g.setColour (colour);
    (*painter) (Pen { g });
    return true;
}

// Lists the painters' own names in the map's sorted order; aliases are left out.
juce::StringArray glyphNames()
{
    juce::StringArray names;
    for (const auto& [name, painter] : painters())
        names.add (name);
    return names;
}

// Tries the parts from left to right and takes the first that names a glyph:
// "button_save_down.png" gives "save", although "down" is a glyph as well. Returns an empty string
// when no part fits.
juce::String glyphFromName (const juce::String& fileName)
{
    auto base = fileName.upToLastOccurrenceOf (".", false, false);
    juce::StringArray parts;
    parts.addTokens (base, "_", "");
    for (auto& part : parts)
    {
        // Single letters are mostly state markers, and "x" would otherwise match the alias for
        // "close". "Image" has to be skipped because it would match the "image" glyph before a
        // later part was tried.
        if (part.length() < 2 || part == "button" || part == "window" || part == "Image" || part == "ToolBar"
            || part == "Status")
            continue;
        // Returns the part itself and not the glyph behind an alias:
        // "ToolBar_Image_Status_Connected.png" gives "connected", which drawGlyph later resolves
        // to "usb".
        if (findPainter (part) != nullptr)
            return part.toLowerCase();
    }
    return {};
}
} // namespace artgen
