/*
 * Converts between raw controller values, proportions, decibels, angles, pixels and picture frames
 * for the widgets. Many conversions are a pair of steps: proportionOf turns a value into a clamped
 * 0..1 share of its range, and valueAt spreads a share over another range. Results that must be
 * whole values often go through truncateValue, so that a value turned into a position can be read
 * back unchanged. The functions keep no state between calls; a circular drag therefore needs its
 * last angle handed back by the caller.
 */
#include "widgets/WidgetMath.h"

#include <cmath>

namespace WidgetMath
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double pi = juce::MathConstants<double>::pi;

// Float arithmetic can land a hair below a whole value (49.99998 for 50); values computed
// back from positions are truncated, so nudge them by less than any real step.
constexpr double truncationSlack = 1.0e-3;

// Keeps rounding noise from costing a whole step: 10.0004 gives 10, while 10.01 still gives 11.
int ceilWithSlack (double v) noexcept { return (int) std::ceil (v - truncationSlack); }

double clamp01 (double v) noexcept
{
    // Comparisons with NaN are false, so jlimit alone would let it through.
    if (std::isnan (v))
        return 0.0;
    return juce::jlimit (0.0, 1.0, v);
}

double smallestAngleBetween (double a, double b) noexcept
{
    // Also compares across the zero point: 0.1 and twoPi - 0.1 are 0.2 apart. Adding a single turn
    // is enough for angles less than two turns apart.
    return juce::jmin (std::abs (a - b), std::abs (a + twoPi - b), std::abs (b + twoPi - a));
}

// Both level axes of the compressor plot.
constexpr float plotTopDb = 0.0f;

constexpr double thresholdLowDb = -40.0;
constexpr double thresholdHighDb = 0.0;
constexpr double ratioLow = 2.0;
constexpr double ratioHigh = 20.0;
constexpr double gainHighDb = 40.0;

constexpr double rawValueMax = 100.0;

constexpr double eqGainMinDb = -15.0;
constexpr double eqGainMaxDb = 15.0;
constexpr double eqQMin = 0.2;
constexpr double eqQMax = 2.0;
constexpr float eqMinHz = 20.0f;
constexpr float eqMaxHz = 22000.0f;
constexpr float eqPointTop = 61.0f;
constexpr float eqPointBottom = 220.0f;
constexpr float eqBracketOuter = 33.0f;
constexpr float eqBracketInner = 10.0f;
constexpr int eqPlotMargin = 5;
} // namespace

int truncateValue (double v) noexcept
{
    if (std::isnan (v))
        return 0;
    return (int) (v + (v >= 0.0 ? truncationSlack : -truncationSlack));
}

double proportionOf (double start, double end, double value) noexcept
{
    // Written as a negation so that a NaN bound is caught along with an empty or reversed range;
    // the division below then has a positive divisor.
    if (! (end > start))
        return 0.0;
    return clamp01 ((value - start) / (end - start));
}

// Does not clamp, so a proportion outside 0..1 gives a value outside the range.
double valueAt (double start, double end, double proportion) noexcept { return start + proportion * (end - start); }

double snapToLegalValue (double start, double end, double interval, double value) noexcept
{
    // Steps are counted from start, and halves go up: with start 0 and interval 5, 12.5 becomes
    // 15. The limit comes afterwards, so with an end of 14 the result is 14, although that is not
    // a whole step.
    if (interval > 0.0)
        value = start + interval * std::floor ((value - start) / interval + 0.5);

    return (value <= start || end <= start) ? start : (value >= end ? end : value);
}

int wheelStep (float deltaY) noexcept
{
    // Rounds away from zero, so that the slightest wheel movement counts as a full step: 0.1 gives
    // 1, -0.1 gives -1 and 0 stays 0.
    return deltaY > 0.0f ? (int) std::ceil (deltaY) : (int) std::floor (deltaY);
}

juce::String formatTwoDecimals (double value, const juce::String& suffix)
{
    constexpr double halfHundredth = 0.005;
    // Without this, -0.004 would be printed as "-0.00".
    if (std::abs (value) < halfHundredth || std::isnan (value))
        value = 0.0;
    return juce::String::formatted ("%.2f", value) + suffix;
}

// Shifts the degrees by half a turn: -180 becomes 0, 0 becomes pi and 180 becomes 2 pi.
double knobAngleRadians (float degrees) noexcept { return ((double) degrees / 180.0 + 1.0) * pi; }

int knobFrame (double proportion, float startAngle, float endAngle) noexcept
{
    const auto span = (double) endAngle - (double) startAngle;
    // The sweep and the start angle are rounded up separately, which can give one frame more than
    // rounding their sum.
    auto frame = ceilWithSlack (span / degreesPerKnobFrame * clamp01 (proportion))
                 + ceilWithSlack ((double) startAngle / degreesPerKnobFrame);
    // The remainder keeps the sign of a negative frame, as a negative start angle can give, hence
    // the added turn below.
    frame %= knobFramesPerTurn;
    if (frame < 0)
        frame += knobFramesPerTurn;
    return frame;
}

juce::Rectangle<int> filmstripFrame (int frame, int framesPerRow, int pictureWidth, int pictureHeight) noexcept
{
    if (framesPerRow <= 0 || frame < 0)
        return {};

    // Frames are square, with the side taken from the width. A 400-pixel picture with 4 per row
    // has frames of 100, and frame 5 starts at (100, 100). A frame that would reach below the
    // picture gives an empty rectangle.
    const auto size = pictureWidth / framesPerRow;
    const juce::Rectangle<int> r ((frame % framesPerRow) * size, (frame / framesPerRow) * size, size, size);
    if (size <= 0 || r.getBottom() > pictureHeight)
        return {};
    return r;
}

double linearDragProportion (double proportionAtPress, juce::Point<float> press, juce::Point<float> now) noexcept
{
    // Moving right or up raises the value; y is subtracted the other way round because it grows
    // downwards.
    const auto d = (double) (now.x - press.x) + (double) (press.y - now.y);
    return clamp01 (proportionAtPress + d * dragProportionPerPixel);
}

CircularDragStep circularDrag (float dx, float dy, double lastAngle, bool draggedSincePress,
                               double startRadians, double endRadians) noexcept
{
    CircularDragStep step;
    // Close to the centre a tiny movement would swing the angle widely, so the step goes back with
    // its defaults.
    if (dx * dx + dy * dy <= circularDeadZone * circularDeadZone)
        return step;

    // With these arguments the angle is 0 straight up and grows clockwise; a point straight to the
    // right gives pi / 2.
    auto angle = std::atan2 ((double) dx, (double) -dy);
    while (angle < 0.0)
        angle += twoPi;

    if (draggedSincePress)
    {
        // A jump of more than half a turn means the pointer crossed the top. From 6.2 to 0.1 the
        // angle becomes about 6.38, so the drag goes on upwards instead of falling back to the
        // start.
        if (std::abs (angle - lastAngle) > pi)
            angle += angle >= lastAngle ? -twoPi : twoPi;

        // Limits just the side the drag is heading for; jmax and jmin find that limit even when
        // the start is the larger angle.
        if (angle >= lastAngle)
            angle = juce::jmin (angle, juce::jmax (startRadians, endRadians));
        else
            angle = juce::jmax (angle, juce::jmin (startRadians, endRadians));
    }
    else
    {
        // A range that never reaches past start + 2 pi would loop for ever on a bad start.
        for (int turns = 0; angle < startRadians && turns < 8; ++turns)
            angle += twoPi;

        // The pointer is in the gap between the two ends, so take the nearer one. For a range of
        // 1.2 pi to 2.8 pi, a press at 0.9 pi has been raised to 2.9 pi: 0.1 pi from the end and
        // 0.3 pi from the start, so the end wins.
        if (angle > endRadians)
            angle = smallestAngleBetween (angle, startRadians) <= smallestAngleBetween (angle, endRadians)
                        ? startRadians
                        : endRadians;
    }

    step.ignored = false;
    step.angle = angle;
    step.proportion = clamp01 ((angle - startRadians) / (endRadians - startRadians));
    return step;
}

int sideKnobFrame (int value) noexcept
{
    // Scales by the number of frames, not by the last index, so the frames share the range about
    // evenly. Value 100 lands one past the last frame, which the limit below brings back.
    const auto f = truncateValue (valueAt (0.0, (double) sideKnobFrames, proportionOf (0.0, rawValueMax, value)));
    return juce::jlimit (0, sideKnobFrames - 1, f);
}

juce::Rectangle<int> sideKnobSource (int frame, int pictureWidth, int pictureHeight) noexcept
{
    const auto w = pictureWidth / sideKnobColumns;
    const auto h = pictureHeight / sideKnobRows;
    return { (frame % sideKnobColumns) * w, (frame / sideKnobColumns) * h, w, h };
}

int faderThumbY (double start, double end, double value, float travelTop, float travelBottom) noexcept
{
    // Turned over, since high values sit at the top. With 0..100 over a travel of 200, value 25
    // gives 0.75 and 150, measured from the top of the travel; faderValueAt turns 150 back into
    // 25.
    const auto q = proportionOf (start, end, end - value);
    return (int) ((double) (travelBottom - travelTop) * q);
}

double faderValueAt (double start, double end, float thumbY, float travelTop, float travelBottom) noexcept
{
    const auto travel = (double) (travelBottom - travelTop);
    const auto q = travel > 0.0 ? clamp01 ((double) thumbY / travel) : 0.0;
    return end - valueAt (start, end, q);
}

float dragThumbPosition (int mouse, int thumbSize, float travelStart, float travelEnd) noexcept
{
    const auto target = (float) (mouse - thumbSize / 2);
    if (travelStart > target)
        return travelStart;
    return juce::jmin (travelEnd, target);
}

int barThumbX (double start, double end, double value, float travelStart, float travelEnd) noexcept
{
    return (int) ((double) (travelEnd - travelStart) * proportionOf (start, end, value));
}

int barValueAt (double start, double end, float thumbX, float travelStart, float travelEnd) noexcept
{
    const auto travel = (double) (travelEnd - travelStart);
    const auto q = travel > 0.0 ? clamp01 ((double) thumbX / travel) : 0.0;
    return truncateValue (valueAt (start, end, q));
}

double travelProportion (float position, float travelStart, float travelEnd) noexcept
{
    return proportionOf (travelStart, travelEnd, position);
}

int travelPosition (double proportion, float travelStart, float travelEnd) noexcept
{
    // Includes travelStart, unlike barThumbX, whose result is a distance from the start of the
    // travel.
    return (int) ((double) (travelEnd - travelStart) * clamp01 (proportion) + (double) travelStart);
}

int rawValueAt (double proportion) noexcept { return truncateValue (rawValueMax * clamp01 (proportion)); }

double patchLevelMinShown (double p) noexcept { return valueAt (0.0, 50.0, p); }
double patchLevelMaxShown (double p) noexcept { return valueAt (51.0, 100.0, p); }
double patchLevelLevelShown (double p) noexcept { return valueAt (-12.0, 12.0, p); }

double sendReturnValue (double p) noexcept { return rawValueMax - valueAt (0.0, rawValueMax, p); }

double sendReturnDecibels (double p) noexcept
{
    const auto db = valueAt (-15.0, 15.0, p);
    // The top of the travel is the positive end: 0 gives 15 dB and 1 gives -15 dB. The test for
    // zero avoids a negative zero in the middle.
    return db == 0.0 ? 0.0 : -db;
}

// Neither this nor volumeValueAt offsets by rangeMin or minX in the scaling, so the two undo each
// other for ranges and travels that start at 0, as the volume bar passes them.
float volumeThumbX (float volume, float rangeMin, float rangeMax, float minX, float maxX) noexcept
{
    const auto span = rangeMax - rangeMin;
    if (! (span > 0.0f))
        return minX;
    return juce::jlimit (minX, maxX, volume / span * (maxX - minX));
}

int volumeValueAt (float thumbX, float rangeMin, float rangeMax, float minX, float maxX) noexcept
{
    const auto travel = maxX - minX;
    if (! (travel > 0.0f))
        return 0;
    return truncateValue ((double) thumbX / (double) travel * (double) (rangeMax - rangeMin));
}

// Linear around the middle: 50 gives 0 dB, 75 gives 6 dB and 100 gives 12 dB.
double volumeDecibels (int value) noexcept { return valueAt (-12.0, 12.0, proportionOf (0.0, rawValueMax, value)); }

int frameForValue (double value, double lastFrame) noexcept
{
    // A negative last frame means there is no frame to show, and -1 reports that to the caller.
    if (lastFrame < 0.0)
        return -1;
    return truncateValue (valueAt (0.0, lastFrame, proportionOf (0.0, rawValueMax, value)));
}

int wahLightCount (int level) noexcept
{
    constexpr int firstLight = 2;
    constexpr int step = 25;
    constexpr int maxLights = 5;
    if (level < firstLight)
        return 0;
    // Levels 2 to 24 light one, 25 lights two and 100 lights five; the limit matters from 125
    // upwards.
    return juce::jmin (maxLights, 1 + level / step);
}

CompressorSettings compressorSettings (int thresholdValue, int ratioValue, int gainValue) noexcept
{
    CompressorSettings s;
    s.thresholdDb = (float) valueAt (thresholdLowDb, thresholdHighDb, proportionOf (0.0, rawValueMax, thresholdValue));
    s.ratio = (float) valueAt (ratioLow, ratioHigh, proportionOf (0.0, rawValueMax, ratioValue));
    s.gainDb = (float) valueAt (0.0, gainHighDb, proportionOf (0.0, rawValueMax, gainValue));
    return s;
}

// Points run from left to right in decibels: slope 1 up to the knee, a quadratic bend through it
// and slope 1 / ratio after it. The gain lifts them all equally. With a threshold near 0 dB the
// knee reaches past the plot, and compressorPixel pulls such points to the edge.
juce::Array<juce::Point<float>> compressorCurve (const CompressorSettings& s)
{
    const auto t = s.thresholdDb;
    const auto r = s.ratio;
    const auto g = s.gainDb;
    const auto w = compressorKneeDb;
    const auto kneeStart = t - w / 2.0f;

    juce::Array<juce::Point<float>> points;
    points.ensureStorageAllocated (compressorCurvePoints);
    points.add ({ compressorFloorDb, compressorFloorDb + g });
    points.add ({ kneeStart, kneeStart + g });

    for (int i = 0; i < compressorKneeSteps; ++i)
    {
        const auto x = kneeStart + (float) i * w / (float) compressorKneeSteps;
        // Distance into the knee, from 0 at its start to w at its end. At 0 the bend adds nothing
        // and meets the straight part; at w it would give t + w / (2r) + g, the point added after
        // the loop, so the line has no jump.
        const auto over = x - t + w / 2.0f;
        points.add ({ x, x + g + (1.0f / r - 1.0f) * over * over / (2.0f * w) });
    }

    points.add ({ t + w / 2.0f, w / 2.0f / r + t + g });
    // With threshold -20, ratio 11 and no gain, the curve ends at 20 / 11 - 20, about -18.2 dB.
    points.add ({ plotTopDb, (plotTopDb - t) / r + t + g });
    return points;
}

juce::Array<juce::Point<float>> compressorMarkers (const CompressorSettings& s)
{
    juce::Array<juce::Point<float>> markers;
    // The corner a curve without a knee would have, so for ratios above 1 this marker sits
    // slightly above the rounded line; the second one falls on the curve's last point.
    markers.add ({ s.thresholdDb, s.thresholdDb + s.gainDb });
    markers.add ({ plotTopDb, (plotTopDb - s.thresholdDb) / s.ratio + s.thresholdDb + s.gainDb });
    return markers;
}

juce::Point<float> compressorPixel (juce::Point<float> db, float width, float height, float inset) noexcept
{
    const auto px = (float) proportionOf (compressorFloorDb, plotTopDb, db.x);
    const auto py = (float) proportionOf (compressorFloorDb, plotTopDb, db.y);
    // The inset applies at the right and the top: 0 dB lands at width - inset and at y = inset,
    // which leaves room for a dot of that radius. The floor lands at x 0 and at the full height.
    return { px * (width - inset), (1.0f - py) * (height - inset) + inset };
}

float eqGainForValue (double value) noexcept
{
    return (float) valueAt (eqGainMinDb, eqGainMaxDb, proportionOf (0.0, rawValueMax, value));
}

int eqValueForGain (float gainDb) noexcept
{
    return truncateValue (rawValueMax * proportionOf (eqGainMinDb, eqGainMaxDb, gainDb));
}

float eqQForValue (double value) noexcept
{
    return (float) valueAt (eqQMin, eqQMax, proportionOf (0.0, rawValueMax, value));
}

int eqValueForQ (float q) noexcept { return truncateValue (rawValueMax * proportionOf (eqQMin, eqQMax, q)); }

float EqAxis::xForFrequency (float hz) const noexcept
{
    // Pixels per unit of natural logarithm, so equal frequency ratios take equal widths: 20 Hz is
    // at left, 22000 Hz at left + width and about 663 Hz halfway. Zero or negative input counts as
    // 20 Hz, as it has no logarithm.
    const auto k = (double) width / (std::log ((double) eqMaxHz) - std::log ((double) eqMinHz));
    const auto f = hz > 0.0f ? (double) hz : (double) eqMinHz;
    return (float) ((double) left + k * (std::log (f) - std::log ((double) eqMinHz)));
}

float EqAxis::frequencyForX (float x) const noexcept
{
    const auto k = (double) width / (std::log ((double) eqMaxHz) - std::log ((double) eqMinHz));
    if (! (k > 0.0))
        return eqMinHz;
    return (float) std::exp (((double) x - (double) left) / k + std::log ((double) eqMinHz));
}

EqAxis eqAxisFor (int width, int minus88Width, int twentyKWidth) noexcept
{
    EqAxis axis;
    axis.left = (float) (eqPlotMargin + minus88Width);
    // The axis ends half of twentyKWidth before the right edge: width 300 with labels of 30 and 20
    // gives left 35 and width 255. At least 1 keeps the scale positive for both conversions.
    axis.width = (float) juce::jmax (1, width - eqPlotMargin - minus88Width - twentyKWidth / 2);
    return axis;
}

int eqPointYForGain (float gainDb) noexcept
{
    // High gain is at the top: 15 dB gives 61, -15 dB gives 220 and 0 dB gives 140, cut from
    // 140.5. Because of that cut, eqGainForPointY reads 140 back as about 0.09 dB.
    return (int) valueAt (eqPointTop, eqPointBottom, 1.0 - proportionOf (eqGainMinDb, eqGainMaxDb, gainDb));
}

float eqGainForPointY (float pointY) noexcept
{
    return (float) (eqGainMaxDb - valueAt (eqGainMinDb, eqGainMaxDb, proportionOf (eqPointTop, eqPointBottom, pointY))
                    + eqGainMinDb);
}

float eqLeftBracketX (float centreX, float q) noexcept
{
    // A higher Q draws the bracket closer to the centre: 33 pixels away at 0.2, 21.5 at 1.1 and 10
    // at 2.
    return (centreX - eqBracketOuter) + (eqBracketOuter - eqBracketInner) * (float) proportionOf (eqQMin, eqQMax, q);
}

float eqQForLeftBracket (float x, float centreX) noexcept
{
    const auto from = centreX - eqBracketOuter;
    const auto to = centreX - eqBracketInner;
    // Keeps a drag beyond either end at the Q limits, since valueAt does not clamp.
    x = juce::jlimit (from, to, x);
    return (float) valueAt (eqQMin, eqQMax, (double) (x - from) / (double) (to - from));
}

float eqQForRightBracket (float x, float centreX) noexcept
{
    const auto from = centreX + eqBracketInner;
    const auto to = centreX + eqBracketOuter;
    x = juce::jlimit (from, to, x);
    // Mirrors the left side: here the inner end is the low x, so the value is reflected within the
    // range to give 2 at 10 pixels and 0.2 at 33.
    return (float) (eqQMax - valueAt (eqQMin, eqQMax, (double) (x - from) / (double) (to - from)) + eqQMin);
}
} // namespace WidgetMath
