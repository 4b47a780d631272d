// The block parameter editor, the edits that come from its widgets, the switches, the block
// icons and the stomp switches of the KR58-family signal-chain editor.

#include "panels/editor/KrChainEditor.h"

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "app/UiConstants.h"
#include "app/core/ChainEditorMath.h"
#include "app/core/ChainModelRules.h"
#include "app/core/ModelerConfig.h"
#include "panels/editor/ChainEditorCommon.h"
#include "panels/editor/KrEditorState.h"
#include "panels/editor/KrPopupMenu.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "transport/NotificationId.h"
#include "widgets/PelParaEQComponent.h"
#include "widgets/PelPatchLevel.h"
#include "widgets/PelSendReturn.h"
#include "widgets/PelStudioCompress.h"

namespace
{
constexpr int moduleSwitchMidiCC = 50;      // an element's midiCC from here on is its module's switch
// An element carrying this midiCC is still drawn, but the knob, fader, list-button and side-knob
// cases of buildElement then give it no component ID, value or default.
constexpr int noParameter = -1;
constexpr int sendReturnX = 155;            // the send/return display's place, whatever the element says
constexpr int sendReturnY = 210;
constexpr float iconScale = 2.5f;
constexpr float opaqueHitAlpha = 0.5f;      // image buttons take clicks on their drawn pixels only
constexpr float onOpacity = 1.0f;
constexpr float offOpacity = 0.3f;
constexpr int belowPlacement = 2;           // juce::BubbleComponent placement flags
constexpr int leftPlacement = 4;
const juce::Colour labelTextColour { 0xffffffff };

/** The component ID of a control: module and parameter, separated by one blank. */
juce::String controlId (int module, int parameter)
{
    // Module 2 with parameter 5 gives "2 5". controllerOf splits the text at the blank and reads
    // the two numbers back, so the order and the separator must stay the same in both places.
    return juce::String::formatted ("%d %d", module, parameter);
}

juce::Image picture (const juce::String& name)
{
    return CommonCode::loadResourceImage (name);
}

CommonCode& common()
{
    return *CommonCode::getInstance();
}

/** Models that keep a module's change flag in bit 5 of its head byte (KR916, KR580MK2). */
bool headFlagModels (UserDataBase& s)
{
    return s.getModel().headChangeFlagModules != 0;
}

bool listHolds (const juce::Array<juce::Component*>& list, const juce::Component* c)
{
    // The list stores non-const pointers, hence the cast. contains() compares addresses and never
    // follows them, so nothing is modified here.
    return list.contains (const_cast<juce::Component*> (c));
}
} // namespace

//==============================================================================
uint8_t KrChainEditor::controllerOf (const juce::Component& control) const
{
    // The ID holds a module and a parameter, not a controller number; the state's table turns the
    // pair into the controller of the connected model. For a module's switch the first number is
    // krstate::moduleSwitches and the second is the module. A control must have been given an ID
    // through controlId for the result to mean anything.
    const auto parts = CommonCode::splitString (control.getComponentID(), " ");
    const int module = parts[0].getIntValue();
    const auto parameter = (uint8_t) parts[1].getIntValue();
    return state().getMidiCCNumber ((uint8_t) module, parameter);
}

void KrChainEditor::applyValue (uint8_t controller, int value)
{
    // The state is written before the message goes out, so code that re-reads the preset
    // afterwards finds the new value. The stored copy is narrowed to eight bits, while the message
    // gets the int as passed. The knob, fader, side-knob and wah listeners hold their widget in a
    // SafePointer across this call, because it may be gone when the call returns.
    state().setCurrentPresetMidiCCValue (controller, (uint8_t) value);
    krstate::sendControlChange (controller, value);
}

void KrChainEditor::showNamedOrPlainBubble (juce::Component* control, const juce::String& value, int placement)
{
    // The named bubble has priority; a false result means it was not shown, and the bare value
    // takes its place. The parameter variant below works the same way but falls back to a tip
    // looked up by controller.
    if (! chainui::showNamedBubble (control, value, placement))
        common().showTips (control, value, placement);
}

void KrChainEditor::showNamedOrParameterBubble (juce::Component* control, const juce::String& value, uint8_t controller,
                                                int placement)
{
    if (! chainui::showNamedBubble (control, value, placement))
        common().showParameterTip (control, controller, placement);
}

void KrChainEditor::showKnobBubble (PelKnob* knob, const juce::String& value, uint8_t controller)
{
    if (chainui::showNamedBubble (knob, value, belowPlacement))
        return;
    if (selectedModuleNumber() == iMODULE_EQ)
        common().showParameterTip (knob, controller, belowPlacement);
    else
        common().showTips (knob, value, belowPlacement);
}

//==============================================================================
void KrChainEditor::showCurrentBlockElement()
{
    auto& s = state();
    auto& config = *ModelerConfig::getInstance();

    // The amplifier must come first: showElement clears both control lists when it is called for
    // the amplifier, so doing this after the selected block would delete the page that had just
    // been built.
    showElement (iMODULE_AMP, krstate::effectModelName (s, config, iMODULE_AMP, lastNamedAmpType()));

    const int module = selectedModuleNumber();
    juce::String name;
    // With no block selected (-1), or a module that has no block on this model, the method ends
    // here with just the amplifier view rebuilt.
    if (getBlock (module) == nullptr)
        return;

    switch (module)
    {
        case iMODULE_WAH:
        case iMODULE_CMP:
        case iMODULE_EFX:
        case iMODULE_EQ:
        case iMODULE_NR:
        case iMODULE_MOD:
        case iMODULE_DLY:
        case iMODULE_RVB:
            name = krstate::effectModelName (s, config, module, lastNamedAmpType());
            getBlock (module)->setName (name);
            break;

        case iMODULE_AMP:
            // The amplifier editor is open already.
            ampBlock->setName (krstate::effectModelName (s, config, iMODULE_AMP, lastNamedAmpType()));
            return;

        case iMODULE_SR:
        case iMODULE_VOL:
            // These two blocks do not take their page name from an effect type in the preset. The
            // block's own component name is the key, so renaming the block changes which page
            // opens.
            name = getBlock (module)->getName();
            break;

        default:
            return;
    }

    // showElement returns at once for a bypassed block and leaves an open page standing, so the
    // shade and the previous block's controls have to be removed here.
    if (name == "BYPASS")
    {
        chainui::hideBlockShade (*editorShade, *blockEditorBackground);
        clearElementControls (elementControls);
        return;
    }

    showElement (module, name);
}

void KrChainEditor::showElement (int module, const juce::String& name)
{
    const bool amp = module == iMODULE_AMP;

    if (amp)
    {
        // The views and pictures are brought up first, then both lists are emptied, since a block
        // page cannot outlive a rebuild of the amplifier editor beneath it.
        // showCurrentBlockElement builds the block page again afterwards.
        chainui::showAmpEditorViews (*ampEditorBackground, *ampHeadBackImage, *ampImage, *editorShade, *blockEditorBackground);
        updateAmpCabinetImages();
        clearElementControls (elementControls);
        clearElementControls (ampControls);

        // A bypassed amplifier ends with an empty control list and without its background and the
        // back of its head. The return also skips the deferred refresh.
        if (name == "BYPASS")
        {
            ampEditorBackground->setVisible (false);
            ampHeadBackImage->setVisible (false);
            return;
        }
    }
    else
    {
        // This leaves whatever page is open untouched; closing it for a bypassed block is done by
        // showCurrentBlockElement.
        if (name == "BYPASS")
            return;

        // Without a page for the model the shade would dim the view with nothing on it.
        if (common().getDisplayConfig (name) == nullptr)
        {
            hideBlockEditor();
            return;
        }

        // The amplifier's controls stay in their list while a block page covers them, but are made
        // unusable so that the page alone reacts. The next amplifier rebuild replaces them with
        // new ones.
        chainui::showBlockShade (*editorShade, *blockEditorBackground);
        clearElementControls (elementControls);
        chainui::setControlsUsable (ampControls, false);
    }

    // From here the amplifier and the block pages share one path. The two references decide which
    // list owns the new controls and which background their positions are measured from.
    auto& target = amp ? ampControls : elementControls;
    auto& background = amp ? *ampEditorBackground : *blockEditorBackground;
    bool stopped = false;

    if (const auto* entry = common().getDisplayConfig (name))
    {
        // The background has to be placed before the loop, because its position is passed to
        // buildElement as the origin. With the background at x = 100, an element at x = 20 lands
        // at 120.
        chainui::placeEditorBackground (background, *entry, *this);

        // The test is a numeric range, so it depends on the order of the module constants:
        // renumbering them would change which blocks get their picture and name here.
        // placeBlockIcon ignores a null block, which covers modules the model does not have.
        if (module >= iMODULE_CMP && module <= iMODULE_RVB)
            placeBlockIcon (getBlock (module), picture (entry->icon), entry->name);

        // The preference is read once per build and handed to each knob as it is created, so knobs
        // already on screen do not pick up a change through this path until their page is rebuilt.
        const int knobMode = chainui::knobDragMode (state().getAppPreferences()->bytes[0]);

        for (const auto* element : entry->elements)
        {
            buildElement (*element, module, background.getX(), background.getY(), knobMode, target, stopped);
            // Controls built before the stop stay in the list, and elements after it are not
            // built. The order of elements in a display entry therefore matters: whatever follows
            // a type 10 element does not appear for an amplifier below the neural range.
            if (stopped)
                break;
        }
    }

    if (stopped)
        return;

    refreshElementControlsLater();
}

void KrChainEditor::buildElement (const DisplayElement& e, int module, int bgX, int bgY, int knobMode,
                                  juce::Array<juce::Component*>& target, bool& stop)
{
    auto& s = state();
    // Elements whose required picture is not valid are dropped without a control: types 1, 2, 3
    // and 9 need the first picture, types 4, 6 and 7 need the first and the second. The other
    // types make no such test.
    const auto picture1 = picture (e.image1);
    const auto picture2 = picture (e.image2);
    const auto picture3 = picture (e.image3);
    const int midiCC = e.midiCC;
    const uint8_t cc = s.getMidiCCNumber ((uint8_t) module, (uint8_t) midiCC);
    // For an element without a parameter the cast turns -1 into 255, so this value has no meaning
    // there. The cases below test midiCC before they use it.
    const int value = s.getCurrentPresetValueByMidiCC (cc, false);
    const auto entryValue = [&s] (int entry) {
        return (int) s.getCurrentPresetValueByMidiCC (krstate::controllerAt (s, entry), false);
    };
    // A parameter3 of -1 means the element brings no default, and the value in the preset at build
    // time is used instead. With 64 in the preset, -1 gives 64 while a parameter3 of 50 gives 50.
    const auto defaultValue = [&e, value] { return e.parameter3 == -1.0 ? (double) value : e.parameter3; };
    const juce::Point<int> at (e.x + bgX, e.y + bgY);

    // A JUCE parent does not own its children, so ownership passes to the target list as a raw
    // pointer, and clearElementControls deletes it later. A control that is added to the editor
    // but not to a list would leak. Later elements are drawn over earlier ones, so the order of
    // the entry is also the stacking order.
    const auto add = [this, &target] (std::unique_ptr<juce::Component> control) {
        addAndMakeVisible (*control);
        target.add (control.release());
    };

    // The equaliser and compressor pages sit at the element's own position and read the preset.
    const auto addFromPreset = [&e, &add] (auto page) {
        page->setTopLeftPosition (e.x, e.y);
        page->updateFromPreset();
        add (std::move (page));
    };

    switch (e.type)
    {
        case 1:
        {
            if (! picture1.isValid())
                return;
            auto image = std::make_unique<PelImage> (juce::String());
            image->setImage (picture1);
            image->setBounds (at.x, at.y, e.width, e.height);
            add (std::move (image));
            return;
        }

        case 2:
        {
            if (! picture1.isValid())
                return;
            auto knob = chainui::makeElementKnob (e, picture1, at, knobMode, this);
            if (midiCC != noParameter)
            {
                knob->setComponentID (controlId (module, midiCC));
                knob->setValue ((float) value, false);
                knob->setDefaultValue (defaultValue());
            }
            add (std::move (knob));
            return;
        }

        case 3:
        {
            if (! picture1.isValid())
                return;
            auto fader = std::make_unique<PelFaderComponent>();
            fader->setName (e.languageKey);
            fader->setVisible (true);
            // The width comes from the picture and the height from the element. The second picture
            // is optional; without it the first serves in both places.
            fader->setFaderImages (picture1.getWidth(), e.height, picture1, picture2.isValid() ? picture2 : picture1);
            fader->setRange ((float) e.parameter1, (float) e.parameter2, 1.0f);
            fader->setTopLeftPosition (at);
            fader->addListener (this);
            if (midiCC != noParameter)
            {
                fader->setComponentID (controlId (module, midiCC));
                fader->setValue ((float) value, true, false);
                fader->setDefaultValue (defaultValue());
            }
            add (std::move (fader));
            return;
        }

        case 4:
        {
            if (! picture1.isValid() || ! picture2.isValid())
                return;
            auto button = std::make_unique<juce::ImageButton> (juce::String());
            // Only the drawn switch takes clicks: its picture's transparent margin lies over
            // the dimmed area, where a click closes the page and must not switch the effect.
            button->setImages (false, true, true, picture1, 1.0f, {}, juce::Image(), 1.0f, {}, picture2, 1.0f, {},
                               opaqueHitAlpha);
            button->setBounds (at.x, at.y, e.width, e.height);
            button->addListener (this);
            // From 50 on, midiCC marks the switch of the whole module, and the ID names the module
            // in the switch group instead of a parameter. In module 3, a midiCC of 7 gives "3 7",
            // while 50 gives the moduleSwitches number followed by 3. buttonClicked relies on this
            // to tell the two kinds apart.
            button->setComponentID (midiCC >= moduleSwitchMidiCC ? controlId (krstate::moduleSwitches, module)
                                                                 : controlId (module, midiCC));
            add (std::move (button));
            return;
        }

        case 5:
        {
            auto button = std::make_unique<PelPlistButton>();
            button->setImages (picture1, picture2, picture3);
            button->setButtonSize (e.width, e.height);
            button->setState (0);
            button->setTopLeftPosition (at);
            button->addListener (this);
            if (midiCC != noParameter)
            {
                button->setComponentID (controlId (module, midiCC));
                button->setState ((juce::int16) value);
            }
            add (std::move (button));
            return;
        }

        case 6:
        case 7:
        {
            if (! picture1.isValid() || ! picture2.isValid())
                return;
            auto toggle = std::make_unique<PelToggle> (juce::String());
            toggle->setDrawMode (PelToggle::drawnFromPictures);
            // Types 6 and 7 are built alike but behave differently in the amplifier view, so the
            // type is kept on the toggle. buttonClicked switches a module for 6 and sends an on or
            // off value for 7.
            toggle->setElementType (e.type);
            toggle->setImages (picture2, picture1);
            toggle->setBounds (at.x, at.y, e.width, e.height);
            toggle->addListener (this);
            // Hover callbacks are registered just for toggles with a language key, since
            // toggleMouseEnter has nothing but the translated name to show.
            if (e.languageKey.isNotEmpty())
            {
                toggle->setName (e.languageKey);
                toggle->addPelListener (this);
            }

            if (midiCC >= moduleSwitchMidiCC)
            {
                toggle->setComponentID (controlId (krstate::moduleSwitches, module));
                // The value read at the top belongs to the element's own module and midiCC, not to
                // the switch group. The light therefore asks for the switch controller, translates
                // it back to a module number and takes the state from isModuleOn.
                const auto switchController = s.getMidiCCNumber (krstate::moduleSwitches, (uint8_t) module);
                int switched = 0;
                if (krstate::isModuleSwitch (s, switchController, switched))
                    toggle->setToggleState (s.isModuleOn ((uint8_t) switched), juce::dontSendNotification);
            }
            else if (midiCC != noParameter)
            {
                toggle->setComponentID (controlId (module, midiCC));
                toggle->setToggleState (value != 0, juce::dontSendNotification);
            }
            add (std::move (toggle));
            return;
        }

        case 8:
        {
            auto wah = std::make_unique<PelWahComponent>();
            wah->setImages (e.parameter1, e.image1);
            // The pedal is placed by its centre, unlike the other controls, so the element's x and
            // y mean its middle here.
            wah->setCentrePosition (at);
            wah->addListener (this);
            // A model with a wah entry reads the pedal from that table entry and gives it no
            // component ID; otherwise the pedal uses its own parameter. wahValueChanged and
            // handleControlChangeFromDevice make the same choice, and the three have to agree or
            // the pedal would show one controller and send another.
            if (model.quirks.wahEntry >= 0)
                wah->setValue (entryValue (model.quirks.wahEntry), false);
            else if (midiCC != noParameter)
            {
                wah->setComponentID (controlId (module, midiCC));
                wah->setValue (value, false);
            }
            add (std::move (wah));
            return;
        }

        case 9:
        {
            if (! picture1.isValid())
                return;
            auto knob = std::make_unique<PelSideKnob>();
            knob->setName (e.languageKey);
            knob->setFilmstripImage (picture1);
            knob->setBounds (at.x, at.y, e.width, e.height);
            knob->addListener (this);
            if (midiCC != noParameter)
            {
                knob->setComponentID (controlId (module, midiCC));
                knob->setValue (value, false);
                knob->setDefaultValue (defaultValue());
            }
            add (std::move (knob));
            return;
        }

        case 10:
        {
            if (module != iMODULE_AMP)
                return;

            const int type = s.getModuleType (iMODULE_AMP);
            if (type < model.quirks.neuralTypeBase)
            {
                // No neural model: the build ends here, without the deferred refresh.
                stop = true;
                return;
            }

            auto label = std::make_unique<juce::Label> ("NamLabel", juce::String());
            addAndMakeVisible (*label);
            label->setJustificationType (juce::Justification::centred);
            label->setEditable (false, false, false);
            label->setColour (juce::Label::textColourId, labelTextColour);
            label->setBounds (at.x, at.y, e.width, e.height);
            label->setFont (fontBold.withHeight ((float) e.parameter1));
            // The slot is the distance from the first neural type: with the base at 54, type 56
            // shows the label of slot 2. The check above keeps the result from going negative.
            label->setText (krstate::neuralModelLabel (s, type - model.quirks.neuralTypeBase), juce::dontSendNotification);
            ampControls.add (label.release());
            return;
        }

        case 90:
        {
            auto harmonist = std::make_unique<PelHarmonyLEDComponent> (model.deviceType);
            harmonist->setTopLeftPosition (at);
            if (midiCC != noParameter)
            {
                harmonist->setComponentID (controlId (module, midiCC));
                harmonist->setKey (value);
            }
            add (std::move (harmonist));
            return;
        }

        case 91:
        {
            auto sendReturn = model.makeSendReturn();
            sendReturn->setTopLeftPosition (sendReturnX, sendReturnY);
            // The panel shows several controllers at once, so it gets no component ID and is
            // filled from fixed table entries. Changes from the device reach it by its type in
            // handleControlChangeFromDevice.
            sendReturn->setSendValue (entryValue (krstate::sendEntry));
            sendReturn->setReturnValue (entryValue (krstate::returnEntry));
            model.setSendReturnBranch (*sendReturn, entryValue (krstate::branchEntry));
            add (std::move (sendReturn));
            return;
        }

        case 92:
            addFromPreset (std::make_unique<PelParaEQComponent>());
            return;

        case 93:
            addFromPreset (std::make_unique<PelStudioCompressComponent>());
            return;

        case 95:
        {
            auto tube = std::make_unique<PelAmpTubeComponent>();
            tube->setImages (e.parameter1, e.image1);
            tube->setTopLeftPosition (at);
            if (midiCC != noParameter)
            {
                tube->setComponentID (controlId (module, midiCC));
                tube->updateFromPreset();
            }
            add (std::move (tube));
            return;
        }

        case 96:
        case 97:
        {
            auto patchLevel = model.makePatchLevel();
            patchLevel->setTopLeftPosition (e.x, e.y);
            const auto& q = model.quirks;
            // The list ends at the first negative entry, and the size test covers a table that
            // uses all four places. The default { 75, 76, -1, -1 } sets the minimum from entry 75
            // and the maximum from entry 76, then stops.
            for (int i = 0; i < (int) std::size (q.patchEntries) && q.patchEntries[i] >= 0; ++i)
                model.setPatchLevel (*patchLevel, q.patchRoles[i], entryValue (q.patchEntries[i]));
            add (std::move (patchLevel));
            return;
        }

        default:
            return;
    }
}

void KrChainEditor::refreshElementControlsLater()
{
    // One deferred refresh at a time: it reads the state when it runs, so a burst of device
    // changes (each rebuilding the editor) needs only one, and the timer list stays short.
    if (elementRefreshPending)
        return;

    elementRefreshPending = true;
    juce::Component::SafePointer<KrChainEditor> self (this);
    // A callAfterDelay timer cannot be cancelled, so the callback has to find out for itself
    // whether the editor still exists. The flag is cleared before the refresh runs, so a request
    // made during the refresh can schedule another one.
    juce::Timer::callAfterDelay (refreshDelayMs, [self] {
        if (self == nullptr)
            return;
        self->elementRefreshPending = false;
        self->refreshElementControls();
    });
}

void KrChainEditor::refreshElementControls()
{
    auto& s = state();
    // The selected module is looked up when the refresh runs, not when it was requested, so the
    // controls follow the selection of that moment.
    const bool on = s.isModuleOn ((uint8_t) selectedModuleNumber());

    for (auto* control : elementControls)
    {
        if (auto* fader = dynamic_cast<PelFaderComponent*> (control))
            fader->setFaderEnabled (on);
        else if (auto* harmonist = dynamic_cast<PelHarmonyLEDComponent*> (control))
            harmonist->setActive (on);
    }
}

void KrChainEditor::clearElementControls (juce::Array<juce::Component*>& list)
{
    chainui::deleteControls (*this, list);
}

//==============================================================================
void KrChainEditor::knobValueChanged (PelKnob* knob)
{
    // A knob in neither list is ignored. This also drops a callback raised while buildElement is
    // still setting a knob up, because the knob joins its list last.
    if (! listHolds (ampControls, knob) && ! listHolds (elementControls, knob))
        return;

    // The controller is read from the knob before the edit is applied, since the knob may no
    // longer exist afterwards. The cast below cuts the fraction off, so 63.7 is stored and sent as
    // 63.
    const auto controller = controllerOf (*knob);
    const juce::Component::SafePointer<PelKnob> alive (knob);
    applyValue (controller, (int) knob->getValue());
    if (alive != nullptr)
        showNamedOrParameterBubble (knob, chainmath::formatKnobValue (knob->getValue()), controller, belowPlacement);
}

void KrChainEditor::knobMouseEnter (PelKnob* knob)
{
    showKnobBubble (knob, chainmath::formatKnobValue (knob->getValue()), controllerOf (*knob));
}

void KrChainEditor::faderValueChanged (PelFaderComponent* fader)
{
    const auto controller = controllerOf (*fader);
    const juce::Component::SafePointer<PelFaderComponent> alive (fader);
    // The same pattern as for the knob: controller first, then the edit, then the bubble if the
    // fader survived it.
    applyValue (controller, fader->getValue());
    if (alive != nullptr)
        showNamedOrParameterBubble (fader, juce::String (fader->getValue()), controller, leftPlacement);
}

void KrChainEditor::faderMouseEnter (PelFaderComponent* fader)
{
    showNamedOrParameterBubble (fader, juce::String (fader->getValue()), controllerOf (*fader), leftPlacement);
}

void KrChainEditor::sideKnobValueChanged (PelSideKnob* knob)
{
    const juce::Component::SafePointer<PelSideKnob> alive (knob);
    applyValue (controllerOf (*knob), knob->getValue());
    if (alive != nullptr)
        showNamedOrPlainBubble (knob, juce::String (knob->getValue()), belowPlacement);
}

void KrChainEditor::sideKnobMouseEnter (PelSideKnob* knob)
{
    showNamedOrPlainBubble (knob, juce::String (knob->getValue()), belowPlacement);
}

void KrChainEditor::plistButtonClicked (PelPlistButton* button)
{
    applyValue (controllerOf (*button), button->getState());
}

void KrChainEditor::wahValueChanged (PelWahComponent* wah)
{
    // A pedal with no parameter of its own (and no entry to drive) changes nothing.
    if (model.quirks.wahEntry < 0 && wah->getComponentID().isEmpty())
        return;

    // With a wah entry of 79 the pedal drives the controller at that place in the table; with -1
    // it drives the parameter named in its ID. The test above has already turned away a pedal that
    // has neither.
    const auto controller = model.quirks.wahEntry >= 0 ? krstate::controllerAt (state(), model.quirks.wahEntry) : controllerOf (*wah);
    const juce::Component::SafePointer<PelWahComponent> alive (wah);
    applyValue (controller, wah->getValue());
    if (alive != nullptr)
        common().showParameterTip (wah, controller, leftPlacement);
}

void KrChainEditor::toggleMouseEnter (PelToggle* toggle)
{
    if (chainui::namedBubbleApplies (*toggle))
        common().showTips (toggle, juce::translate (toggle->getName()), belowPlacement);
}

//==============================================================================
void KrChainEditor::toggleModule (int module, const juce::Array<juce::Component*>* lights, bool)
{
    auto& s = state();
    const bool on = s.isModuleOn ((uint8_t) module);
    // The switch value is a whole head byte built from the module's type and its present state,
    // not a plain 0 or 1. Models with a change flag in that byte also need to know whether the
    // module's list is swapped. The variable "on" keeps the state from before the switch, which is
    // why the lights below are set to its opposite.
    const auto head = headFlagModels (s) ? chainrules::flagToggledHeadByte (s.getModuleType ((uint8_t) module), on,
                                                                            krstate::isSwapped (s, module))
                                         : chainmath::toggledHeadByte (s.getModuleType ((uint8_t) module), on);
    const auto controller = s.getMidiCCNumber (krstate::moduleSwitches, (uint8_t) module);

    // Lights of the same switch show the new state before the value goes out.
    if (lights != nullptr)
        for (auto* control : *lights)
            if (auto* light = dynamic_cast<PelToggle*> (control))
                if (controllerOf (*light) == controller)
                    light->setToggleState (! on, juce::dontSendNotification);

    applyValue (controller, head);
}

void KrChainEditor::buttonClicked (juce::Button* button)
{
    // The clicked button is looked up first among the amplifier controls and then on the block
    // page; the list it is found in decides how it acts. Switching a module can have effects
    // beyond this editor, so the pointer is tested again before members are used.
    juce::Component::SafePointer<KrChainEditor> self (this);
    auto& s = state();
    bool handled = false;

    for (auto* control : ampControls)
    {
        if (control != button)
            continue;
        handled = true;

        if (auto* toggle = dynamic_cast<PelToggle*> (control))
        {
            const auto controller = controllerOf (*toggle);
            if (toggle->getElementType() == 6)
            {
                int module = 0;
                if (krstate::isModuleSwitch (s, controller, module))
                {
                    // The amplifier's own list is passed along so that lights sharing this switch
                    // change at once; refreshAll then brings the rest of the view in line with the
                    // preset.
                    toggleModule (module, &ampControls, true);
                    if (self != nullptr)
                        refreshAll();
                }
            }
            else if (toggle->getElementType() == 7)
            {
                const auto value = toggle->getToggleState() ? krstate::switchOnValue : krstate::switchOffValue;
                // This repeats applyValue by hand because the message needs the extra hold time as
                // a third argument, which applyValue does not take.
                s.setCurrentPresetMidiCCValue (controller, value);
                krstate::sendControlChange (controller, value, krstate::ampSwitchHoldMs);
            }
        }
        // The loop must not go on after a match: the action above may have rebuilt the list it is
        // walking through.
        break;
    }

    if (! handled && self != nullptr)
    {
        for (auto* control : elementControls)
        {
            if (control != button)
                continue;

            // The controller is resolved before anything is switched, while the control certainly
            // exists. isModuleSwitch also fills in the module number, which is meaningful just
            // when it returns true.
            const auto controller = controllerOf (*control);
            int module = 0;
            const bool moduleSwitch = krstate::isModuleSwitch (s, controller, module);

            if (dynamic_cast<PelToggle*> (control) != nullptr)
            {
                if (moduleSwitch)
                {
                    toggleModule (module, nullptr, false);
                    if (self != nullptr)
                        refreshAll();
                }
                else
                {
                    // A toggle carries its own state, so the value is taken from the button. The
                    // image button further down has none and has to invert what the preset holds.
                    const int value = button->getToggleState() ? 1 : 0;
                    applyValue (controller, value);
                }
            }
            else if (dynamic_cast<juce::ImageButton*> (control) != nullptr)
            {
                if (moduleSwitch)
                {
                    // The page stays open here: lights of the same switch are updated through the
                    // list, and the row gets new icons and opacity without a full refresh.
                    toggleModule (module, &elementControls, true);
                    if (self != nullptr)
                        updateBlockIcons();
                }
                else
                {
                    // Any stored value other than 0 counts as on, so 0 becomes 1 while 1 or 64
                    // becomes 0.
                    const int value = s.getCurrentPresetValueByMidiCC (controller, false) == 0 ? 1 : 0;
                    applyValue (controller, value);
                    // The light belonging to this button is a separate toggle with the same
                    // controller. It is set without a notification, so that buttonClicked does not
                    // run again for it.
                    if (self != nullptr)
                        for (auto* other : elementControls)
                            if (auto* light = dynamic_cast<PelToggle*> (other))
                                if (controllerOf (*light) == controller)
                                    light->setToggleState (value != 0, juce::dontSendNotification);
                }
            }
            break;
        }
    }

    // Faders and the harmonist display depend on the on/off state of the selected module, which
    // the click may have changed. The refresh is deferred, so it acts on the controls that exist
    // after any rebuild.
    if (self != nullptr)
        refreshElementControlsLater();
}

//==============================================================================
void KrChainEditor::updateBlockIcons()
{
    auto& s = state();
    auto& config = *ModelerConfig::getInstance();

    const auto entryOf = [&] (int module) {
        return common().getDisplayConfig (krstate::effectModelName (s, config, module, lastNamedAmpType()));
    };

    // The array is indexed by module number and starts out null, so a null entry below means that
    // the catalogue has no page for the module's current type. The lookups are finished before the
    // first block is renamed or moved.
    const DisplayConfigEntry* entries[iMODULE_COUNT] {};
    for (int module : { iMODULE_AMP, iMODULE_WAH, iMODULE_EQ, iMODULE_NR, iMODULE_DLY, iMODULE_CMP, iMODULE_EFX,
                        iMODULE_MOD, iMODULE_RVB })
        entries[module] = entryOf (module);

    for (int module : { iMODULE_WAH, iMODULE_CMP, iMODULE_EFX, iMODULE_EQ, iMODULE_NR, iMODULE_MOD, iMODULE_DLY,
                        iMODULE_RVB, iMODULE_AMP })
    {
        const auto* entry = entries[module];
        auto* block = getBlock (module);
        // getBlock returns null for a block this model does not have, so one module list serves
        // the different models.
        if (block == nullptr)
            continue;
        if (entry == nullptr)
        {
            // A type the catalogue does not know: the block keeps its picture, but the name of
            // an earlier preset's model must not open that model's editor on a click.
            block->setName ({});
            continue;
        }
        placeBlockIcon (block, picture (entry->icon), entry->name);
        block->setImageOpacity (s.isModuleOn ((uint8_t) module) ? onOpacity : offOpacity);
    }

    // These three have no effect model to look up in this method, so their picture, name and size
    // stay as they are and just the opacity follows the on/off state.
    for (int module : { iMODULE_IR, iMODULE_SR, iMODULE_VOL })
        if (auto* block = getBlock (module))
            block->setImageOpacity (s.isModuleOn ((uint8_t) module) ? onOpacity : offOpacity);
}

void KrChainEditor::placeBlockIcon (PelImage* block, const juce::Image& icon, const juce::String& modelName)
{
    if (block == nullptr)
        return;

    // An empty name keeps the present one. That matters because clicks and page lookups go by the
    // block's name.
    if (modelName.isNotEmpty())
        block->setName (modelName);

    block->setImage (icon, juce::RectanglePlacement::stretchToFit);
    // An icon of 200 x 150 becomes a block of 80 x 60. The cast drops fractions, so a width of 203
    // gives 81.
    const int width = (int) ((float) icon.getWidth() / iconScale);
    const int height = (int) ((float) icon.getHeight() / iconScale);

    // The WAH block is resized where it stands, because the others line up with it. Any other
    // block keeps its x and gets its top from the baseline: with the baseline at 300 and a height
    // of 60 it starts at y = 240.
    if (block == wahBlock.get())
        block->setSize (width, height);
    else
        block->setBounds (block->getX(), blockBaseline() - height, width, height);

    // A new icon can change the block's width, so the row has to be spaced again. The two null
    // arguments say that no block is being dragged or has just been dropped.
    layoutChain (nullptr, nullptr);
}

//==============================================================================
void KrChainEditor::updateStompIcons()
{
    if (! model.stompSwitches)
        return;

    auto& s = state();
    PelImageButton* buttons[] = { stompButton1.get(), stompButton2.get(), stompButton3.get() };
    // The three assignments lie next to each other in the controller table, in the order of the
    // array above. applyStompChoice uses the same numbering, so both have to change together.
    for (int i = 0; i < krstate::stompCount; ++i)
    {
        const auto controller = krstate::controllerAt (s, krstate::firstStompEntry + i);
        setStompIcon (buttons[i], s.getCurrentPresetValueByMidiCC (controller, false));
    }
}

void KrChainEditor::setStompIcon (PelImageButton* button, uint8_t value)
{
    if (button == nullptr)
        return;

    const auto p = picture (chainmath::stompPicture (value));
    // One picture serves the normal, hover and pressed states. The last argument of 0 makes the
    // whole rectangle clickable, transparent pixels included, unlike the switches on a block page.
    button->setImages (false, true, true, p, 1.0f, {}, p, 1.0f, {}, p, 1.0f, {}, 0.0f);
}

void KrChainEditor::showStompMenu (PelImageButton* button)
{
    if (button == nullptr || effectModelPopup == nullptr)
        return;

    // The list is positioned in the coordinates of the editor's parent, so the editor's own offset
    // is added to the button's edge: an editor at x = 40 and a button ending at 120 ask for 160.
    // keepListInside then fits this to the parent's width, or to the editor's fixed width when
    // there is no parent.
    const int parentWidth = getParentComponent() != nullptr ? getParentWidth() : editorWidth;
    const int x = chainmath::keepListInside (getX() + button->getRight(), effectModelPopup->getItemWidth(), parentWidth);
    const int y = getY() + button->getBottom();

    // The choice is made some time after this method has returned, so both the editor and the
    // button are held weakly and tested before use.
    juce::Component::SafePointer<KrChainEditor> self (this);
    juce::Component::SafePointer<PelImageButton> target (button);
    effectModelPopup->showItems (chainmath::stompItems(), x, y, [self, target] (int index) {
        if (self != nullptr && target != nullptr)
            self->applyStompChoice (target.getComponent(), index);
    });
}

void KrChainEditor::applyStompChoice (PelImageButton* button, int index)
{
    const int slot = button == stompButton1.get() ? 0 : button == stompButton2.get() ? 1 : button == stompButton3.get() ? 2 : -1;
    if (slot < 0)
        return;

    // The chosen row number is stored and sent unchanged as the assignment, so the order of
    // chainmath::stompItems defines the values and must match what stompPicture expects.
    const auto controller = krstate::controllerAt (state(), krstate::firstStompEntry + slot);
    applyValue (controller, index);
    updateStompIcons();
}

//==============================================================================
void KrChainEditor::handleControlChangeFromDevice (uint8_t c, uint8_t v)
{
    // The change passes through five stages, and a match in one does not end the method; the row
    // order is applied at the end for whichever controller came in. Nothing here writes v to the
    // state, so the caller must have stored it already: the icons, equaliser and compressor read
    // the preset, not the argument.
    juce::Component::SafePointer<KrChainEditor> self (this);
    auto& s = state();
    const auto tableAt = [&s] (int entry) { return krstate::controllerAt (s, entry); };

    // 1. Views the controller concerns.
    if (c == tableAt (model.quirks.selectedModuleEntry))
    {
        krstate::post (NOTIFY_PRESET_REFRESH);
    }
    else if (c == tableAt (krstate::micTypeEntry))
    {
        updateMicImage();
        hidePopups();
    }
    else if (c == tableAt (krstate::micPositionEntry))
    {
        updateMicPosition (true);
        hidePopups();
    }
    else if (model.quirks.sceneEntry >= 0 && c == tableAt (model.quirks.sceneEntry))
    {
        // Module states can differ between scenes, so the icons and the open page are redone along
        // with the buttons. This happens before the next stage, which then walks through the newly
        // built controls.
        updateSceneButtons();
        updateBlockIcons();
        showCurrentBlockElement();
    }
    else if (model.stompSwitches
             && (c == tableAt (krstate::firstStompEntry) || c == tableAt (krstate::firstStompEntry + 1)
                 || c == tableAt (krstate::firstStompEntry + 2)))
    {
        updateStompIcons();
    }

    if (self == nullptr)
        return;

    const auto valueText = juce::String ((int) v);

    // 2. Controls of the block editor, by their IDs, then the displays without an ID.
    for (auto* control : juce::Array<juce::Component*> (elementControls))
    {
        if (self == nullptr || ! elementControls.contains (control))
            break;

        if (controllerOf (*control) == c)
        {
            if (auto* knob = dynamic_cast<PelKnob*> (control))
            {
                knob->setValue (v, false);
                showKnobBubble (knob, valueText, c);
            }
            else if (auto* fader = dynamic_cast<PelFaderComponent*> (control))
            {
                fader->setValue (v, true, false);
                showNamedOrParameterBubble (fader, juce::String (fader->getValue()), c, leftPlacement);
            }
            else if (auto* plist = dynamic_cast<PelPlistButton*> (control))
                plist->setState ((juce::int16) v);
            else if (auto* toggle = dynamic_cast<PelToggle*> (control))
                toggle->setToggleState (v != 0, juce::dontSendNotification);
            else if (auto* harmonist = dynamic_cast<PelHarmonyLEDComponent*> (control))
                harmonist->setKey (v);
            else if (auto* side = dynamic_cast<PelSideKnob*> (control))
            {
                side->setValue (v, false);
                showNamedOrPlainBubble (side, juce::String (side->getValue()), belowPlacement);
            }
        }

        // This is a second, separate chain because these displays either have no ID or listen to
        // several controllers, so the ID comparison above cannot find them.
        if (auto* wah = dynamic_cast<PelWahComponent*> (control))
        {
            if (model.quirks.wahEntry >= 0 ? c == tableAt (model.quirks.wahEntry)
                                           : wah->getComponentID().isNotEmpty() && controllerOf (*wah) == c)
            {
                wah->setValue (v, false);
                common().showParameterTip (wah, c, leftPlacement);
            }
        }
        else if (auto* sendReturn = dynamic_cast<PelSendReturnPanel*> (control))
        {
            if (c == tableAt (krstate::sendEntry))
                sendReturn->setSendValue (v);
            else if (c == tableAt (krstate::returnEntry))
                sendReturn->setReturnValue (v);
            else if (c == tableAt (krstate::branchEntry))
                model.setSendReturnBranch (*sendReturn, v);
        }
        else if (auto* eq = dynamic_cast<PelParaEQComponent*> (control))
        {
            // The range of table entries tells whether the controller belongs to the equaliser at
            // all; the controller itself is passed on so that its band can be read again from the
            // preset.
            for (int entry = krstate::eqFirstEntry; entry <= krstate::eqLastEntry; ++entry)
                if (tableAt (entry) == c)
                    eq->updateBandFromPreset (c, false);
        }
        else if (auto* compressor = dynamic_cast<PelStudioCompressComponent*> (control))
        {
            for (int entry = krstate::compressorFirstEntry; entry <= krstate::compressorLastEntry; ++entry)
                if (tableAt (entry) == c)
                    compressor->updateFromPreset();
        }
        else
        {
            // Controls of other types, knobs and pictures among them, reach this branch too. No
            // type test is needed, because setPatchLevel returns false for a component that is not
            // the model's panel. With the default table, a change at entry 76 matches index 1 and
            // sets the maximum.
            const auto& q = model.quirks;
            for (int i = 0; i < (int) std::size (q.patchEntries) && q.patchEntries[i] >= 0; ++i)
                if (c == tableAt (q.patchEntries[i]))
                {
                    model.setPatchLevel (*control, q.patchRoles[i], v);
                    break;
                }
        }
    }

    if (self == nullptr)
        return;

    // 3. The amplifier view.
    for (auto* control : juce::Array<juce::Component*> (ampControls))
    {
        if (! ampControls.contains (control) || controllerOf (*control) != c)
            continue;

        if (auto* knob = dynamic_cast<PelKnob*> (control))
        {
            knob->setValue (v, false);
            showKnobBubble (knob, valueText, c);
        }
        else if (auto* toggle = dynamic_cast<PelToggle*> (control))
        {
            // Type 6 toggles are left alone here: they show a module's state, and a module switch
            // leads to a refresh of the whole preset in the next stage.
            if (toggle->getElementType() == 7)
                toggle->setToggleState (v != 0, juce::dontSendNotification);
        }
        else if (auto* plist = dynamic_cast<PelPlistButton*> (control))
            plist->setState ((juce::int16) v);
    }

    // 4. A module switched on the device: the whole editor again, once per matching entry.
    for (int entry = 0; entry <= krstate::lastModuleSwitchEntry && self != nullptr; ++entry)
        if (tableAt (entry) == c)
            krstate::post (NOTIFY_PRESET_REFRESH);

    // 5.
    if (self != nullptr)
        applyChainOrder();
}
