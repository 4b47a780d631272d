/*
 * Implements a rotary knob and a simpler side knob that turn drags, wheel moves and double clicks
 * into values for their listeners. The knob shows its value either by rotating a pointer child
 * over a background child or by painting one frame of a filmstrip; the side knob paints from a
 * filmstrip only. A press records the starting state that later drag steps depend on. Linear
 * drags, double clicks and the wheel go through setValue, while circular drags update the value
 * and display themselves because they also track the last angle.
 */
#include "widgets/PelKnob.h"

#include "widgets/WidgetMath.h"

namespace
{
constexpr float fullTurnDegrees = 360.0f;
constexpr int sideKnobWidth = 50;
constexpr int sideKnobHeight = 75;
constexpr double sideKnobMax = 100.0;
} // namespace

PelKnob::PelKnob() : PelKnob (juce::String()) {}

PelKnob::PelKnob (const juce::String& componentName)
    : juce::Component (componentName),
      startAngleRadians (WidgetMath::knobAngleRadians (0.0f)),
      endAngleRadians (WidgetMath::knobAngleRadians (fullTurnDegrees)),
      backgroundImage (std::make_unique<PelImage> (juce::String())),
      pointerImage (std::make_unique<PelImage> (juce::String()))
{
    // Both children let the mouse through, so presses on the pictures reach the knob itself.
    backgroundImage->setInterceptsMouseClicks (false, false);
    pointerImage->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*backgroundImage);
    addAndMakeVisible (*pointerImage);
}

PelKnob::~PelKnob() = default;

void PelKnob::setRange (double start, double end, double interval)
{
    valueRange = juce::NormalisableRange<double> (start, end, interval);
    // The limits only ever widen here: with limits 0..10, setRange (-5, 8, 1) leaves -5..10. The
    // current value is not snapped to the new range until the next setValue.
    if (rangeLimits.start > start)
        rangeLimits.start = start;
    if (rangeLimits.end < end)
        rangeLimits.end = end;
}

void PelKnob::setRangeLimits (double start, double end, double interval)
{
    rangeLimits = juce::NormalisableRange<double> (start, end, interval);
}

void PelKnob::setDefaultValue (double v)
{
    // Clamped to the range in force now, so set the range first.
    defaultValue = juce::jmax (valueRange.start, juce::jmin (valueRange.end, v));
}

void PelKnob::setStartAngle (float degrees)
{
    // The angle is kept twice: in degrees for choosing the filmstrip frame and in radians for
    // rotating the pointer.
    startAngle = juce::jlimit (0.0f, fullTurnDegrees, degrees);
    startAngleRadians = WidgetMath::knobAngleRadians (startAngle);
}

void PelKnob::setEndAngle (float degrees)
{
    endAngle = juce::jlimit (0.0f, fullTurnDegrees, degrees);
    endAngleRadians = WidgetMath::knobAngleRadians (endAngle);
}

void PelKnob::setDisplayMode (int mode)
{
    displayMode = mode;
    // The children belong to the pointer display only. In filmstrip mode they would cover what
    // paint() draws, as children are painted over their parent.
    const auto showChildren = displayMode == pointerDisplay;
    backgroundImage->setVisible (showChildren);
    pointerImage->setVisible (showChildren);
    repaint();
}

void PelKnob::setFilmstripImage (const juce::Image& picture)
{
    filmstrip = picture;
    repaint();
}

void PelKnob::setImages (const juce::Image* pointer, const juce::Image* background)
{
    auto apply = [] (PelImage& child, const juce::Image* picture)
    {
        // A null or empty picture hides the child but leaves its old picture and size in place.
        if (picture != nullptr && picture->getWidth() > 0 && picture->getHeight() > 0)
        {
            child.setVisible (true);
            child.setImage (*picture);
            child.setSize (picture->getWidth(), picture->getHeight());
        }
        else
        {
            child.setVisible (false);
        }
    };

    apply (*pointerImage, pointer);
    apply (*backgroundImage, background);
    // Resizing a child does not call the parent's resized(), so the pictures are centred by this
    // explicit call.
    resized();
}

void PelKnob::setValue (float newValue, bool notify)
{
    const auto snapped = WidgetMath::snapToLegalValue (valueRange.start, valueRange.end, valueRange.interval, newValue);
    value = (float) snapped;
    // Clamped after snapping, so a snap that rounded past an end of the range would still give
    // that end.
    value = (float) juce::jmax (valueRange.start, juce::jmin (valueRange.end, (double) value));

    const auto p = WidgetMath::proportionOf (valueRange.start, valueRange.end, value);
    // The angle is interpolated linearly: a proportion of 0.25 turns the pointer a quarter of the
    // way from the start angle to the end angle.
    if (displayMode == pointerDisplay)
        rotatePointer (startAngleRadians + (endAngleRadians - startAngleRadians) * p);
    else if (displayMode == filmstripDisplay)
        repaint();

    if (notify)
        notifyListeners();
}

void PelKnob::setKnobEnabled (bool enabled)
{
    setEnabled (enabled);
    // PelImage picks its opacity in paint() from the enabled state, so both children are repainted
    // as well as the knob.
    backgroundImage->setEnabled (enabled);
    pointerImage->setEnabled (enabled);
    backgroundImage->repaint();
    pointerImage->repaint();
    repaint();
}

int PelKnob::getCurrentFrame() const noexcept
{
    return WidgetMath::knobFrame (WidgetMath::proportionOf (valueRange.start, valueRange.end, value), startAngle,
                                  endAngle);
}

void PelKnob::mouseEnter (const juce::MouseEvent&)
{
    listeners.call (*this, [this] (Listener& l) { l.knobMouseEnter (this); });
}

void PelKnob::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    // Linear drags are measured from this point and value for the whole gesture, so rounding in
    // one step does not build up in the next.
    mouseDownPosition = e.position;
    valueAtMouseDown = value;
    valueWhenLastDragged = value;

    // A quick first drag would otherwise be judged against the angle where the previous
    // drag ended and jump to an end of the travel.
    lastAngle = startAngleRadians
                + (endAngleRadians - startAngleRadians) * WidgetMath::proportionOf (valueRange.start, valueRange.end, value);
}

void PelKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    if (dragMode == circularDrag)
    {
        // Offsets from the knob's centre, with y growing downwards. The halves are whole numbers:
        // a width of 75 puts the centre at 37.
        const auto dx = e.position.x - (float) (getWidth() / 2);
        const auto dy = e.position.y - (float) (getHeight() / 2);
        const auto step = WidgetMath::circularDrag (dx, dy, lastAngle, e.mouseWasDraggedSinceMouseDown(),
                                                    startAngleRadians, endAngleRadians);
        // An ignored step leaves the value and lastAngle as they were and calls no listener.
        if (step.ignored)
            return;

        // The proportion becomes a value and is snapped to the interval. The display below is
        // computed from the snapped value, so the pointer rests at legal positions only.
        valueWhenLastDragged = WidgetMath::snapToLegalValue (valueRange.start, valueRange.end, valueRange.interval,
                                                             WidgetMath::valueAt (valueRange.start, valueRange.end,
                                                                                  step.proportion));
        // The step's own angle, not the one of the snapped value, is the reference for judging the
        // next step.
        lastAngle = step.angle;

        const auto p = WidgetMath::proportionOf (valueRange.start, valueRange.end, valueWhenLastDragged);
        if (displayMode == pointerDisplay)
            rotatePointer (startAngleRadians + (endAngleRadians - startAngleRadians) * p);
        else if (displayMode == filmstripDisplay)
            repaint();

        value = (float) valueWhenLastDragged;
        // Called on every accepted step, even when snapping gives the same value as before.
        notifyListeners();
        return;
    }

    const auto atPress = WidgetMath::proportionOf (valueRange.start, valueRange.end, valueAtMouseDown);
    const auto q = WidgetMath::linearDragProportion (atPress, mouseDownPosition, e.position);
    valueWhenLastDragged = WidgetMath::valueAt (valueRange.start, valueRange.end, q);
    // setValue snaps its argument, so valueWhenLastDragged keeps the unsnapped position while
    // value holds the legal one.
    setValue ((float) valueWhenLastDragged, true);
}

void PelKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    setValue ((float) defaultValue, true);
}

void PelKnob::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A step past an end stops there: in 0..100, a step of 5 from 98 gives 100. setValue then
    // snaps the result to the interval.
    const auto next = juce::jlimit (valueRange.start, valueRange.end,
                                    (double) value + WidgetMath::wheelStep (wheel.deltaY));
    setValue ((float) next, true);
}

void PelKnob::paint (juce::Graphics& g)
{
    // In pointer mode nothing is drawn here, as the two children paint themselves.
    if (displayMode != filmstripDisplay || ! filmstrip.isValid())
        return;

    const auto source = WidgetMath::filmstripFrame (getCurrentFrame(), framesPerRow, filmstrip.getWidth(),
                                                    filmstrip.getHeight());
    if (source.isEmpty())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The source frame is scaled to the knob's full size, so a frame of other proportions is
    // stretched.
    g.drawImage (filmstrip, 0, 0, getWidth(), getHeight(), source.getX(), source.getY(), source.getWidth(),
                 source.getHeight());
}

void PelKnob::resized()
{
    if (displayMode != pointerDisplay)
        return;

    // Children without a size yet are skipped. The halves are rounded down separately: a child 61
    // wide in a knob 100 wide goes to x = 50 - 30 = 20.
    for (auto* child : { backgroundImage.get(), pointerImage.get() })
        if (child->getWidth() > 0 && child->getHeight() > 0)
            child->setTopLeftPosition (getWidth() / 2 - child->getWidth() / 2, getHeight() / 2 - child->getHeight() / 2);

    rotatePointer (lastAngle);
}

void PelKnob::rotatePointer (double angle)
{
    const auto& p = *pointerImage;
    // The transform applies in the knob's coordinates, so the pivot includes the pointer's
    // position: a 60 x 60 pointer at (20, 20) turns about (50, 50). The pivot is fixed at this
    // call, so moving the child means calling this again.
    pointerImage->setTransform (juce::AffineTransform::rotation ((float) angle, (float) (p.getX() + p.getWidth() / 2),
                                                                 (float) (p.getY() + p.getHeight() / 2)));
}

void PelKnob::notifyListeners()
{
    listeners.call (*this, [this] (Listener& l) { l.knobValueChanged (this); });
}

PelSideKnob::PelSideKnob()
{
    setSize (sideKnobWidth, sideKnobHeight);
}

PelSideKnob::~PelSideKnob() = default;

void PelSideKnob::setFilmstripImage (const juce::Image& picture)
{
    filmstrip = picture;
    repaint();
}

void PelSideKnob::setDefaultValue (double v)
{
    // The side knob's range is fixed at 0..100, so 130 is stored as 100.
    defaultValue = juce::jlimit (0.0, sideKnobMax, v);
}

void PelSideKnob::setValue (int newValue, bool notify)
{
    // Stored as given, without clamping; the wheel and the default value are limited before they
    // get here.
    value = newValue;
    repaint();
    if (notify)
        listeners.call (*this, [this] (Listener& l) { l.sideKnobValueChanged (this); });
}

int PelSideKnob::getCurrentFrame() const noexcept { return WidgetMath::sideKnobFrame (value); }

void PelSideKnob::mouseEnter (const juce::MouseEvent&)
{
    listeners.call (*this, [this] (Listener& l) { l.sideKnobMouseEnter (this); });
}

void PelSideKnob::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    // The start of the gesture, from which mouseDrag measures each step.
    mouseDownPosition = e.position;
    valueAtMouseDown = value;
    valueWhenLastDragged = value;
}

void PelSideKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    const auto atPress = WidgetMath::proportionOf (0.0, sideKnobMax, valueAtMouseDown);
    valueWhenLastDragged = WidgetMath::valueAt (0.0, sideKnobMax,
                                                WidgetMath::linearDragProportion (atPress, mouseDownPosition, e.position));
    // The fraction is cut off, not rounded: 41.9 becomes 41. Since each step starts again from
    // valueAtMouseDown, the lost fractions do not add up.
    setValue ((int) valueWhenLastDragged, true);
}

void PelSideKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    setValue ((int) defaultValue, true);
}

void PelSideKnob::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Limited before the conversion to int, so the wheel cannot push the value outside 0..100.
    const auto next = juce::jlimit (0.0, sideKnobMax, (double) value + WidgetMath::wheelStep (wheel.deltaY));
    setValue ((int) next, true);
}

void PelSideKnob::paint (juce::Graphics& g)
{
    if (! filmstrip.isValid())
        return;

    const auto source = WidgetMath::sideKnobSource (getCurrentFrame(), filmstrip.getWidth(), filmstrip.getHeight());
    // An empty source means there is no frame to draw, so the knob stays blank.
    if (source.isEmpty())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (filmstrip, 0, 0, getWidth(), getHeight(), source.getX(), source.getY(), source.getWidth(),
                 source.getHeight());
}
