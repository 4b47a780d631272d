/*
 * Turns mouse input into values for a vertical picture fader and two horizontal bars, and gives a
 * juce::Slider a default value to return to. In the picture controls a press notes whether it hit
 * the thumb, a drag turns the pointer into a thumb position and that into a value, and listeners
 * are called once the value is stored. The horizontal base class owns the mouse handling and thumb
 * placing, while its two subclasses supply the listeners and the fill. Travel limits are control
 * size minus thumb size, so they must be recomputed when either changes.
 */
#include "widgets/PelFaders.h"

#include "widgets/WidgetMath.h"
#include "widgets/WidgetServices.h"

namespace
{
constexpr int faderWidth = 35;
constexpr int faderHeight = 120;
constexpr int faderThumbHeight = 16;
constexpr const char* faderThumbPicture = "_Fader_1_Normal.png";

constexpr int barWidth = 280;
constexpr int barHeight = 18;
constexpr float irFaderRangeEnd = 40.0f;
constexpr int irFaderThumbWidth = 20;
constexpr float settingVolumeRangeEnd = 24.0f;
constexpr int settingVolumeThumbWidth = 19;

constexpr const char* barPicture = "Setting_Volume_Bg.png";
constexpr const char* barThumbNormal = "Setting_Volume_Button_n.png";
constexpr const char* barThumbOver = "Setting_Volume_Button_o.png";
constexpr const char* barThumbDown = "Setting_Volume_Button_d.png";

// The fill under the thumb: a rounded yellow bar with a light top-to-bottom gradient.
constexpr float fillTop = 4.0f;
constexpr float fillHeight = 8.0f;
constexpr float fillCorner = 4.5f;
constexpr float irFillLeft = 4.5f;
constexpr float irGradientX = -0.5f;
constexpr float settingFillLeft = 5.0f;
constexpr float gradientTop = 8.0f;
constexpr float gradientBottom = 20.0f;
const juce::Colour fillTopColour (0xfff4cc10);
const juce::Colour fillBottomColour (0xffffe04f);

constexpr int fillStyleLeft = 0;
constexpr int fillStyleRight = 1;
} // namespace

PelFaderComponent::PelFaderComponent() : thumb (std::make_unique<juce::ImageComponent>())
{
    // The thumb lets mouse events through to the fader, which does its own hit test in mouseDown.
    thumb->setInterceptsMouseClicks (false, false);
    thumb->setImage (loadWidgetImage (faderThumbPicture));
    thumb->setBounds (0, 0, faderWidth, faderThumbHeight);
    addAndMakeVisible (*thumb);
    setSize (faderWidth, faderHeight);
    // The travel limits the thumb's top edge, not its centre: 120 - 16 gives 0..104.
    travelBottom = (float) (faderHeight - faderThumbHeight);
}

PelFaderComponent::~PelFaderComponent() = default;

void PelFaderComponent::setFaderImages (int width, int height, juce::Image thumbPicture, juce::Image thumbDisabled)
{
    thumbImage = thumbPicture;
    thumbDisabledImage = thumbDisabled;
    setSize (width, height);
    // Must run before travelBottom is computed, because it gives the thumb its new height. A 70 x
    // 32 picture is shown at 35 x 16, so a height of 120 leaves a travel of 104.
    showThumbPicture();
    thumb->setTopLeftPosition (0, 0);
    thumbX = 0.0f;
    thumbY = 0.0f;
    travelTop = 0.0f;
    travelBottom = (float) (height - thumb->getHeight());
}

void PelFaderComponent::setFaderEnabled (bool enabled)
{
    setEnabled (enabled);
    showThumbPicture();
}

void PelFaderComponent::showThumbPicture()
{
    // The constructor's built-in picture is not stored in either member, so setFaderImages has to
    // come before the first call that swaps pictures.
    const auto& picture = isEnabled() ? thumbImage : thumbDisabledImage;
    thumb->setImage (picture);
    thumb->setSize (picture.getWidth() / 2, picture.getHeight() / 2);
}

void PelFaderComponent::setRange (float start, float end, float interval)
{
    valueRange = juce::NormalisableRange<float> (start, end, interval);
}

void PelFaderComponent::setDefaultValue (double v)
{
    // With the range 0..99, 120 becomes 99 and -5 becomes 0. A later setRange does not clamp the
    // stored default again.
    defaultValue = juce::jmax ((double) valueRange.start, juce::jmin ((double) valueRange.end, v));
}

void PelFaderComponent::setValue (float newValue, bool moveThumb, bool notify)
{
    value = newValue;

    if (moveThumb)
    {
        thumbY = (float) WidgetMath::faderThumbY (valueRange.start, valueRange.end, value, travelTop, travelBottom);
        thumb->setTopLeftPosition (thumb->getX(), (int) thumbY);
    }

    // Notification comes last, so a listener that reads the fader sees the new value and thumb
    // position.
    if (notify)
        listeners.call (*this, [this] (Listener& l) { l.faderValueChanged (this); });
}

void PelFaderComponent::mouseEnter (const juce::MouseEvent&)
{
    listeners.call (*this, [this] (Listener& l) { l.faderMouseEnter (this); });
}

void PelFaderComponent::mouseDown (const juce::MouseEvent& e)
{
    // Tests the stored position rather than the child's bounds, so code that moves the thumb must
    // update thumbY too. A press elsewhere clears the flag and the drag that follows is ignored.
    dragging = juce::Rectangle<int> ((int) thumbX, (int) thumbY, thumb->getWidth(), thumb->getHeight())
                   .contains (e.getPosition());
}

void PelFaderComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    thumbY = WidgetMath::dragThumbPosition (e.getPosition().y, thumb->getHeight(), travelTop, travelBottom);
    thumb->setTopLeftPosition (thumb->getX(), (int) thumbY);
    // The thumb already stands where the pointer put it, so setValue is told not to place it again
    // from the value.
    setValue ((float) WidgetMath::faderValueAt (valueRange.start, valueRange.end, thumbY, travelTop, travelBottom),
              false, true);
}

void PelFaderComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    setValue ((float) defaultValue, true, true);
}

void PelFaderComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto pos = e.getPosition();
    if (pos.x < 0 || pos.x >= thumb->getWidth() || pos.y < 0 || pos.y >= getHeight())
        return;

    // The fraction left by an unsnapped drag is dropped before the step is added: from 41.7, a
    // step of 1 gives 42, not 42.7.
    const auto next = juce::jlimit (valueRange.start, valueRange.end,
                                    (float) ((int) value + WidgetMath::wheelStep (wheel.deltaY)));
    setValue (next, true, true);
}

// Members are initialised in declaration order, valueRange before design, so the range has to read
// the parameter d and not the design member.
PelHorizontalBar::PelHorizontalBar (const Design& d)
    : valueRange (0.0f, d.rangeEnd, 1.0f),
      thumb (std::make_unique<juce::ImageComponent>()),
      design (d)
{
    backgroundImage = loadWidgetImage (barPicture);
    thumbNormalImage = loadWidgetImage (barThumbNormal);
    thumbOverImage = loadWidgetImage (barThumbOver);
    thumbDownImage = loadWidgetImage (barThumbDown);

    thumb->setInterceptsMouseClicks (false, false);
    thumb->setImage (thumbNormalImage);
    thumb->setBounds (0, 0, design.thumbWidth, barHeight);
    addAndMakeVisible (*thumb);
    // Comes after the thumb has its bounds, since the travel is derived from the thumb's width:
    // 280 - 20 = 260 for the IR bar and 280 - 19 = 261 for the settings bar.
    resizeBar (barWidth, barHeight);
}

PelHorizontalBar::~PelHorizontalBar() = default;

// Recomputes the travel but leaves the thumb at its old pixel position; setValue places it for the
// new width.
void PelHorizontalBar::resizeBar (int width, int height)
{
    setSize (width, height);
    thumbX = (float) thumb->getX();
    thumbY = (float) thumb->getY();
    travelStart = 0.0f;
    travelEnd = (float) (width - thumb->getWidth());
}

void PelHorizontalBar::setRange (double start, double end, double interval)
{
    valueRange = juce::NormalisableRange<float> ((float) start, (float) end, (float) interval);
}

void PelHorizontalBar::setValue (int newValue, bool notify)
{
    // Stored without clamping to valueRange, so keeping the value in range is up to the caller.
    value = newValue;
    placeThumbAtValue();
    repaint();
    if (notify)
        notifyValueChanged();
}

void PelHorizontalBar::placeThumbAtValue()
{
    thumb->setTopLeftPosition (WidgetMath::barThumbX (valueRange.start, valueRange.end, value, travelStart, travelEnd),
                               thumb->getY());
}

// The child's bounds and the bar's mouse positions share the bar's coordinates, so no conversion
// is needed.
bool PelHorizontalBar::thumbContains (juce::Point<int> p) const { return thumb->getBounds().contains (p); }

void PelHorizontalBar::showNormalThumb() { thumb->setImage (thumbNormalImage); }

void PelHorizontalBar::mouseMove (const juce::MouseEvent& e)
{
    if (acceptsMouse())
        thumb->setImage (thumbContains (e.getPosition()) ? thumbOverImage : thumbNormalImage);
}

void PelHorizontalBar::mouseExit (const juce::MouseEvent&)
{
    if (acceptsMouse())
        showNormalThumb();
}

void PelHorizontalBar::mouseDown (const juce::MouseEvent& e)
{
    // Recorded even while the mouse is switched off; mouseDrag checks acceptsMouse() again on
    // every step.
    dragging = thumbContains (e.getPosition());
    if (dragging && acceptsMouse())
        thumb->setImage (thumbDownImage);
}

void PelHorizontalBar::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || ! acceptsMouse())
        return;

    thumbX = WidgetMath::dragThumbPosition (e.getPosition().x, thumb->getWidth(), travelStart, travelEnd);
    if (design.moveThumbWhileDragging)
        thumb->setTopLeftPosition ((int) thumbX, thumb->getY());

    // The pointer position is reduced to a whole value and the thumb is then placed from that
    // value, so it rests on value steps. thumbX keeps the position before snapping.
    value = WidgetMath::barValueAt (valueRange.start, valueRange.end, thumbX, travelStart, travelEnd);
    placeThumbAtValue();

    // A listener may delete the bar during the callback. The safe pointer then becomes null and
    // the repaint, which would touch a destroyed object, is skipped.
    const juce::Component::SafePointer<PelHorizontalBar> self (this);
    notifyValueChanged();
    if (self != nullptr)
        repaint();
}

void PelHorizontalBar::mouseUp (const juce::MouseEvent& e)
{
    // Replaces the pressed picture with the hover or normal one, depending on where the button was
    // released.
    mouseMove (e);
}

void PelHorizontalBar::drawBackground (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void PelHorizontalBar::fillBar (juce::Graphics& g, float x, float width, float gradientX)
{
    // With the thumb at the left end, a fill measured from its x has width 0 and is left out.
    if (width <= 0.0f)
        return;

    // Both gradient points share one x, so the colour changes only vertically. It runs from y 8 to
    // 20 while the fill covers y 4 to 12: the top half is plain fillTopColour and the bottom edge
    // gets (12 - 8) / 12, a third of the way to fillBottomColour.
    g.setGradientFill (juce::ColourGradient (fillTopColour, gradientX, gradientTop, fillBottomColour, gradientX,
                                             gradientBottom, false));
    g.fillRoundedRectangle (x, fillTop, width, fillHeight, fillCorner);
}

PelIRFaderComponent::PelIRFaderComponent() : PelHorizontalBar ({ irFaderRangeEnd, irFaderThumbWidth, false }) {}

PelIRFaderComponent::~PelIRFaderComponent() = default;

void PelIRFaderComponent::setEditable (bool shouldBeEditable)
{
    editable = shouldBeEditable;
    // Once editable is false, mouseExit no longer restores the picture, so a hover or pressed
    // thumb would stay that way without this reset.
    if (! editable)
        showNormalThumb();
}

void PelIRFaderComponent::setFaderSize (int width, int height) { resizeBar (width, height); }

void PelIRFaderComponent::notifyValueChanged()
{
    listeners.call (*this, [this] (Listener& l) { l.irFaderValueChanged (this); });
}

void PelIRFaderComponent::paint (juce::Graphics& g)
{
    drawBackground (g);

    // The thumb child is drawn over this fill and hides its inner end. With the thumb at 130 and
    // 20 wide, the left style covers 4.5 to 134.5 and the right style 140 to 275. The right edge
    // stays at 275 wherever the thumb is, since x cancels out.
    const auto x = (float) thumb->getX();
    const auto w = thumb->getWidth();
    if (fillStyle == fillStyleLeft)
        fillBar (g, irFillLeft, x, irGradientX);
    else if (fillStyle == fillStyleRight)
        fillBar (g, x + (float) (w / 2), (travelEnd - x) + (float) (w / 4), irGradientX);
}

PelSettingVolumeComponent::PelSettingVolumeComponent()
    : PelHorizontalBar ({ settingVolumeRangeEnd, settingVolumeThumbWidth, true })
{
}

PelSettingVolumeComponent::~PelSettingVolumeComponent() = default;

void PelSettingVolumeComponent::notifyValueChanged()
{
    listeners.call (*this, [this] (Listener& l) { l.settingVolumeChanged (this); });
}

void PelSettingVolumeComponent::paint (juce::Graphics& g)
{
    drawBackground (g);
    // The fill ends 5 pixels past the thumb's left edge, where the thumb covers it.
    fillBar (g, settingFillLeft, (float) thumb->getX(), 0.0f);
}

PelFader::PelFader (const juce::String& componentName) : juce::Slider (componentName)
{
    // Hands the member's initial range to the slider, which would otherwise keep its own default
    // one.
    juce::Slider::setRange (range.start, range.end, range.interval);
}

void PelFader::setFaderRange (double start, double end, double interval)
{
    range = juce::NormalisableRange<double> (start, end, interval);
    defaultValue = juce::jlimit (range.start, juce::jmax (range.start, range.end), defaultValue);
    juce::Slider::setValue (defaultValue, juce::sendNotificationSync);
    juce::Slider::setRange (start, end, interval);
}

void PelFader::setDefaultValue (double v)
{
    // jlimit needs its upper limit to be no less than its lower one; the inner jmax ensures that
    // even if the stored end lies below the start.
    defaultValue = juce::jlimit (range.start, juce::jmax (range.start, range.end), v);
    juce::Slider::setValue (defaultValue, juce::sendNotificationSync);
}

void PelFader::mouseDoubleClick (const juce::MouseEvent&)
{
    // The event is not passed on to juce::Slider, so the slider's own double-click handling does
    // not run.
    juce::Slider::setValue (defaultValue, juce::sendNotificationSync);
}
