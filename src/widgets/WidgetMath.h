#pragma once

#include <juce_graphics/juce_graphics.h>

/** Value mapping and hit-testing of the widgets, as pure functions.

    Paint and mouse code call these, so every number a widget shows or sends can be checked
    without a screen. All ranges here are linear. Proportions are clamped to 0..1, which is
    also what keeps a value the device sends outside a widget's range from indexing past a
    filmstrip or a picture list.
*/
namespace WidgetMath
{
/** Knob drags and wah drags: proportion per pixel (200 pixels span the range). */
constexpr double dragProportionPerPixel = 0.005;
/** Knob filmstrips: degrees per frame and frames in a full turn. */
constexpr double degreesPerKnobFrame = 3.0;
constexpr int knobFramesPerTurn = 120;
/** Side-knob filmstrip: 10 columns, 5 rows. */
constexpr int sideKnobColumns = 10;
constexpr int sideKnobRows = 5;
constexpr int sideKnobFrames = sideKnobColumns * sideKnobRows;
/** A circular drag within this many pixels of the centre is ignored. */
constexpr float circularDeadZone = 5.0f;

/** Truncates toward zero, taking a value within a thousandth below a whole number as that
    whole number (floating-point noise such as 34.999999 for 35). NaN gives 0. */
int truncateValue (double value) noexcept;

/** (value - start) / (end - start), clamped to 0..1; 0 for an empty or inverted range. */
double proportionOf (double start, double end, double value) noexcept;

/** start + proportion x (end - start). */
double valueAt (double start, double end, double proportion) noexcept;

/** Snaps to start + interval x floor((v - start) / interval + 0.5) (no snapping for an
    interval of 0 or less), then to the range: at or below start, or any value when end is
    not above start, gives start; at or above end gives end. */
double snapToLegalValue (double start, double end, double interval, double value) noexcept;

/** One wheel event's step: ceiling of a positive vertical delta, floor otherwise. */
int wheelStep (float deltaY) noexcept;

/** Two decimals ("%.2f") with an optional suffix; a value that rounds to zero is written
    "0.00", never "-0.00". */
juce::String formatTwoDecimals (double value, const juce::String& suffix = {});

/** Rotation angle of a knob position in degrees from 6 o'clock: (deg / 180 + 1) x pi. */
double knobAngleRadians (float degrees) noexcept;

/** Filmstrip frame of a knob at proportion p between its start and end angles:
    ceil((end - start) / 3 x p) + ceil(start / 3), wrapped into 0..119 (120 becomes 0). */
int knobFrame (double proportion, float startAngle, float endAngle) noexcept;

/** Source square of a frame in a filmstrip laid out framesPerRow to a row; an empty
    rectangle when the frame lies outside the picture. */
juce::Rectangle<int> filmstripFrame (int frame, int framesPerRow, int pictureWidth, int pictureHeight) noexcept;

/** Linear drag: proportion at the press + (dx - dy) x 0.005, clamped to 0..1. */
double linearDragProportion (double proportionAtPress, juce::Point<float> press, juce::Point<float> now) noexcept;

/** Outcome of one circular drag step. */
struct CircularDragStep
{
    bool ignored = true;       ///< within the dead zone: nothing changes
    double angle = 0.0;        ///< radians, becomes the knob's last angle
    double proportion = 0.0;   ///< 0..1 between the start and end angles
};

/** Circular drag: offset from the knob's centre, the last angle reached, whether the mouse
    counts as dragged since the press, and the knob's rotation angles in radians. Once
    dragged the angle stops at the ends; before that it snaps to the nearer end. */
CircularDragStep circularDrag (float dx, float dy, double lastAngle, bool draggedSincePress,
                               double startRadians, double endRadians) noexcept;

/** Side-knob frame of a value on 0..100: half the value, truncated, kept within 0..49. */
int sideKnobFrame (int value) noexcept;

/** Side-knob source rectangle: column frame mod 10, row frame / 10, each frame a tenth of
    the width and a fifth of the height. */
juce::Rectangle<int> sideKnobSource (int frame, int pictureWidth, int pictureHeight) noexcept;

/** Vertical fader: thumb top for a value (the top of the travel is the end of the range). */
int faderThumbY (double start, double end, double value, float travelTop, float travelBottom) noexcept;

/** Vertical fader: value for a thumb top (not snapped). */
double faderValueAt (double start, double end, float thumbY, float travelTop, float travelBottom) noexcept;

/** Thumb position that follows the mouse: mouse - thumb / 2 (whole pixels), clamped. */
float dragThumbPosition (int mouse, int thumbSize, float travelStart, float travelEnd) noexcept;

/** Horizontal bar: thumb left edge for a value. */
int barThumbX (double start, double end, double value, float travelStart, float travelEnd) noexcept;

/** Horizontal bar: the whole value for a thumb left edge (truncated). */
int barValueAt (double start, double end, float thumbX, float travelStart, float travelEnd) noexcept;

/** (position - start) / (end - start) along a slider's travel, clamped to 0..1. */
double travelProportion (float position, float travelStart, float travelEnd) noexcept;

/** Slider position for a proportion: truncate((end - start) x p + start). */
int travelPosition (double proportion, float travelStart, float travelEnd) noexcept;

/** Raw device value 0..100 at a proportion, truncated. */
int rawValueAt (double proportion) noexcept;

/** Patch level values as shown: MIN 0..50, MAX 51..100, LEVEL -12..12 dB. */
double patchLevelMinShown (double proportion) noexcept;
double patchLevelMaxShown (double proportion) noexcept;
double patchLevelLevelShown (double proportion) noexcept;

/** Send/return: value (100 at the top) and decibels shown (15 at the top) at a proportion
    of the travel measured from the top. */
double sendReturnValue (double proportionFromTop) noexcept;
double sendReturnDecibels (double proportionFromTop) noexcept;

/** Toolbar volume: thumb x for a volume (kept on the travel) and the volume for a thumb x. */
float volumeThumbX (float volume, float rangeMin, float rangeMax, float minX, float maxX) noexcept;
int volumeValueAt (float thumbX, float rangeMin, float rangeMax, float minX, float maxX) noexcept;
/** Toolbar volume in decibels: -12 + 24 v / 100. */
double volumeDecibels (int value) noexcept;

/** Amp tube and wah: frame index for a value on 0..100 with frames 0..lastFrame; -1 when
    there is no frame. */
int frameForValue (double value, double lastFrame) noexcept;

/** Wah-light column: lights lit for a level (0, 1 for 2-24, ... 5 for 100 and above). */
int wahLightCount (int level) noexcept;

/** Compressor: the three settings from raw values 0..100 (larger values count as 100). */
struct CompressorSettings
{
    float thresholdDb = 0.0f;
    float ratio = 2.0f;
    float gainDb = 0.0f;
};
CompressorSettings compressorSettings (int thresholdValue, int ratioValue, int gainValue) noexcept;

/** Knee width of the drawn curve, input span and knee steps. */
constexpr float compressorKneeDb = 10.0f;
constexpr float compressorFloorDb = -60.0f;
constexpr int compressorKneeSteps = 60;
constexpr int compressorCurvePoints = compressorKneeSteps + 4;

/** The soft-knee transfer curve in decibels (64 points) and its two markers. */
juce::Array<juce::Point<float>> compressorCurve (const CompressorSettings&);
juce::Array<juce::Point<float>> compressorMarkers (const CompressorSettings&);

/** A point in decibels on the -60..0 plot of a width x height area, inset by the marker
    radius: px = p(x) (w - r), py = (1 - p(y)) (h - r) + r. */
juce::Point<float> compressorPixel (juce::Point<float> db, float width, float height, float inset) noexcept;

/** Parametric EQ conversions between parameter values 0..100 and what they mean. */
float eqGainForValue (double value) noexcept;   ///< -15..15 dB
int eqValueForGain (float gainDb) noexcept;
float eqQForValue (double value) noexcept;      ///< 0.2..2.0
int eqValueForQ (float q) noexcept;

/** The EQ plot's logarithmic frequency axis, 20 Hz to 22 kHz over [left, left + width). */
struct EqAxis
{
    float left = 0.0f;
    float width = 1.0f;

    float xForFrequency (float hz) const noexcept;
    float frequencyForX (float x) const noexcept;
};

/** Plot area of the response plot of size width x height, from the pixel widths of the
    labels "-88" and "20 K" in its label font (height / 16). */
EqAxis eqAxisFor (int width, int minus88Width, int twentyKWidth) noexcept;

/** Point top for a gain on the 61..220 pixel span, and the gain for a point top. */
int eqPointYForGain (float gainDb) noexcept;
float eqGainForPointY (float pointY) noexcept;

/** Left bracket line for a Q around the point centre: cx - 33 at Q 0.2 to cx - 10 at 2.0. */
float eqLeftBracketX (float centreX, float q) noexcept;
/** Q from a bracket line's x, clamped to the bracket's span. */
float eqQForLeftBracket (float x, float centreX) noexcept;
float eqQForRightBracket (float x, float centreX) noexcept;
} // namespace WidgetMath
