/*
 * Implements volume sliders whose thumbs are plain pictures moved by the parent's own mouse
 * handling. One class holds a single 0..100 value and tells its listeners about it; the other
 * builds a panel from a per-model table and writes to the model state and the device. In both, a
 * drag moves the picture first and then reads the value back from its position. The setters run
 * the other way, from value to thumb, and in the panel they neither store nor send. Listener calls
 * and stores may delete the component, so a SafePointer is checked before it is touched again.
 */
#include "widgets/PelPatchLevel.h"

#include "widgets/WidgetLabels.h"
#include "widgets/WidgetMath.h"
#include "widgets/WidgetServices.h"
#include "widgets/TravelSlots.h"

namespace
{
// TVB-550 panel.
constexpr int tvbWidth = 484;
constexpr int tvbHeight = 280;
constexpr int tvbThumbX = 47;
constexpr int tvbThumbY = 122;
constexpr int tvbThumbWidth = 58;
constexpr int tvbThumbHeight = 63;
// Limits the thumb's left edge, as tvbThumbX does at the other end: 375 - 47 leaves 328 pixels of
// travel for the values 0 to 100.
constexpr float tvbTravelEnd = 375.0f;
constexpr float tvbResetValue = 50.0f;
constexpr float tvbBarX = 63.0f;
constexpr float tvbBarY = 145.0f;
constexpr float tvbBarHeight = 8.0f;
constexpr float tvbBarCorner = 4.5f;
const juce::Colour tvbBarColour (0xff52e174);
constexpr int tvbLabelY = 210;
constexpr int tvbLabelWidth = 100;
constexpr int tvbLabelHeight = 30;
constexpr const char* tvbBackground = "PatchLevel_BG.png";
constexpr const char* tvbThumbPicture = "PatchLevel_Slider_normal.png";

// Per-model panels.
constexpr int thumbX = 104;
constexpr int thumbSide = 30;
constexpr int labelX = 24;
constexpr int labelWidth = 100;
constexpr int labelHeight = 23;
constexpr int positionToggleX = 130;
constexpr int positionToggleY = 328;
constexpr float positionPictureScale = 2.0f;
constexpr int noRadioGroup = -1;
constexpr int bubbleBelow = 2;

constexpr int midiChannel = 1;
constexpr int holdMs = 5;

// Both flags are false, so the panel has just the min and max thumbs, and the zeros for level and
// position are not used.
const PatchLevelModel kr58PatchLevel { DEVICE_TYPE_KR58, 500, 247, "PatchLevel_KR58_Bg.png", false, false,
                                  63, 155, 0, 24, 120, 0, 0, 63.0f, 395.0f, 75, 76, 0, 0 };
const PatchLevelModel kr58Mk2PatchLevel { DEVICE_TYPE_KR58MK2, 500, 247, "PatchLevel_KR58_Bg.png", false, false,
                                     63, 155, 0, 24, 120, 0, 0, 63.0f, 395.0f, 75, 76, 0, 0 };
// The one model with both flags set. Its height of 394 leaves room for the position switch at y
// 328, which would fall below the edge of the 305 pixel panels.
const PatchLevelModel kr212PatchLevel { DEVICE_TYPE_KR212, 569, 394, "PatchLevel_KR212_Bg.png", true, true,
                                   58, 145, 234, 24, 111, 200, 287, 93.0f, 435.0f, 74, 75, 76, 77 };
const PatchLevelModel kr580Mk2PatchLevel { DEVICE_TYPE_KR580MK2, 569, 305, "PatchLevel_KR580MK2_Bg.png", true, false,
                                      58, 145, 234, 24, 111, 200, 0, 93.0f, 435.0f, 74, 75, 76, 0 };
const PatchLevelModel kr916PatchLevel { DEVICE_TYPE_KR916, 569, 305, "PatchLevel_KR916_Bg.png", true, false,
                                   58, 145, 234, 24, 111, 200, 0, 93.0f, 435.0f, 74, 75, 76, 0 };

bool thumbHit (const juce::Component* c, juce::Point<int> p) { return c != nullptr && c->getBounds().contains (p); }
} // namespace

//==============================================================================
PelPatchLevelComponent::PelPatchLevelComponent()
    : travelStart ((float) tvbThumbX),
      travelEnd (tvbTravelEnd),
      thumb (std::make_unique<juce::ImageComponent>()),
      levelLabel (WidgetLabels::make ("VOL_LEVEL", "LEVEL", juce::Justification::centred))
{
    thumbNormalImage = thumbOverImage = thumbDownImage = loadWidgetImage (tvbThumbPicture);
    backgroundImage = loadWidgetImage (tvbBackground);

    thumb->setInterceptsMouseClicks (false, false);
    thumb->setImage (thumbNormalImage);
    thumb->setBounds (tvbThumbX, tvbThumbY, tvbThumbWidth, tvbThumbHeight);
    addAndMakeVisible (*thumb);

    levelLabel->setFont (WidgetLabels::captionFont (WidgetLabels::isEnglish()));
    addAndMakeVisible (*levelLabel);

    // Runs resized(), which positions levelLabel, so the label has to exist by now.
    setSize (tvbWidth, tvbHeight);
    WidgetServices::get().addLabels (this);
}

PelPatchLevelComponent::~PelPatchLevelComponent()
{
    WidgetServices::get().removeLabels (this);
}

void PelPatchLevelComponent::setValue (float newValue, bool notify)
{
    // Kept as given, without clamping or rounding. Value and thumb are both set before the
    // listeners run, so a callback sees the new state.
    value = newValue;
    const auto p = WidgetMath::proportionOf (0.0, 100.0, newValue);
    thumb->setTopLeftPosition (WidgetMath::travelPosition (p, travelStart, travelEnd), thumb->getY());

    const juce::Component::SafePointer<PelPatchLevelComponent> self (this);
    // Calls the listeners even if the value is the same as before, unlike thumbMoved().
    if (notify)
        listeners.call (*this, [this] (Listener& l) { l.patchLevelChanged (this); });
    if (self != nullptr)
        repaint();
}

void PelPatchLevelComponent::thumbMoved()
{
    // The value comes from the thumb's whole-pixel position, so the caller must have moved the
    // thumb first.
    const auto p = WidgetMath::travelProportion ((float) thumb->getX(), travelStart, travelEnd);
    const auto v = (float) WidgetMath::valueAt (0.0, 100.0, p);
    const juce::Component::SafePointer<PelPatchLevelComponent> self (this);

    // Reports changes of the whole number only. Going from 41.2 to 41.9 leaves value at 41.2 and
    // calls nobody; reaching 42.0 stores and reports it.
    if ((int) v != (int) value)
    {
        value = v;
        listeners.call (*this, [this] (Listener& l) { l.patchLevelChanged (this); });
    }

    // Needed even when nothing was reported, because paint() takes the bar's length from the
    // thumb's position.
    if (self != nullptr)
        repaint();
}

void PelPatchLevelComponent::mouseMove (const juce::MouseEvent& e)
{
    thumb->setImage (thumbHit (thumb.get(), e.getPosition()) ? thumbOverImage : thumbNormalImage);
}

void PelPatchLevelComponent::mouseDown (const juce::MouseEvent& e)
{
    if (thumbHit (thumb.get(), e.getPosition()))
    {
        draggedThumb = thumb.get();
        thumb->setImage (thumbDownImage);
    }
}

void PelPatchLevelComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedThumb == nullptr)
        return;

    const auto x = WidgetMath::dragThumbPosition (e.getPosition().x, thumb->getWidth(), travelStart, travelEnd);
    thumb->setTopLeftPosition ((int) x, thumb->getY());
    thumbMoved();
}

void PelPatchLevelComponent::mouseUp (const juce::MouseEvent& e)
{
    mouseMove (e);
    draggedThumb = nullptr;
}

void PelPatchLevelComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    setValue (tvbResetValue, true);
}

void PelPatchLevelComponent::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    // The groove of the level bar, from its start to the thumb's farthest reach.
    const auto barMiddle = tvbBarY + tvbBarHeight * 0.5f;
    // At the far end the thumb's centre is at 375 + 29 = 404; the groove's end point lies half the
    // bar height before that, at 400.
    TravelSlots::drawSlot (g, { tvbBarX, barMiddle },
                           { travelEnd + (float) (thumb->getWidth() / 2) - tvbBarHeight * 0.5f, barMiddle });

    // The bar starts at x 63 and ends a little beyond the thumb's centre, under the thumb, which
    // as a child is drawn on top. With the thumb at 47 the width is 47 - 29 = 18, so the bar ends
    // at 81 while the centre is at 76.
    const auto barWidth = (float) (thumb->getX() - thumb->getWidth() / 2);
    if (barWidth > 0.0f)
    {
        g.setColour (tvbBarColour);
        g.fillRoundedRectangle (tvbBarX, tvbBarY, barWidth, tvbBarHeight, tvbBarCorner);
    }
}

void PelPatchLevelComponent::resized()
{
    levelLabel->setBounds (proportionOfWidth (0.5f) - tvbLabelWidth / 2, tvbLabelY, tvbLabelWidth, tvbLabelHeight);
}

//==============================================================================
PelPatchLevelPanel::PelPatchLevelPanel (const PatchLevelModel& m)
    : model (m),
      thumbNormalImage (loadWidgetImage ("PatchLevel_KR58_Slider_normal.png")),
      thumbOverImage (loadWidgetImage ("PatchLevel_KR58_Slider_over.png")),
      thumbDownImage (loadWidgetImage ("PatchLevel_KR58_Slider_down.png")),
      background (std::make_unique<juce::ImageComponent>())
{
    background->setImage (loadWidgetImage (model.backgroundPicture));
    background->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*background);

    auto makeThumb = [this] (int y)
    {
        auto t = std::make_unique<juce::ImageComponent>();
        t->setInterceptsMouseClicks (false, false);
        t->setImage (thumbNormalImage);
        t->setBounds (thumbX, y, thumbSide, thumbSide);
        addAndMakeVisible (*t);
        return t;
    };

    // The thumbs slide in grooves along their travel (centre line).
    slots = std::make_unique<TravelSlots>();
    // Children are drawn in the order they are added, so the slots go in after the background and
    // before the thumbs, which have to lie above them.
    addAndMakeVisible (*slots);
    // A y of -1 marks a missing level slider and gets no groove. A thumb at y 63 travelling from
    // 63 to 395 gets one from (78, 78) to (410, 78): half the 30 pixel side is added to turn
    // corners into centres.
    for (auto y : { model.minThumbY, model.maxThumbY, model.hasLevel ? model.levelThumbY : -1 })
        if (y >= 0)
            slots->addSlot ({ model.travelStart + thumbSide * 0.5f, (float) y + thumbSide * 0.5f },
                            { model.travelEnd + thumbSide * 0.5f, (float) y + thumbSide * 0.5f });

    minThumb = makeThumb (model.minThumbY);
    maxThumb = makeThumb (model.maxThumbY);
    if (model.hasLevel)
        levelThumb = makeThumb (model.levelThumbY);

    const auto english = WidgetLabels::isEnglish();
    auto makeLabel = [this, english] (const char* key, const char* text, int y, bool latinCopy)
    {
        auto l = WidgetLabels::make (key, text, juce::Justification::centredLeft);
        // English text gets the caption font only where latinCopy is set; in other languages every
        // label made here gets it.
        if (! english || latinCopy)
            l->setFont (WidgetLabels::captionFont (english));
        l->setBounds (labelX, y, labelWidth, labelHeight);
        addAndMakeVisible (*l);
        return l;
    };

    minLabel = makeLabel ("VOL_MIN", "MIN", model.minLabelY, true);
    maxLabel = makeLabel ("VOL_MAX", "MAX", model.maxLabelY, true);
    if (model.hasLevel)
        levelLabel = makeLabel ("VOL_LEVEL", "LEVEL", model.levelLabelY, true);

    if (model.hasPosition)
    {
        positionToggle = std::make_unique<PelToggleLanguage> (juce::String());
        positionToggle->setTopLeftPosition (positionToggleX, positionToggleY);
        setupLanguageToggle (positionToggle.get(), "PatchLevel_Toggle_Pre", "PatchLevel_Toggle_Post",
                             WidgetServices::get().getLanguageImageSuffix(), noRadioGroup, this, positionPictureScale);
        addAndMakeVisible (*positionToggle);

        // In English the switch's caption keeps the starting font.
        positionLabel = makeLabel ("VOL_POSITION", "POSITION", model.positionLabelY, false);
    }

    setSize (model.width, model.height);
    WidgetServices::get().addLabels (this);
}

PelPatchLevelPanel::~PelPatchLevelPanel()
{
    WidgetServices::get().removeLabels (this);
}

void PelPatchLevelPanel::resized()
{
    // The background and the slots follow the panel's size; thumbs and labels stay at the fixed
    // pixel positions given in the constructor.
    background->setBounds (0, 0, getWidth(), getHeight());
    slots->setBounds (0, 0, getWidth(), getHeight());
}

// Gives null for the level slider on a model that has none; placeFromRaw() relies on that to
// ignore a level value there.
juce::ImageComponent* PelPatchLevelPanel::thumbFor (Slider s) const
{
    switch (s)
    {
        case Slider::min: return minThumb.get();
        case Slider::max: return maxThumb.get();
        case Slider::level: return levelThumb.get();
    }
    return nullptr;
}

void PelPatchLevelPanel::setMinValue (int raw) { placeFromRaw (Slider::min, raw); }
void PelPatchLevelPanel::setMaxValue (int raw) { placeFromRaw (Slider::max, raw); }
void PelPatchLevelPanel::setLevelValue (int raw) { placeFromRaw (Slider::level, raw); }

void PelPatchLevelPanel::setPositionValue (int v)
{
    // Any value but 0 switches it off. Without notification buttonClicked() does not run, so
    // showing a value does not store and send it again.
    if (positionToggle != nullptr)
        positionToggle->setToggleState (v == 0, juce::dontSendNotification);
}

void PelPatchLevelPanel::placeFromRaw (Slider s, int raw)
{
    auto* t = thumbFor (s);
    if (t == nullptr)
        return;

    const auto p = WidgetMath::proportionOf (0.0, 100.0, raw);
    t->setTopLeftPosition (WidgetMath::travelPosition (p, model.travelStart, model.travelEnd), t->getY());
    showShownValue (s, p);
}

void PelPatchLevelPanel::showShownValue (Slider s, double p)
{
    // Min, max and level have their own functions from proportion to displayed number, so the tip
    // shows that result and not the raw 0..100 value.
    const auto shown = s == Slider::min   ? WidgetMath::patchLevelMinShown (p)
                       : s == Slider::max ? WidgetMath::patchLevelMaxShown (p)
                                          : WidgetMath::patchLevelLevelShown (p);
    WidgetServices::get().showTips (thumbFor (s), WidgetMath::formatTwoDecimals (shown), bubbleBelow);
}

// entry is an index into the model's controller table, not a controller number. Without a model
// state nothing is stored or sent.
void PelPatchLevelPanel::storeAndSend (int entry, int raw)
{
    auto& services = WidgetServices::get();
    auto* state = services.getModelState (model.deviceType);
    if (state == nullptr)
        return;

    const auto controller = state->getControllerAt (entry);
    const juce::Component::SafePointer<PelPatchLevelPanel> self (this);
    // Stored before it is sent. If storing ends with the panel deleted, the message is not sent
    // either.
    state->setCurrentPresetMidiCCValue (controller, (juce::uint8) raw);
    if (self == nullptr)
        return;

    services.sendControlChange (midiChannel, controller, raw, false, holdMs, true);
}

void PelPatchLevelPanel::thumbMoved (Slider s)
{
    // Not checked for null: the caller must name a slider that has a thumb, which mouseDrag() does
    // by matching the dragged one first.
    auto* t = thumbFor (s);
    const auto p = WidgetMath::travelProportion ((float) t->getX(), model.travelStart, model.travelEnd);
    const auto raw = WidgetMath::rawValueAt (p);
    const auto entry = s == Slider::min ? model.minEntry : s == Slider::max ? model.maxEntry : model.levelEntry;

    const juce::Component::SafePointer<PelPatchLevelPanel> self (this);
    // Runs for each drag event, even when raw is unchanged. The tip afterwards is made from p, so
    // it is not tied to whole raw steps.
    storeAndSend (entry, raw);
    if (self != nullptr)
        showShownValue (s, p);
}

void PelPatchLevelPanel::showHover (std::optional<juce::Point<int>> p)
{
    for (auto* t : { minThumb.get(), maxThumb.get(), levelThumb.get() })
        if (t != nullptr)
            t->setImage (p.has_value() && thumbHit (t, *p) ? thumbOverImage : thumbNormalImage);
}

void PelPatchLevelPanel::mouseMove (const juce::MouseEvent& e) { showHover (e.getPosition()); }

void PelPatchLevelPanel::mouseExit (const juce::MouseEvent&)
{
    // The pointer left the panel: no thumb stays lit until it comes back. A thumb being
    // dragged keeps its pressed look.
    if (draggedThumb == nullptr)
        showHover (std::nullopt);
}

void PelPatchLevelPanel::mouseDown (const juce::MouseEvent& e)
{
    // The loop does not stop at a hit, so with overlapping thumbs the last would be taken; the
    // rows in the model tables are far enough apart that two cannot be hit at once.
    for (auto* t : { minThumb.get(), maxThumb.get(), levelThumb.get() })
    {
        if (thumbHit (t, e.getPosition()))
        {
            draggedThumb = t;
            t->setImage (thumbDownImage);
        }
    }
}

void PelPatchLevelPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (draggedThumb == nullptr)
        return;

    const auto x = WidgetMath::dragThumbPosition (e.getPosition().x, draggedThumb->getWidth(), model.travelStart,
                                                  model.travelEnd);
    draggedThumb->setTopLeftPosition ((int) x, draggedThumb->getY());

    if (draggedThumb == minThumb.get())
        thumbMoved (Slider::min);
    else if (draggedThumb == maxThumb.get())
        thumbMoved (Slider::max);
    else if (draggedThumb == levelThumb.get())
        thumbMoved (Slider::level);
}

void PelPatchLevelPanel::mouseUp (const juce::MouseEvent& e)
{
    showHover (e.getPosition());
    draggedThumb = nullptr;
}

// Writes the same coding that setPositionValue() reads, so the two must change together.
void PelPatchLevelPanel::buttonClicked (juce::Button* button)
{
    if (positionToggle == nullptr || button != positionToggle.get())
        return;

    // Post (switch on) is 0, pre is 1.
    storeAndSend (model.positionEntry, positionToggle->getToggleState() ? 0 : 1);
}

// These constructors just choose the table row handed to the panel, so a model's layout or
// controller entries are changed in its row.
PelPatchLevelComponentKR58::PelPatchLevelComponentKR58() : PelPatchLevelPanel (kr58PatchLevel) {}
PelPatchLevelComponentKR58MK2::PelPatchLevelComponentKR58MK2() : PelPatchLevelPanel (kr58Mk2PatchLevel) {}
PelPatchLevelComponentKR212::PelPatchLevelComponentKR212() : PelPatchLevelPanel (kr212PatchLevel) {}
PelPatchLevelComponentKR580MK2::PelPatchLevelComponentKR580MK2() : PelPatchLevelPanel (kr580Mk2PatchLevel) {}
PelPatchLevelComponentKR916::PelPatchLevelComponentKR916() : PelPatchLevelPanel (kr916PatchLevel) {}
