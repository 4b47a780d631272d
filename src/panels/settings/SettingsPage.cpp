/*
 * Runs the settings page of whichever model its profile describes. The constructor only registers
 * for notifications; build() must follow, creating a component per row, filing it under its id and
 * starting the first refresh. Listener callbacks map their sender back to an id and pass changes
 * to hooks such as levelMoved(), knobMoved() and toggleClicked(). Except on TVB550, saveCopy()
 * runs before the refresh that a settings notification brings. Cancel or a click outside the
 * dialog calls restoreSaved(), OK calls commitValues(), and both end in close(), which deletes the
 * page.
 */
#include "panels/settings/SettingsPage.h"

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "app/UiConstants.h"
#include "app/core/AppInfo.h"
#include "panels/settings/SettingsPanelClosing.h"
#include "panels/settings/SettingsRules.h"
#include "transport/NotificationId.h"
#include "widgets/PelButtons.h"
#include "widgets/PelImage.h"
#include "widgets/PelToggle.h"

using namespace settingslayout;

namespace
{
const juce::Colour labelText (0xff4a4a4a);
const juce::Colour linkNormal (0xff333333);
const juce::Colour linkHover (0xfff4cc10);
const juce::Colour dimming (0x70000000);
const juce::Colour separator (0xffdddddd);
const juce::Colour boxBackground (0xffeeeeee);
const juce::Colour popupHighlight (0xff999999);
constexpr float boxCorner = 10.0f;
constexpr int pageWidth = 980;
constexpr int pageHeight = 735;
constexpr int colourResetMs = 1;
constexpr int tipBelow = 2;
constexpr float minimumTextScale = 0.7f;

juce::Font fontFor (settingslayout::Font f)
{
    switch (f)
    {
        case settingslayout::Font::title: return fontBold.withHeight (24.0f).boldened();
        case settingslayout::Font::heading: return fontBold.withHeight (20.0f).boldened();
        case settingslayout::Font::item: return fontPlain.withHeight (18.0f);
        case settingslayout::Font::small: return fontPlain.withHeight (16.0f);
        // Font::value and Font::none take fontPlain at its own height, so changing that font's
        // size also resizes the level readouts.
        default: return fontPlain.get();
    }
}

juce::Justification justificationOf (Align a)
{
    switch (a)
    {
        case Align::centre: return juce::Justification::centred;
        case Align::right: return juce::Justification::centredRight;
        default: return juce::Justification::centredLeft;
    }
}

// Keep these ids in step with linkLabels(). An id found only here would ignore the mouse and get
// no link handling; one found only there would keep its clicks to itself, and the page would not
// see them.
bool isLink (Ctl id) { return id == Ctl::resetLabel || id == Ctl::customMidiLabel || id == Ctl::bootPictureLabel; }

// JUCE switches off the other buttons with the same non-zero group id under one parent. The
// toggles all sit directly on the page, so each set needs its own number; 0 leaves a toggle
// independent, as with Loopback.
int radioGroupOf (Ctl id)
{
    switch (id)
    {
        case Ctl::normalToggle:
        case Ctl::reampToggle:
        case Ctl::dryOutToggle: return 1;
        case Ctl::outputPair12Toggle:
        case Ctl::outputPair34Toggle: return 2;
        case Ctl::straightToggle:
        case Ctl::roundToggle: return 3;
        default: return 0;
    }
}
} // namespace

SettingsPage::SettingsPage (const Profile& p) : profile (p)
{
    juce::PelMessageManager::getInstance()->addListener (this);
}

// The timer and listener go first so that no callback reaches a page being torn down. The language
// box is detached from customLookAndFeel because JUCE expects a look-and-feel to have no users
// left when it is destroyed.
SettingsPage::~SettingsPage()
{
    stopTimer();
    juce::PelMessageManager::getInstance()->removeListener (this);
    LanguageManager::getInstance()->removeLabels (this);
    if (auto* box = dynamic_cast<juce::ComboBox*> (find (Ctl::languageBox)))
        box->setLookAndFeel (nullptr);
}

void SettingsPage::create (const Row& row)
{
    const auto suffix = CommonCode::getInstance()->getLanguageImageSuffix();
    std::unique_ptr<juce::Component> c;

    switch (kindOf (row.id))
    {
        case Kind::area:
            c = std::make_unique<juce::Component>();
            // Clicks pass through to the page; mouseUp() uses just the bounds of this component to
            // tell inside from outside.
            c->setInterceptsMouseClicks (false, false);
            break;
        case Kind::label:
        {
            auto l = std::make_unique<juce::Label> (row.key, row.key);
            l->setEditable (false);
            l->setColour (juce::Label::textColourId, labelText);
            l->setFont (fontFor (row.font));
            l->setJustificationType (justificationOf (row.align));
            l->setMinimumHorizontalScale (minimumTextScale); // long translations squeeze, not cut
            // Links let the mouse through too, because the page does the hover and click tests
            // itself against their bounds.
            if (isLink (row.id))
            {
                l->setInterceptsMouseClicks (false, false);
                l->setColour (juce::Label::textColourId, linkNormal);
            }
            c = std::move (l);
            break;
        }
        case Kind::toggle:
        {
            auto t = std::make_unique<PelToggle> (juce::String());
            t->setDrawMode (PelToggle::drawnFromPictures);
            t->setImages (CommonCode::loadResourceImage ("Setting_Toggle_N_png"),
                          CommonCode::loadResourceImage ("Setting_Toggle_D_png"));
            if (const auto group = radioGroupOf (row.id))
                t->setRadioGroupId (group);
            t->addListener (this);
            c = std::move (t);
            break;
        }
        case Kind::slider:
        {
            auto s = std::make_unique<PelSettingVolumeComponent>();
            // The range ends at 100 or 24, depending on the model. The listener is added last, so
            // this setup can't reach settingVolumeChanged() before the slider is stored in
            // controls.
            s->setRange (0, profile.levelMax, 1);
            s->setValue (0, false);
            s->addListener (this);
            c = std::move (s);
            break;
        }
        case Kind::knob:
        {
            auto k = std::make_unique<PelKnob>();
            k->setDisplayMode (PelKnob::filmstripDisplay);
            k->setDragMode (0);
            k->setStartAngle (30.0f);
            k->setEndAngle (330.0f);
            k->setRange (0, 100, 1);
            k->setDefaultValue (row.id == Ctl::gateThresholdKnob ? 0 : 50);
            k->setFilmstripImage (CommonCode::loadResourceImage ("Knob_52_png"));
            k->addListener (this);
            c = std::move (k);
            break;
        }
        case Kind::icon:
        {
            auto i = std::make_unique<juce::ImageComponent>();
            i->setImage (CommonCode::loadResourceImage (row.key));
            i->setInterceptsMouseClicks (false, false);
            c = std::move (i);
            break;
        }
        case Kind::picture:
        {
            auto i = std::make_unique<PelImageLanguage> (juce::String());
            i->setImageName (row.key, suffix);
            c = std::move (i);
            break;
        }
        case Kind::combo:
        {
            auto b = std::make_unique<juce::ComboBox> (juce::String());
            b->setEditableText (false);
            b->setJustificationType (juce::Justification::centredLeft);
            b->setTextWhenNothingSelected ({});
            b->setTextWhenNoChoicesAvailable (juce::translate ("(no choices)"));
            b->setColour (juce::ComboBox::backgroundColourId, boxBackground);
            b->setColour (juce::ComboBox::textColourId, juce::Colours::black);
            b->setColour (juce::ComboBox::arrowColourId, juce::Colours::black);
            // JUCE takes a combo box menu's colours from the look-and-feel, not from the box, so
            // they are set there.
            customLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, boxBackground);
            customLookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colours::black);
            customLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, popupHighlight);
            customLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
            b->setLookAndFeel (&customLookAndFeel);
            b->addListener (this);
            c = std::move (b);
            break;
        }
        case Kind::button:
        {
            auto b = std::make_unique<PelButtonLanguage> (juce::String());
            const juce::String base (row.key);
            // UI_Button_OK, for example, gives UI_Button_OK_N, UI_Button_OK_O and UI_Button_OK_D.
            b->setImageNames (base + "_N", base + "_O", base + "_D", suffix);
            b->addListener (this);
            c = std::move (b);
            break;
        }
    }

    // A new child goes on top of earlier ones, which makes row order the z order. Hidden rows are
    // switched off after this call because it would make them visible again.
    addAndMakeVisible (*c);
    c->setBounds (row.x, row.y, row.w, row.h);
    if (row.hidden)
        c->setVisible (false);
    // The enum value is the slot index, and idOf() relies on that to get from a component back to
    // its id.
    controls[(size_t) row.id] = std::move (c);
}

// Rows come first because the later steps look controls up. TVB550 refreshes directly, since
// handleNotification() doesn't refresh it on a settings change; the other families get their first
// saved copy and refresh through the posted notification.
void SettingsPage::build()
{
    for (const auto& row : profile.rows)
        create (row);

    LanguageManager::getInstance()->addLabels (this);
    setValueTexts();
    for (auto* l : linkLabels())
        l->setColour (juce::Label::textColourId, linkNormal);

    // The page's own post reaches its handler first: it takes the saved copy and draws.
    if (profile.family == Family::tvb550)
        refreshAll();
    else
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_SYSTEM_SETTINGS_CHANGED, nullptr, 0);
    fillLanguageBox();
    setSize (pageWidth, pageHeight);
}

// Each text joins a translated word and a value, so this has to run again after a language change,
// which also puts the CPU labels back to 0%. Labels the model lacks are skipped.
void SettingsPage::setValueTexts()
{
    if (auto* l = label (Ctl::versionLabel))
        l->setText (juce::translate ("Version") + ":" + AppInfo::version, juce::dontSendNotification);
    if (auto* l = label (Ctl::firmwareLabel))
        l->setText (juce::translate ("Firmware") + ":" + firmwareVersion(), juce::dontSendNotification);
    if (auto* l = label (Ctl::cpu1Label))
        l->setText (juce::translate ("CPU1") + ":0%", juce::dontSendNotification);
    if (auto* l = label (Ctl::cpu2Label))
        l->setText (juce::translate ("CPU2") + ":0%", juce::dontSendNotification);
}

// The item names are translated, so the list is rebuilt after a language change. The updates must
// stay silent: comboBoxChanged() posts NOTIFY_LANGUAGE_CHANGED, whose handler calls this method,
// so a change event from here would start the cycle again.
void SettingsPage::fillLanguageBox()
{
    auto* box = dynamic_cast<juce::ComboBox*> (find (Ctl::languageBox));
    if (box == nullptr)
        return;
    box->clear (juce::dontSendNotification);
    for (const auto& item : settingsrules::languageItems)
        box->addItem (juce::translate (item.key), item.id);
    box->setSelectedId (LanguageManager::getInstance()->getLanguage(), juce::dontSendNotification);
}

//==============================================================================
void SettingsPage::refreshAll()
{
    // Byte 0 of the preferences decides between Straight and Round. Nothing here notifies, so
    // showing the stored mode isn't taken for a click.
    setOn (Ctl::straightToggle, false, juce::dontSendNotification);
    setOn (Ctl::roundToggle, false, juce::dontSendNotification);
    const bool round = settingsrules::isRoundKnobMode (preferences()[0]);
    setOn (round ? Ctl::roundToggle : Ctl::straightToggle, true, juce::dontSendNotification);
    showValues();
}

// In spite of its name this is the Cancel path: it calls restoreSaved(), not commitValues(). A
// click outside the dialog area ends here too.
void SettingsPage::applyAndClose()
{
    restoreSaved();
    close();
}

// The mode, 1 for Round and 0 for Straight, is stored before the notification is posted, so
// listeners find the new value. close() has to stay last.
void SettingsPage::commitAndClose()
{
    commitValues();
    preferences()[0] = isOn (Ctl::roundToggle) ? 1 : 0;
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_KNOB_MODE_CHANGED, nullptr, 0);
    close();
}

// Turning Straight on switches Round off through their radio group. buttonClicked() ignores both,
// so the mode itself is written to the preferences by commitAndClose(). The page stays open.
void SettingsPage::resetToDefaults()
{
    setOn (Ctl::straightToggle, true, juce::sendNotificationSync);
    resetValues();
}

void SettingsPage::close()
{
    // The top window deletes this page; nothing may touch it afterwards.
    closeTopWindowSettingsPanel();
}

//==============================================================================
void SettingsPage::handleNotification (int id, void* data, int size)
{
    // The copy is taken before the refresh, so restoreSaved() can go back to the state that came
    // with this notification. On TVB550 the same id goes on to otherNotification().
    if (id == NOTIFY_SYSTEM_SETTINGS_CHANGED && profile.family != Family::tvb550)
    {
        saveCopy();
        refreshAll();
    }
    else if (id == NOTIFY_LANGUAGE_CHANGED)
    {
        LanguageManager::getInstance()->refresh();
        setValueTexts();
        fillLanguageBox();
        // Without a compositor the language list's closed menu stays on screen where no text
        // changed; the whole window is drawn again.
        if (auto* top = getTopLevelComponent())
            top->repaint();
    }
    else
    {
        otherNotification (id, data, size);
    }
}

void SettingsPage::comboBoxChanged (juce::ComboBox* box)
{
    if (box != find (Ctl::languageBox))
        return;
    auto* languages = LanguageManager::getInstance();
    // Indexes start at 0 and languages at 1, so the third entry selects language 3.
    // fillLanguageBox() selects by item id instead, so the ids must run 1, 2, 3 in list order for
    // the two to agree.
    languages->setLanguage (box->getSelectedItemIndex() + 1);
    languages->refresh();
    // Byte 1 holds the language. It is saved before the notification, which this page also
    // receives and answers by redoing its texts and list.
    preferences()[1] = (uint8_t) languages->getLanguage();
    savePreferences();
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_LANGUAGE_CHANGED, nullptr, 0);
}

// Straight and Round need no action here, since commitAndClose() reads their state. Cancel and OK
// delete the page, so no code that touches it may follow the if chain.
void SettingsPage::buttonClicked (juce::Button* b)
{
    const auto id = idOf (b);
    if (id == Ctl::cancelButton)
    {
        applyAndClose();
    }
    else if (id == Ctl::okButton)
    {
        commitAndClose();
    }
    else if (id == Ctl::midiButton)
    {
        CommonCode::getInstance()->showMidiSettingPanel();
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_LANGUAGE_CHANGED, nullptr, 0);
    }
    else if (id != Ctl::straightToggle && id != Ctl::roundToggle)
    {
        toggleClicked (id);
    }
}

// A page has two sliders, so a sender that isn't the recording one is taken for playback.
void SettingsPage::settingVolumeChanged (PelSettingVolumeComponent* s)
{
    showLevel (s == slider (Ctl::recordingSlider) ? Ctl::recordingValue : Ctl::playbackValue, s->getValue());
    levelMoved (s);
}

void SettingsPage::knobValueChanged (PelKnob* k)
{
    knobMoved (idOf (k), (int) k->getValue());
    showKnobTip (k);
}

void SettingsPage::knobMouseEnter (PelKnob* k) { showKnobTip (k); }

void SettingsPage::showKnobTip (PelKnob* k)
{
    const auto text = settingsrules::knobTip (juce::translate ("Current"), (int) (uint8_t) k->getValue(),
                                              juce::translate ("Double Click to Recall"));
    CommonCode::getInstance()->showTips (k, text, tipBelow);
}

void SettingsPage::showLevel (Ctl valueLabel, int value)
{
    if (auto* l = label (valueLabel))
        l->setText (profile.levelMax == 24 ? settingsrules::levelText24 (value) : settingsrules::levelText100 (value),
                    juce::dontSendNotification);
}

// Both sliders are used without a null test. The six profiles all have them, and a new one must as
// well; the rows must also have been created by then.
void SettingsPage::showLevels (int recording, int playback)
{
    slider (Ctl::recordingSlider)->setValue (recording, false);
    slider (Ctl::playbackSlider)->setValue (playback, false);
    showLevel (Ctl::recordingValue, recording);
    showLevel (Ctl::playbackValue, playback);
}

//==============================================================================
juce::Array<juce::Label*> SettingsPage::linkLabels() const
{
    // KR58 pages give three links; the other models have just resetLabel.
    juce::Array<juce::Label*> links;
    for (auto id : { Ctl::resetLabel, Ctl::customMidiLabel, Ctl::bootPictureLabel })
        if (auto* l = label (id))
            links.add (l);
    return links;
}

// Label bounds are relative to the page, so the event position is converted first. Recolouring
// every link on each move also resets the one the pointer has just left.
void SettingsPage::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    for (auto* l : linkLabels())
        l->setColour (juce::Label::textColourId, l->getBounds().contains (p) ? linkHover : linkNormal);
}

void SettingsPage::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    for (auto* l : linkLabels())
        if (l->getBounds().contains (p))
            l->setColour (juce::Label::textColourId, linkHover);
}

// The release point decides. On KR58 the dialog area covers x 178 to 802 and y 54 to 683, so a
// release at (100, 300) closes the page. The return after that is essential, because the loop
// below would use a deleted page.
void SettingsPage::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).getPosition();
    auto* area = find (Ctl::dialogArea);
    if (area != nullptr && ! area->getBounds().contains (p))
    {
        applyAndClose();
        return;
    }

    for (auto* l : linkLabels())
    {
        if (! l->getBounds().contains (p))
            continue;
        // The page may be closed before the timer fires. The safe pointer then turns null and the
        // callback does nothing; for the same reason the lambda doesn't capture this.
        juce::Component::SafePointer<juce::Label> safe (l);
        juce::Timer::callAfterDelay (colourResetMs, [safe] {
            if (safe != nullptr)
                safe->setColour (juce::Label::textColourId, linkNormal);
        });
        linkClicked (idOf (l));
        return; // a link may open another page; this one stays as it is
    }
}

void SettingsPage::linkClicked (Ctl id)
{
    if (id == Ctl::resetLabel)
    {
        resetToDefaults();
    }
    else if (id == Ctl::customMidiLabel)
    {
        CommonCode::getInstance()->showMidiSettingPanelKR58();
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_LANGUAGE_CHANGED, nullptr, 0);
    }
    else if (id == Ctl::bootPictureLabel)
    {
        CommonCode::getInstance()->showBootUpPicturePanel();
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_LANGUAGE_CHANGED, nullptr, 0);
    }
}

// Works from back to front: dimming over the whole page, the white box, then the one-pixel lines.
// On KR58 these run from 207 to 774, 29 pixels in from either side of the box (178 and 803). JUCE
// paints child components afterwards, so the controls end up on top.
void SettingsPage::paint (juce::Graphics& g)
{
    g.fillAll (dimming);
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (profile.box.toFloat(), boxCorner);
    g.setColour (separator);
    for (auto y : profile.separatorYs)
        g.fillRect (profile.separatorX, y, profile.separatorWidth, 1);
}

//==============================================================================
PelToggle* SettingsPage::toggle (Ctl id) const noexcept { return dynamic_cast<PelToggle*> (find (id)); }
// Gives null for an absent control and for one of another type alike, since dynamic_cast passes
// null through; one test covers both.
PelSettingVolumeComponent* SettingsPage::slider (Ctl id) const noexcept
{
    return dynamic_cast<PelSettingVolumeComponent*> (find (id));
}
PelKnob* SettingsPage::knob (Ctl id) const noexcept { return dynamic_cast<PelKnob*> (find (id)); }
juce::Label* SettingsPage::label (Ctl id) const noexcept { return dynamic_cast<juce::Label*> (find (id)); }

// An absent toggle counts as off, so callers need no special case for models without it.
bool SettingsPage::isOn (Ctl id) const noexcept
{
    auto* t = toggle (id);
    return t != nullptr && t->getToggleState();
}

void SettingsPage::setOn (Ctl id, bool on, juce::NotificationType n)
{
    if (auto* t = toggle (id))
        t->setToggleState (on, n);
}

void SettingsPage::setShown (Ctl id, bool shown)
{
    if (auto* c = find (id))
        c->setVisible (shown);
}

void SettingsPage::setEnabledControl (Ctl id, bool enabled)
{
    if (auto* c = find (id))
        c->setEnabled (enabled);
}

// Compares addresses slot by slot. The argument must not be null, because the slot of a control
// the model lacks is empty and would match. Ctl::count means the component isn't one of the page's
// controls.
SettingsPage::Ctl SettingsPage::idOf (const juce::Component* c) const noexcept
{
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].get() == c)
            return (Ctl) i;
    return Ctl::count;
}
