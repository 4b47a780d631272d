/*
 * Runs the drum machine and looper page for whichever model it is given. A user's change is
 * written to the model's state and sent to the device, either as a control change or through the
 * protocol object; looper commands are only sent. Changes from elsewhere arrive as notifications,
 * after which the page reads the state again and updates its widgets. The looper state decides
 * which controls are enabled, what the four looper buttons show and whether the blink timer runs.
 * Captions are refitted to their room after their texts change.
 */
#include "panels/drumloop/DrumLoopPanel.h"

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "app/UiConstants.h"
#include "app/core/SharedTypes.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "transport/ConnectionGuard.h"
#include "transport/NotificationId.h"
#include "transport/PelMidi.h"

using namespace drumloop;

namespace
{
constexpr int pageWidth = 980;
constexpr int pageHeight = 768;
constexpr int midiChannel = 1;
constexpr int holdMs = 5;
// Time for one phase, so a full blink of both pictures takes 1600 ms.
constexpr int blinkPeriodMs = 800;
constexpr int placementLeft = juce::BubbleComponent::left;
constexpr int placementRight = juce::BubbleComponent::right;
constexpr float titleHeight = 22.0f;
constexpr float bodyHeight = 18.0f;
constexpr float asianCaptionHeight = 14.0f;
constexpr int knobMax = 100;
constexpr int knobDefault = 50;
constexpr float toggleScale = 2.0f;
// The level knob's ring leaves this much of its caption beneath it in view.
constexpr float volKnobOpening = 30.0f;

// About 44 percent black (0x70 of 0xff), so what lies behind the page shows through dimmed.
const juce::Colour veil { 0x70000000 };
const juce::Colour cardColour { 0xffebebeb };
const juce::Colour separatorColour { 0xffdddddd };
const juce::Colour fieldColour { 0xff666666 };
const juce::Colour menuBackground { 0xfeffffff };

const juce::Rectangle<int> separator { 618, 156, 330, 1 };
// paint draws this field and the genre label lies exactly on it, so moving it here moves both.
const juce::Rectangle<int> genreField { 690, 11, 150, 20 };
// Only the painted background: the tempo label has its own bounds, 5 pixels in from either side,
// and must be moved along with it.
const juce::Rectangle<int> tempoField { 690, 38, 50, 20 };

// Captions placed by resized: five knob captions, then four looper captions.
const juce::Rectangle<int> knobCaptions[] = { { 620, 120, 86, 26 }, { 700, 120, 86, 26 }, { 780, 120, 86, 26 },
                                              { 860, 120, 86, 26 }, { 619, 82, 86, 26 } };
// Matched by index with the label list in resized, as are the knob captions above.
const juce::Rectangle<int> looperCaptions[] = { { 619, 315, 86, 26 }, { 699, 315, 86, 26 }, { 779, 315, 86, 26 },
                                                { 859, 315, 86, 26 } };

juce::Font titleFont() { return fontBold.withHeight (titleHeight).boldened(); }
juce::Font bodyFont() { return fontPlain.withHeight (bodyHeight); }

/** The looper captions' font in a language (the body font in English). */
juce::Font looperCaptionFont (int language)
{
    switch (language)
    {
        case LANGUAGE_KOREAN: return fontSYPlainKorean.withHeight (asianCaptionHeight);
        case LANGUAGE_THAI: return fontSYPlainThai.withHeight (asianCaptionHeight);
        case LANGUAGE_ENGLISH: return bodyFont();
        default: return fontSYPlain.withHeight (bodyHeight);
    }
}

// The empty middle image means hovering shows the normal picture. The final 0 is the alpha
// threshold for clicks, so transparent parts of the picture can be clicked too.
void setPictures (juce::ImageButton& button, const char* normal, const char* down)
{
    button.setImages (false, true, true, CommonCode::loadResourceImage (normal), 1.0f, juce::Colours::transparentBlack,
                      juce::Image(), 1.0f, juce::Colours::transparentBlack, CommonCode::loadResourceImage (down), 1.0f,
                      juce::Colours::transparentBlack, 0.0f);
}

void setPictures (juce::ImageButton& button, const ButtonPictures& p)
{
    setPictures (button, p.normal, p.down);
}

// The four knobs share one set-up: whole steps from 0 to 100 over a turn of 300 degrees, so the
// default of 50 sits at 180.
void setUpKnob (PelKnob& knob, const juce::Image& filmstrip, int dragMode, PelKnob::Listener* listener)
{
    knob.setDisplayMode (PelKnob::filmstripDisplay);
    knob.setDragMode (dragMode);
    knob.setStartAngle (30.0f);
    knob.setEndAngle (330.0f);
    knob.setRangeLimits (0.0, knobMax, 1.0);
    knob.setRange (0.0, knobMax, 1.0);
    knob.setFilmstripImage (filmstrip);
    knob.addListener (listener);
    knob.setDefaultValue (knobDefault);
}

// Applies to single and double clicks alike. The last argument is false, so an edit is kept when
// the label loses focus, not dropped.
void setLabelEditable (juce::Label& label, bool editable)
{
    label.setEditable (editable, editable, false);
}
} // namespace

// Creates the widgets, then sizes the page, then sets fonts, listeners and images, and last asks
// for a refresh from the device state. The tap clock is held as a function, so tap does not depend
// on a particular clock.
DrumLoopPanel::DrumLoopPanel (const Model& m)
    : model (m), patternNames (patternNamesOf (m.design)), tapClock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
    setName (model.className);
    const auto& design = model.design;
    const auto translate = [] (const char* key) { return juce::translate (key); };

    // Draws nothing; its bounds tell mouseUp whether a click fell on the card.
    cardArea = std::make_unique<juce::Component>();
    cardArea->setBounds (design.card);
    addAndMakeVisible (*cardArea);

    makeLabel (drumTitleLabel, "DRUM", translate ("DRUM"), colourDarkGrey, juce::Justification::centredRight);
    makeLabel (tempoTitleLabel, "TEMPO", translate ("TEMPO"), colourDarkGrey, juce::Justification::centredRight);
    makeLabel (loopTitleLabel, "LOOP", translate ("LOOP"), colourDarkGrey, juce::Justification::centredRight);
    makeLabel (loopLevelTitleLabel, "LEVEL", translate ("LEVEL"), colourDarkGrey, juce::Justification::centredRight);
    // Otherwise resized places these four titles.
    if (! design.titlesFromWidth)
    {
        drumTitleLabel->setBounds (616, 8, 70, 26);
        tempoTitleLabel->setBounds (616, 35, 70, 26);
        loopTitleLabel->setBounds (design.loopTitle);
        loopLevelTitleLabel->setBounds (616, 227, 70, 26);
    }

    // The genre, tempo, REC and UNDO labels get an empty key, as their texts follow the device
    // state and are set in refreshAll and updateLooperDisplay.
    makeLabel (genreLabel, {}, translate ("DRUM"), colourWhite, juce::Justification::centred).setBounds (genreField);
    makeLabel (tempoLabel, {}, "120", colourWhite, juce::Justification::centred).setBounds (695, 38, 40, 20);
    setLabelEditable (*tempoLabel, true);
    tempoLabel->addListener (this);

    drumPlayButton = std::make_unique<juce::ImageButton>();
    drumPlayButton->addListener (this);
    setPictures (*drumPlayButton, "UI_Drum_Button_Drum_Play_N_png", "UI_Drum_Button_Drum_Play_D_png");
    drumPlayButton->setBounds (895, 18, 30, 30);
    addAndMakeVisible (*drumPlayButton);

    makeLabel (drumKnobCaption, "DRUM", translate ("DRUM"), colourDarkGrey, juce::Justification::centred);
    makeLabel (bassKnobCaption, "BASS", translate ("BASS"), colourDarkGrey, juce::Justification::centred);
    makeLabel (middleKnobCaption, "MIDDLE", translate ("MIDDLE"), colourDarkGrey, juce::Justification::centred);
    makeLabel (trebleKnobCaption, "TREBLE", translate ("TREBLE"), colourDarkGrey, juce::Justification::centred);
    makeLabel (volKnobCaption, "VOL", translate ("VOL"), colourYellow, juce::Justification::centred);

    // Left edges are 636, 716, 796 and 876, which centres each 53-pixel knob over its 86-pixel
    // caption.
    int knobX = 636;
    for (auto* knob : { &drumVolumeKnob, &bassKnob, &middleKnob, &trebleKnob })
    {
        *knob = std::make_unique<PelKnob>();
        (*knob)->setBounds (knobX, 70, 53, 50);
        addAndMakeVisible (**knob);
        knobX += 80;
    }

    loopLevelFader = std::make_unique<PelIRFaderComponent>();
    loopLevelFader->setBounds (690, 231, 240, 18);
    addAndMakeVisible (*loopLevelFader);

    // These are starting pictures; updateLooperDisplay replaces them once the looper state has a
    // row in the table.
    const std::pair<std::unique_ptr<juce::ImageButton>*, const char*> looperButtons[] = {
        { &loopRecButton, "Rec" }, { &loopStopButton, "Play" }, { &loopClearButton, "Clear" }, { &loopUndoButton, "Redo" }
    };
    int buttonX = 636;
    for (const auto& [button, picture] : looperButtons)
    {
        *button = std::make_unique<juce::ImageButton>();
        (*button)->addListener (this);
        const juce::String base = juce::String ("UI_Drum_Button_") + picture;
        setPictures (**button, (base + "_N_png").toRawUTF8(), (base + "_D_png").toRawUTF8());
        (*button)->setBounds (buttonX, 263, 52, 52);
        addAndMakeVisible (**button);
        buttonX += 80;
    }

    makeLabel (loopRecCaption, {}, translate ("REC"), colourDarkGrey, juce::Justification::centred);
    makeLabel (loopStopCaption, "STOP", translate ("STOP"), colourDarkGrey, juce::Justification::centred);
    makeLabel (loopClearCaption, "CLEAR", translate ("CLEAR"), colourDarkGrey, juce::Justification::centred);
    makeLabel (loopUndoCaption, {}, translate ("UNDO"), colourDarkGrey, juce::Justification::centred);

    // Both lambdas only create and add the widgets, so the design can choose which comes first.
    // The order of adding is the child order, which decides stacking.
    const auto addToggles = [this] {
        loopStereoToggle = std::make_unique<PelToggleLanguage> (juce::String());
        loopStereoToggle->setTopLeftPosition (690, 172);
        addAndMakeVisible (*loopStereoToggle);
        loopRecordModeToggle = std::make_unique<PelToggleLanguage> (juce::String());
        loopRecordModeToggle->setTopLeftPosition (690, 200);
        addAndMakeVisible (*loopRecordModeToggle);
    };
    const auto addTap = [this] {
        tapButton = std::make_unique<PelButtonLanguage> (juce::String());
        tapButton->setBounds (759, 38, 50, 20);
        addAndMakeVisible (*tapButton);
    };
    if (design.tapBeforeToggles)
    {
        addTap();
        addToggles();
    }
    else
    {
        addToggles();
        addTap();
    }

    // Setting the size calls resized, which uses the knob captions and titles without a null
    // check, so the labels must exist by now.
    setSize (pageWidth, pageHeight);

    for (auto* label : { drumTitleLabel.get(), loopTitleLabel.get() })
        label->setFont (titleFont());
    for (auto* label : { tempoLabel.get(), tempoTitleLabel.get(), drumKnobCaption.get(), bassKnobCaption.get(),
                         middleKnobCaption.get(), trebleKnobCaption.get(), volKnobCaption.get(), genreLabel.get(),
                         loopLevelTitleLabel.get() })
        label->setFont (bodyFont());
    // Chosen once, from the language in use when the page is built.
    const auto captionFont = looperCaptionFont (LanguageManager::getInstance()->getLanguage());
    for (auto* label : { loopRecCaption.get(), loopStopCaption.get(), loopClearCaption.get(), loopUndoCaption.get() })
        label->setFont (captionFont);

    const auto filmstrip = CommonCode::loadResourceImage ("Knob_1000_png");
    // The preference byte is read as signed, so a stored 255 becomes -1.
    const int dragMode = (int8_t) state().getAppPreferences()->bytes[0];
    for (auto* knob : { drumVolumeKnob.get(), bassKnob.get(), middleKnob.get(), trebleKnob.get() })
        setUpKnob (*knob, filmstrip, dragMode, this);

    loopLevelFader->setRange (0.0, 100.0, 1.0);
    loopLevelFader->setFaderSize (loopLevelFader->getWidth(), loopLevelFader->getHeight());
    loopLevelFader->addListener (this);

    // With clicks passed through, a press on the genre label or the card reaches the page's own
    // mouseUp, which decides by position.
    genreLabel->setInterceptsMouseClicks (false, false);
    cardArea->setInterceptsMouseClicks (false, false);

    genreMenu.lookAndFeel.setFonts (bodyFont(), titleFont(), (int) bodyHeight);
    genreMenu.lookAndFeel.setCornerSize (5);
    genreMenu.lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, menuBackground);
    genreMenu.lookAndFeel.setColour (juce::PopupMenu::textColourId, colourDarkGrey);
    genreMenu.lookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, colourYellow);
    genreMenu.lookAndFeel.setColour (juce::PopupMenu::headerTextColourId, colourDarkGrey);

    // The page registers before it posts, so it receives its own notification and refreshAll fills
    // in the device's values.
    juce::PelMessageManager::getInstance()->addListener (this);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_DRUM_LOOP_CHANGED, nullptr, 0);

    auto* common = CommonCode::getInstance();
    const auto suffix = common->getLanguageImageSuffix();
    tapButton->addListener (this);
    tapButton->setImageNames ("UI_Drum_Button_Tap_N", "UI_Drum_Button_Tap_O", "UI_Drum_Button_Tap_D", suffix);
    CommonCode::setupImageButton (loopStereoToggle.get(), "UI_Loop_Toggle_Mono", "UI_Loop_Toggle_Stereo", suffix, -1,
                                  this, toggleScale);
    CommonCode::setupImageButton (loopRecordModeToggle.get(), "UI_Loop_Toggle_NormalRecord",
                                  "UI_Loop_Toggle_AutoRecord", suffix, -1, this, toggleScale);

    // Comes after the labels have been added to the page, since the manager is handed the page and
    // not the single labels.
    LanguageManager::getInstance()->addLabels (this);
    common->hideTips();

    // Records each label's intended height after the fonts are set and before anything shrinks.
    // Recorded later, a shrunken height would become the reference and the caption could not grow
    // back.
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            captionHeights.emplace_back (label, label->getFont().getHeight());
    fitCaptions();
}

// Stops the timer and signs off from both managers, so neither calls a page that is being
// destroyed.
DrumLoopPanel::~DrumLoopPanel()
{
    stopTimer();
    juce::PelMessageManager::getInstance()->removeListener (this);
    LanguageManager::getInstance()->removeLabels (this);
}

// Creates a label in the caller's member, which keeps ownership, and returns it so that bounds can
// be chained. The key becomes the component's name.
juce::Label& DrumLoopPanel::makeLabel (std::unique_ptr<juce::Label>& label, const juce::String& key,
                                       const juce::String& text, juce::Colour colour, juce::Justification justification)
{
    label = std::make_unique<juce::Label> (key, text);
    label->setColour (juce::Label::textColourId, colour);
    label->setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    label->setJustificationType (justification);
    addAndMakeVisible (*label);
    return *label;
}

//==============================================================================
UserDataBase& DrumLoopPanel::state() const
{
    return model.state();
}

// Adds the controller's position to the model's first entry: loopState is 4, so a first entry of
// 81 reads entry 85. The lock covers the read because the table belongs to the shared state
// object.
uint8_t DrumLoopPanel::controllerOf (Controller c) const
{
    auto& s = state();
    const juce::ScopedLock lock (s.getLock());
    return s.getMidiCCTable()[model.drumEnableEntry + c];
}

// Reads one byte of the drum block under the state's lock. Two calls are two separate reads, so
// values that must agree should come from one copy, as in refreshAll.
uint8_t DrumLoopPanel::drumByte (int index) const
{
    auto& s = state();
    const juce::ScopedLock lock (s.getLock());
    return s.getDrumLoopState()[index];
}

void DrumLoopPanel::setDrumByte (int index, uint8_t value)
{
    state().setDrumBytes (index, &value, 1);
}

// The looper block's counterpart of drumByte; index is a LooperByte.
uint8_t DrumLoopPanel::looperByte (int index) const
{
    auto& s = state();
    const juce::ScopedLock lock (s.getLock());
    return s.getDrumLoopSettings()[index];
}

void DrumLoopPanel::setLooperByte (int index, uint8_t value)
{
    state().setLooperBytes (index, &value, 1);
}

// Without an engine nothing is sent. Callers that also write a state byte do so first, so the
// state then holds the new value all the same.
void DrumLoopPanel::sendControlChange (Controller c, int value) const
{
    if (auto* engine = PelMidi::getInstance()->engine)
        engine->sendControlChange (midiChannel, controllerOf (c), value, false, holdMs, true);
}

// Text that does not start with a number, such as "--", counts as 0; setTempo then raises it to
// the design's minimum.
int DrumLoopPanel::shownTempo() const
{
    return tempoLabel->getText().getIntValue();
}

// Starts from each caption's recorded height and not its current one, so a caption shrunk for a
// long text grows again for a short one. The font is replaced only when its height really changes.
void DrumLoopPanel::fitCaptions()
{
    for (const auto& [label, height] : captionHeights)
    {
        const auto room = label == volKnobCaption.get()
                              ? volKnobOpening
                              : (float) label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth();
        const auto font = label->getFont();
        const auto fitted = fittedHeight (font, label->getText(), height, room);
        if (! juce::approximatelyEqual (font.getHeight(), fitted))
            label->setFont (font.withHeight (fitted));
    }
}

//==============================================================================
void DrumLoopPanel::paint (juce::Graphics& g)
{
    // The veil goes first, since it covers the whole page and would otherwise darken the card and
    // fields.
    g.fillAll (veil);
    g.setColour (cardColour);
    g.fillRoundedRectangle (model.design.card.toFloat(), 5.0f);
    g.setColour (separatorColour);
    g.fillRect (separator);
    g.setColour (fieldColour);
    g.fillRoundedRectangle (genreField.toFloat(), 10.0f);
    g.fillRoundedRectangle (tempoField.toFloat(), 10.0f);
}

// Places the captions, and the titles when the design takes them from the width. The knob captions
// and titles have no null check, so the labels must be made before the page gets a size.
void DrumLoopPanel::resized()
{
    juce::Label* knobLabels[] = { drumKnobCaption.get(), bassKnobCaption.get(), middleKnobCaption.get(),
                                  trebleKnobCaption.get(), volKnobCaption.get() };
    for (size_t i = 0; i < std::size (knobLabels); ++i)
        knobLabels[i]->setBounds (knobCaptions[i]);

    juce::Label* loopLabels[] = { loopRecCaption.get(), loopStopCaption.get(), loopClearCaption.get(),
                                  loopUndoCaption.get() };
    for (size_t i = 0; i < std::size (loopLabels); ++i)
        if (loopLabels[i] != nullptr)
            loopLabels[i]->setBounds (looperCaptions[i]);

    if (model.design.titlesFromWidth)
    {
        // At the normal width of 980 the LOOP title starts at 586 and the other three at 616.
        const int w = getWidth();
        drumTitleLabel->setBounds (w - 364, 8, 70, 26);
        tempoTitleLabel->setBounds (w - 364, 35, 70, 26);
        loopTitleLabel->setBounds (w - 394, 170, 100, 26);
        loopLevelTitleLabel->setBounds (w - 364, 227, 70, 26);
    }
}

//==============================================================================
void DrumLoopPanel::setTempo (int bpm)
{
    const int tempo = clampTempo (model.design, bpm);
    tempoLabel->setText (juce::String (tempo), juce::dontSendNotification);
    const auto [high, low] = encodeTempo (tempo);
    const uint8_t bytes[] = { high, low };
    // Both bytes go in one call, so a reader holding the state's lock does not meet a new high
    // byte with an old low one. setDrumSet takes no value, so they have to be stored before it is
    // called.
    state().setDrumBytes (tempoHighByte, bytes, 2);
    model.protocol().setDrumSet();
}

// Typed values and taps both arrive here. setTempo puts the clamped number back into the label, so
// an entry out of range corrects itself on screen.
void DrumLoopPanel::labelTextChanged (juce::Label* label)
{
    if (label == tempoLabel.get())
        setTempo (shownTempo());
}

// Designs without the wheel pass the event on in the usual JUCE way. Otherwise it counts only over
// the tempo label, tested in page coordinates because the event may come from a child.
void DrumLoopPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! model.design.wheelOnTempo)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    if (! tempoLabel->getBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;

    setTempo (shownTempo() + wheelStep (wheel.deltaY));
}

// The arrow keys move the tempo by 1 only while the looper is idle, which matches
// updateLooperDisplay locking the tempo label in other states. The space key works in each state.
void DrumLoopPanel::handleKey (int keyCode)
{
    if (looperByte (loopStateByte) == looperIdle)
    {
        int tempo = shownTempo();
        if (keyCode == juce::KeyPress::upKey)
            ++tempo;
        else if (keyCode == juce::KeyPress::downKey)
            --tempo;
        setTempo (tempo);
    }

    // Goes through the button's normal click, so buttonClicked sends the same command as for the
    // mouse.
    if (keyCode == juce::KeyPress::spaceKey)
        loopRecButton->triggerClick();
}

// Turns the time since the previous tap into a tempo; taps 400 ms apart give 150.
void DrumLoopPanel::tap()
{
    // A monotonic clock: a change of the wall clock must not make a tempo.
    const double now = tapClock();
    const double interval = hasTapped ? now - lastTapTime : 0.0;
    lastTapTime = now;
    hasTapped = true;
    // Sent with a notification on purpose: labelTextChanged then runs setTempo, which clamps,
    // stores and sends the tempo.
    tempoLabel->setText (tapTempoText (interval), juce::sendNotification);
}

void DrumLoopPanel::updateDrumPlayButton()
{
    if (drumByte (drumRunningByte) != 0)
        setPictures (*drumPlayButton, "UI_Drum_Button_Drum_Pause_N_png", "UI_Drum_Button_Drum_Pause_D_png");
    else
        setPictures (*drumPlayButton, "UI_Drum_Button_Drum_Play_N_png", "UI_Drum_Button_Drum_Play_D_png");
}

// The drum level goes out as a control change of its own, while the three tone knobs go out
// together through setDrumSet. That call takes no value, so the byte must be stored before it.
void DrumLoopPanel::knobValueChanged (PelKnob* knob)
{
    const float value = knob->getValue();
    CommonCode::getInstance()->showTips (knob, juce::String (value), placementLeft);
    const auto byte = (uint8_t) (int) value;

    if (knob == drumVolumeKnob.get())
    {
        setDrumByte (drumLevelByte, byte);
        sendControlChange (drumLevel, byte);
        return;
    }

    // A knob that is neither bass nor middle counts as treble here; a fifth knob would need its
    // own case.
    const int index = knob == bassKnob.get() ? drumBassByte : knob == middleKnob.get() ? drumMiddleByte : drumTrebleByte;
    setDrumByte (index, byte);
    model.protocol().setDrumSet();
}

// Stores the level, sends it as a control change and shows it as a tip beside the fader.
void DrumLoopPanel::irFaderValueChanged (PelIRFaderComponent* fader)
{
    if (fader != loopLevelFader.get())
        return;

    const int v = fader->getValue();
    setLooperByte (loopLevelByte, (uint8_t) v);
    sendControlChange (loopLevel, v);
    CommonCode::getInstance()->showTips (fader, juce::String (v), placementRight);
}

// The four looper buttons only send a command and leave the state byte alone, so their look
// changes when a notification brings the new state. Commands are not state codes: 2 is the stop
// command, yet as a state it means playing.
void DrumLoopPanel::buttonClicked (juce::Button* button)
{
    if (button == drumPlayButton.get())
    {
        // Turns the stored byte around: 0 becomes 1 and other values become 0. The picture is
        // updated at once from the byte just written.
        const uint8_t running = drumByte (drumRunningByte) == 0 ? 1 : 0;
        setDrumByte (drumRunningByte, running);
        sendControlChange (drumEnable, running);
        updateDrumPlayButton();
    }
    else if (button == tapButton.get())
    {
        tap();
    }
    else if (button == loopRecButton.get())
        sendControlChange (loopState, commandRec);
    else if (button == loopStopButton.get())
        sendControlChange (loopState, commandStop);
    else if (button == loopClearButton.get())
        sendControlChange (loopState, commandClear);
    else if (button == loopUndoButton.get())
        sendControlChange (loopState, commandUndo);
    else if (button == loopStereoToggle.get() || button == loopRecordModeToggle.get())
    {
        // setLoopSet takes no value, so the toggle's byte is stored before the call.
        const int index = button == loopStereoToggle.get() ? stereoByte : autoRecordByte;
        setLooperByte (index, button->getToggleState() ? 1 : 0);
        model.protocol().setLoopSet();
    }
}

//==============================================================================
void DrumLoopPanel::showGenreMenu()
{
    const int current = drumByte (drumPatternByte);
    genreMenu.clear();
    for (const auto& genre : genresOf (model.design))
    {
        juce::PopupMenu sub;
        for (int i = genre.first; i < genre.first + genre.count; ++i)
            sub.addItem (i + 1, patternNames[i], true, i == current);
        genreMenu.addSubMenu (genre.name, sub, true);
    }

    // The menu can outlive the page; its choice goes only to the device it was opened for.
    const auto* m = &model;
    genreMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (genreLabel.get()),
                             ConnectionGuard().bind ([m] (int result) { onGenreMenuResult (*m, result); }));
}

// Stores and sends the chosen pattern using only the model, since the page may be gone by now.
// Taking 1 off the id gives the pattern number; the highest in either design is 74, which fits a
// control change value of 0 to 127.
void DrumLoopPanel::onGenreMenuResult (const Model& model, int result)
{
    if (result <= 0)
        return;

    auto& s = model.state();
    const auto pattern = (uint8_t) (result - 1);
    s.setDrumBytes (drumPatternByte, &pattern, 1);
    // Read in a block of its own so that the lock is released before the message is sent.
    uint8_t controller;
    {
        const juce::ScopedLock lock (s.getLock());
        controller = s.getMidiCCTable()[model.drumEnableEntry + drumType];
    }
    if (auto* engine = PelMidi::getInstance()->engine)
        engine->sendControlChange (midiChannel, controller, pattern, false, holdMs, true);
    // A page that is still open picks up the new pattern name through refreshAll.
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_DRUM_LOOP_CHANGED, nullptr, 0);
}

// A click on the genre field opens the menu, one outside the card closes the page, and one
// elsewhere on the card does nothing. The position is converted to page coordinates before the
// tests.
void DrumLoopPanel::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    if (genreLabel->getBounds().contains (p))
        showGenreMenu();
    else if (! cardArea->getBounds().contains (p))
        CommonCode::getInstance()->closeOpenPanel(); // deletes this page: nothing may follow
}

//==============================================================================
void DrumLoopPanel::handleNotification (int id, void* data, int size)
{
    if (id == NOTIFY_DRUM_LOOP_CHANGED)
        refreshAll();
    else if (id == NOTIFY_LANGUAGE_CHANGED)
        fitCaptions(); // the labels took their new texts at the heights they had
    else if (id == NOTIFY_MIDI_CC_RECEIVED && data != nullptr && size >= (int) sizeof (int))
        handleControlChange ((*static_cast<const int*> (data) >> 8) & 0xFF);
    else if (id == NOTIFY_KEY_PRESSED && data != nullptr && size >= (int) sizeof (int))
        handleKey (*static_cast<const int*> (data));
}

// Updates the whole page from one copy of each block, so tempo, levels and toggles come from the
// same reading. The play button and looper display read the state again themselves.
void DrumLoopPanel::refreshAll()
{
    std::vector<uint8_t> drum, looper;
    {
        auto& s = state();
        drum = s.getDrumBlockCopy();
        looper = s.getLooperBlockCopy();
    }

    genreLabel->setText (patternText (patternNames, drum[drumPatternByte]), juce::dontSendNotification);
    tempoLabel->setText (tempoText (model.design, decodeTempo (drum[tempoHighByte], drum[tempoLowByte])),
                         juce::dontSendNotification);

    PelKnob* const toneKnobs[] = { bassKnob.get(), middleKnob.get(), trebleKnob.get() };
    const int toneBytes[] = { drumBassByte, drumMiddleByte, drumTrebleByte };
    // Compared before the knobs take their new values, as afterwards no difference would be left.
    // A bass knob at 50 with a stored byte of 55 gets a tip; knobs that already match stay quiet.
    bool changed[3];
    for (int i = 0; i < 3; ++i)
        changed[i] = (int) toneKnobs[i]->getValue() != drum[(size_t) toneBytes[i]];

    drumVolumeKnob->setValue (drum[drumLevelByte], false);
    for (int i = 0; i < 3; ++i)
        toneKnobs[i]->setValue (drum[(size_t) toneBytes[i]], false);

    for (int i = 0; i < 3; ++i)
        if (changed[i])
            CommonCode::getInstance()->showTips (toneKnobs[i], juce::String (drum[(size_t) toneBytes[i]]), placementLeft);

    loopLevelFader->setValue (looper[loopLevelByte], false);
    loopStereoToggle->setToggleState (looper[stereoByte] != 0, juce::dontSendNotification);
    loopRecordModeToggle->setToggleState (looper[autoRecordByte] != 0, juce::dontSendNotification);

    updateDrumPlayButton();
    updateLooperDisplay();
    fitCaptions();
}

// Updates only the widget that belongs to the controller. The values come from the state and not
// from the message, so the state must hold the new value before the notification arrives.
// Controllers outside the page's five are ignored.
void DrumLoopPanel::handleControlChange (int controller)
{
    // The first entry that holds the controller decides.
    for (const auto c : { drumEnable, drumType, drumLevel, loopState, loopLevel })
    {
        if (controllerOf (c) != controller)
            continue;

        switch (c)
        {
            case drumEnable: updateDrumPlayButton(); break;
            case drumType:
                genreLabel->setText (patternText (patternNames, drumByte (drumPatternByte)), juce::dontSendNotification);
                fitCaptions();
                break;
            case drumLevel:
            {
                const auto v = drumByte (drumLevelByte);
                drumVolumeKnob->setValue (v, false);
                CommonCode::getInstance()->showTips (drumVolumeKnob.get(), juce::String (v), placementLeft);
                break;
            }
            case loopState: updateLooperDisplay(); break;
            case loopLevel:
            {
                const auto v = looperByte (loopLevelByte);
                loopLevelFader->setValue (v, false);
                CommonCode::getInstance()->showTips (loopLevelFader.get(), juce::String (v), placementRight);
                break;
            }
        }
        return;
    }
}

//==============================================================================
void DrumLoopPanel::updateLooperDisplay()
{
    // Stopped first, so a state that does not blink, such as idle, leaves the timer off and a
    // blinking one starts a full period.
    stopTimer();
    const int s = looperByte (loopStateByte);

    // Tempo, tap and the two toggles can be changed only while idle. The drum button is stricter
    // in fewer cases: it is off only while recording or waiting to record.
    const bool idle = s == looperIdle;
    tapButton->setEnabled (idle);
    setLabelEditable (*tempoLabel, idle);
    loopStereoToggle->setEnabled (idle);
    loopRecordModeToggle->setEnabled (idle);
    drumPlayButton->setEnabled (s != looperRec && s != looperWaitRec);

    const auto view = looperView (s);
    if (! view.has_value())
        return;

    juce::ImageButton* const buttons[] = { loopRecButton.get(), loopStopButton.get(), loopClearButton.get(),
                                           loopUndoButton.get() };
    for (int i = 0; i < 4; ++i)
    {
        setPictures (*buttons[i], view->buttons[i]);
        buttons[i]->setEnabled (view->enabled[i]);
    }
    loopRecCaption->setText (juce::translate (view->recCaption), juce::dontSendNotification);
    loopUndoCaption->setText (juce::translate (view->undoCaption), juce::dontSendNotification);
    fitCaptions();
    // A negative value keeps the current phase. Otherwise the phase is set before the timer
    // starts, because the first tick uses it.
    if (view->blinkOn >= 0)
        blinkOn = view->blinkOn != 0;
    if (view->blinking)
        startTimer (blinkPeriodMs);
}

// Draws the REC button for the current phase, then flips the phase for the next tick. The looper
// state is read anew each time, and a state without blink pictures leaves the button as it is.
void DrumLoopPanel::timerCallback()
{
    if (const auto pictures = blinkPictures (looperByte (loopStateByte), blinkOn))
        setPictures (*loopRecButton, *pictures);
    blinkOn = ! blinkOn;
}
