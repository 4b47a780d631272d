// The KR58-family signal-chain editor's own mouse handling: hover texts, block selection,
// the press-and-hold swap, block and microphone drags, the lists opened by the right button,
// scenes, the user/factory switch and the cabinet and serial/parallel pages.

#include "panels/editor/KrChainEditor.h"

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "app/core/ChainEditorMath.h"
#include "app/core/ChainModelRules.h"
#include "app/core/ModelerConfig.h"
#include "panels/editor/ChainEditorCommon.h"
#include "panels/editor/KrEditorState.h"
#include "panels/editor/KrPopupMenu.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "transport/NotificationId.h"

namespace
{
// These placement values go to showTips and are the same numbers juce::BubbleComponent uses for
// above, below and left.
constexpr int abovePlacement = 1;
constexpr int belowPlacement = 2;
constexpr int leftPlacement = 4;
// A block whose centre lies beyond this share of the editor's width gets its hold hint on the
// left, so the text does not run off the right side.
constexpr double holdHintSideProportion = 0.9;
// The distance between these two proportions is the step of a microphone drag: in an editor 1000
// pixels wide it is 550 - 510 = 40 pixels.
constexpr double micStepFrom = 0.51;
constexpr double micStepTo = 0.55;
constexpr double cabinetListX = 0.7;
// Takes the place of a module number in mouseUp when the microphone is hit. It must stay
// non-negative, because a negative module there means that nothing was hit.
constexpr int microphoneList = 100;
constexpr int micListRaiseDivisor = 4;
// Keys under which mouseDown leaves the start positions in the component's properties for
// mouseDrag to read.
const juce::Identifier xDragStart ("xDragStart");
const juce::Identifier xDragStartMic ("xDragStart_mic");

/** Hit test with right and bottom edges excluded, in the editor's coordinates. */
bool hits (const juce::Component* c, juce::Point<int> p)
{
    // The bounds are relative to the parent, so this works for direct children of the editor.
    // Visibility is not looked at: a hidden child still hits, and callers that care test isVisible
    // themselves.
    return c != nullptr && c->getBounds().contains (p);
}

CommonCode& common()
{
    return *CommonCode::getInstance();
}
} // namespace

//==============================================================================
void KrChainEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    // With the English interface these explanatory texts are skipped, and just the hold hints and
    // the microphone tip further down remain.
    if (LanguageManager::getInstance()->getLanguage() != LANGUAGE_ENGLISH)
    {
        // A block that swaps on a hold shows its hold hint instead, in every language.
        const auto plain = [this] (PelImage* block, int module) -> juce::Component* {
            return canHoldSwap (module) ? nullptr : block;
        };
        chainui::showFirstHitTip ({ { nrBlock.get(), "ICON_NG" },   { eqBlock.get(), "ICON_EQ" },   { srBlock.get(), "ICON_SR" },
                                    { irBlock.get(), "ICON_IR" },   { wahBlock.get(), "ICON_WAH" }, { ampBlock.get(), "ICON_AMP" },
                                    { dlyBlock.get(), "ICON_DLY" }, { volBlock.get(), model.quirks.volHoverKey },
                                    { plain (cmpBlock.get(), iMODULE_CMP), "ICON_CMP" },
                                    { plain (efxBlock.get(), iMODULE_EFX), "ICON_EFX" },
                                    { plain (modBlock.get(), iMODULE_MOD), "ICON_MOD" },
                                    { plain (rvbBlock.get(), iMODULE_RVB), "ICON_RVB" } },
                                  p);

        // The labels do not pass through the filter above, so the label of a block that swaps on a
        // hold still shows its ordinary text.
        chainui::showFirstHitTip ({ { gateLabel.get(), "ICON_NG" }, { eqLabel.get(), "ICON_EQ" },   { srLabel.get(), "ICON_SR" },
                                    { irLabel.get(), "ICON_IR" },   { wahLabel.get(), "ICON_WAH" }, { ampLabel.get(), "ICON_AMP" },
                                    { dlyLabel.get(), "ICON_DLY" }, { rvbLabel.get(), "ICON_RVB" }, { volLabel.get(), model.quirks.volHoverKey },
                                    { cmpLabel.get(), "ICON_CMP" }, { efxLabel.get(), "ICON_EFX" }, { modLabel.get(), "ICON_MOD" } },
                                  p);

        // Checked in this order up to the first hit, with the tip placed per entry: below the
        // user/factory switch, left of the scene buttons.
        const std::tuple<juce::Component*, const char*, int> switches[] = {
            { userFactoryToggle.get(), "USER <--> FACTORY", belowPlacement },
            { sceneButton1.get(), "Scene 1", leftPlacement },
            { sceneButton2.get(), "Scene 2", leftPlacement },
            { sceneButton3.get(), "Scene 3", leftPlacement },
            { copySceneButton.get(), "Copy Scene Tip", leftPlacement },
        };
        for (const auto& [child, key, placement] : switches)
            if (hits (child, p))
            {
                common().showTips (child, juce::translate (key), placement);
                break;
            }
    }

    // Remembers that a hold hint is up, so that the microphone tip below does not replace it when
    // a block and the microphone share the point.
    bool holdShown = false;
    for (const auto& [block, module, hint] : holdSwaps())
        if (hits (block, p) && canHoldSwap (module))
        {
            // The block's centre decides the side. With a width of 1000 the limit is 900: a block
            // at x 870, 80 wide, has its centre at 910 and gets the hint on its left, while one at
            // x 800 has it above.
            const int centre = block->getX() + block->getWidth() / 2;
            const int placement = centre > proportionOfWidth ((float) holdHintSideProportion) ? leftPlacement : abovePlacement;
            common().showTips (block, juce::translate (hint), placement);
            holdShown = true;
            break;
        }

    if (! holdShown && micImage->isVisible() && hits (micImage.get(), p))
    {
        auto& s = state();
        // The tip's text follows the position stored in the current preset, and micEdgeFirst tells
        // the helper which way the model counts. An empty key means there is no text for that
        // value, so no tip is shown.
        const auto key = chainmath::micPositionKey (
            s.getCurrentPresetValueByMidiCC (krstate::controllerAt (s, krstate::micPositionEntry), false),
            model.quirks.micEdgeFirst);
        if (key.isNotEmpty())
            common().showTips (micImage.get(), juce::translate (key), belowPlacement);
    }
}

// Records what was pressed and where, and starts the hold timer. The press itself changes no
// preset value: mouseDrag, holdAction or mouseUp later decides what it becomes.
void KrChainEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // Numbers the presses, so a hold timer can tell whether the press that started it is still the
    // latest one.
    ++pressSerial;

    for (auto* block : chainBlocks)
        if (hits (block, p))
        {
            // The block's own x is kept, not the pointer's. mouseDrag adds the total drag distance
            // to it, so rounding or clamping in one event does not build up in the next.
            getProperties().set (xDragStart, block->getX());
            pressedBlock = block;
            // Raises the block above its neighbours, so that it passes over them while dragged.
            block->toFront (true);
            break;
        }

    if (hits (micHolderImage.get(), p) || hits (micImage.get(), p))
    {
        auto& s = state();
        // Either picture starts the drag, but the holder is what gets remembered. Whether it is
        // visible is left to mouseDrag to check.
        getProperties().set (xDragStartMic, e.x);
        micPositionAtPress = s.getCurrentPresetValueByMidiCC (krstate::controllerAt (s, krstate::micPositionEntry), false);
        draggedMicComponent = micHolderImage.get();
    }

    for (auto* control : std::initializer_list<juce::Component*> { userFactoryToggle.get(), sceneButton1.get(),
                                                                   sceneButton2.get(), sceneButton3.get(),
                                                                   copySceneButton.get(), stompButton1.get(),
                                                                   stompButton2.get(), stompButton3.get() })
        if (hits (control, p))
        {
            // The control acts in mouseUp, and just if no drag past the threshold has cleared this
            // pointer in between.
            pressedControl = control;
            break;
        }

    // Cleared first, so that a press outside the swappable blocks leaves no pending hold from
    // before.
    pressPending = false;
    for (const auto& hold : holdSwaps())
        if (hits (hold.block, p) && canHoldSwap (hold.module))
        {
            pressPending = true;

            // The hold belongs to this press: a later press makes it stale.
            juce::Component::SafePointer<KrChainEditor> self (this);
            // The serial is captured by value for comparison when the timer fires, and the
            // SafePointer covers an editor deleted during the delay. A release or a drag does not
            // stop the timer; it clears pressPending, which holdAction tests.
            const auto serial = pressSerial;
            juce::Timer::callAfterDelay (holdDelayMs, [self, serial, m = hold.module] {
                if (self != nullptr && self->pressSerial == serial)
                    self->holdAction (m);
            });
            break;
        }

    dragging = false;
}

// Runs from the timer started in mouseDown and flips the module between its two effect families.
// It leaves pressPending set, so the release that follows is still handled by mouseUp as a click
// on the block.
void KrChainEditor::holdAction (int module)
{
    if (! pressPending)
        return;

    auto& s = state();
    auto& config = *ModelerConfig::getInstance();
    // The old swap state and the on/off state are read before setSwapped changes the preset,
    // because the new head byte is worked out from them.
    const bool swapped = krstate::isSwapped (s, module);
    const auto controller = s.getMidiCCNumber (krstate::moduleSwitches, (uint8_t) module);
    const bool on = s.isModuleOn ((uint8_t) module);
    // The two helpers expect opposite things: flagHoldHeadByte takes the state after the swap,
    // holdSwapHeadByte the state before it along with the length of the module's own list.
    const auto head = s.getModel().headChangeFlagModules != 0
                          ? chainrules::flagHoldHeadByte (! swapped, on)
                          : chainmath::holdSwapHeadByte (swapped, krstate::ownListSize (config, module), on);
    krstate::setSwapped (s, module, ! swapped);

    juce::Component::SafePointer<KrChainEditor> self (this);
    // The head byte is stored before the refresh is posted, so whoever redraws from the preset
    // finds the new effect there. The same byte then goes to the device.
    s.setCurrentPresetMidiCCValue (controller, head);
    krstate::post (NOTIFY_PRESET_REFRESH);
    krstate::sendControlChange (controller, head);
    juce::ignoreUnused (self);
}

// The blocks that can swap on a hold, with the translation key of each hint. mouseMove and
// mouseDown both walk this list and ask canHoldSwap before using an entry.
std::array<KrChainEditor::HoldSwap, 4> KrChainEditor::holdSwaps() const
{
    return { { { cmpBlock.get(), iMODULE_CMP, "Hold: CMP<-->EFX" },
               { efxBlock.get(), iMODULE_EFX, "Hold: EFX<-->MOD" },
               { modBlock.get(), iMODULE_MOD, "Hold: MOD<-->EFX" },
               { rvbBlock.get(), iMODULE_RVB, "Hold: RVB<-->DLY" } } };
}

bool KrChainEditor::canHoldSwap (int module) const
{
    // A swap is kept in the module's head byte where the model has change flags there, else in
    // the link flags; a model with neither has no swaps.
    const auto& m = state().getModel();
    // One bit per module number: flags of binary 1010 allow modules 1 and 3 and refuse 0 and 2.
    if (m.headChangeFlagModules != 0)
        return ((m.headChangeFlagModules >> module) & 1) != 0;
    // A negative linkFlags position means the preset layout has no link flags.
    return m.layout.linkFlags >= 0;
}

// Moves a block along the row or steps the microphone. A block's new order is not sent until
// mouseUp, whereas a microphone step is stored and sent at once.
void KrChainEditor::mouseDrag (const juce::MouseEvent& e)
{
    // Small movements are ignored, so an unsteady click stays a click. A distance equal to the
    // threshold already counts as a drag.
    if (dragThreshold > (float) juce::roundToInt (e.getDistanceFromDragStart()))
        return;

    // From here the press is a drag: the pending hold is cancelled, and a pressed button no longer
    // acts on release.
    pressPending = false;
    pressedControl = nullptr;
    common().hideTips();

    if (pressedBlock != nullptr && ! e.mods.isRightButtonDown() && ! model.quirks.fixedChain)
    {
        dragging = true;
        // Start position plus total distance, held inside the editor. With a width of 1000 and a
        // block 80 wide, a start at 900 moved by 50 gives 950, which is cut to 920; a start at 20
        // moved by -50 becomes 0.
        int x = (int) getProperties()[xDragStart] + e.getDistanceFromDragStartX();
        if (x + pressedBlock->getWidth() > getWidth())
            x = getWidth() - pressedBlock->getWidth();
        else if (x < 0)
            x = 0;

        pressedBlock->setTopLeftPosition (x, pressedBlock->getY());
        // The label is hidden because layoutChain leaves the dragged block and its label where
        // they are. mouseUp shows it again.
        if (auto* label = blockLabels[pressedBlock])
            label->setVisible (false);
        // Rearranges the other blocks around the dragged one, using the x just set.
        layoutChain (pressedBlock, nullptr);
        return;
    }

    if (draggedMicComponent != nullptr && draggedMicComponent->isVisible() && ! blockEditorBackground->isVisible()
        && ! e.mods.isRightButtonDown())
    {
        dragging = true;
        auto& s = state();
        // Taken from the current width, so the distance to drag for a step grows and shrinks with
        // the editor.
        const int step = proportionOfWidth ((float) micStepTo) - proportionOfWidth ((float) micStepFrom);
        const int dx = e.x - (int) getProperties()[xDragStartMic];
        const int stepped = chainmath::micPositionAfterDrag (micPositionAtPress, dx, step);
        // After a step, both the position and the x it is measured from move on, so the next step
        // is counted from here. This is why dx uses the stored x and not the event's total drag
        // distance.
        if (stepped != micPositionAtPress)
        {
            micPositionAtPress = (uint8_t) stepped;
            getProperties().set (xDragStartMic, e.x);
        }

        const auto controller = krstate::controllerAt (s, krstate::micPositionEntry);
        // Many drag events fall within one step. Comparing with the preset keeps them from sending
        // the same value again.
        if (s.getCurrentPresetValueByMidiCC (controller, false) != micPositionAtPress)
        {
            s.setCurrentPresetMidiCCValue (controller, micPositionAtPress);
            krstate::sendControlChange (controller, micPositionAtPress);
        }
        // hideTips above removed the tip, so it is asked for again on each event, including those
        // without a step.
        updateMicPosition (true);
    }
}

// Finishes the press in a fixed order: a right click opens a list, a pressed control acts, a drag
// sends the chain order, and anything left is a click on a block, the shade, the cabinet or a link
// icon.
void KrChainEditor::mouseUp (const juce::MouseEvent& e)
{
    // The calls below may end with this editor deleted, so members are touched after them only
    // while this pointer is still set.
    juce::Component::SafePointer<KrChainEditor> self (this);
    const auto p = e.getPosition();
    auto& s = state();
    pressPending = false;

    const auto endRelease = [this] {
        pressedBlock = nullptr;
        draggedMicComponent = nullptr;
        pressedControl = nullptr;
    };

    // JUCE's mouseUp event still carries the button that has just been released, so this test
    // recognises a right click.
    if (e.mods.isRightButtonDown())
    {
        // The list's position is built in the parent's coordinates, which is why getX() and getY()
        // are added to the positions of the children.
        int module = -1, x = 0, y = 0;
        for (auto* block : { wahBlock.get(), cmpBlock.get(), efxBlock.get(), ampBlock.get(), nrBlock.get(), eqBlock.get(),
                             modBlock.get(), dlyBlock.get(), rvbBlock.get(), irBlock.get(), srBlock.get(), volBlock.get() })
            if (hits (block, p))
            {
                module = moduleOfBlock (block);
                x = getX() + block->getRight();
                y = getY() + (block == irBlock.get() && model.quirks.irListAtBlockTop ? block->getY() : block->getBottom());
                break;
            }

        // The microphone and the cabinet are tried when no block was hit and no block editor lies
        // over them. The microphone comes first because it can stand in front of the cabinet.
        if (module < 0 && ! blockEditorBackground->isVisible())
        {
            if (micImage->isVisible() && hits (micImage.get(), p))
            {
                module = microphoneList;
                x = getX() + micImage->getRight();
                // Raises the list by a quarter of the microphone's height: a picture 80 pixels
                // high puts it 20 above the top edge.
                y = getY() + micImage->getY() - micImage->getHeight() / micListRaiseDivisor;
            }
            else if ((cabinetImage->isVisible() || ! model.quirks.cabinetListNeedsPicture) && hits (cabinetImage.get(), p))
            {
                module = iMODULE_IR;
                x = getX() + cabinetImage->getX() + (int) (cabinetListX * cabinetImage->getWidth());
                y = proportionOfHeight (model.quirks.cabinetListY);
            }
        }

        if (module >= 0 && effectModelPopup != nullptr)
        {
            // Without a parent the fixed editor width serves as the limit that keeps the list from
            // leaving on the right.
            const int parentWidth = getParentComponent() != nullptr ? getParentWidth() : editorWidth;
            x = chainmath::keepListInside (x, effectModelPopup->getMenuWidth(), parentWidth);
            effectModelPopup->showModuleMenu (module, x, y);
        }

        // A right press also went through mouseDown, so what it recorded must be dropped here.
        endRelease();
        return;
    }

    if (pressedControl != nullptr)
    {
        // The pointer is cleared before the action runs, so a call that leads back into the mouse
        // code does not find the control still pressed.
        auto* control = std::exchange (pressedControl, nullptr);

        if (control == userFactoryToggle.get())
        {
            userFactoryToggle->setToggleState (! userFactoryToggle->getToggleState(), juce::dontSendNotification);
            protocol().setUserFactory();
        }
        else if (control == sceneButton1.get() || control == sceneButton2.get() || control == sceneButton3.get())
        {
            auto* scene = static_cast<PelToggle*> (control);
            // Clicking the scene that is already on does nothing, so the button cannot be switched
            // off by a click.
            if (! scene->getToggleState())
            {
                const int n = control == sceneButton1.get() ? 0 : control == sceneButton2.get() ? 1 : 2;
                scene->setToggleState (true, juce::dontSendNotification);
                s.setCurrentSceneIndex ((uint8_t) n);
                krstate::sendControlChange (krstate::controllerAt (s, model.quirks.sceneEntry), n);
                // After the scene change the preset is either read again from the device or, on
                // other models, the icons and the open block are redrawn from the state already
                // held.
                if (model.quirks.sceneRereadsPreset)
                    protocol().refreshCurrentPreset();
                else
                {
                    updateBlockIcons();
                    showCurrentBlockElement();
                }
            }
        }
        else if (control == copySceneButton.get())
        {
            if (effectModelPopup != nullptr)
            {
                const int parentWidth = getParentComponent() != nullptr ? getParentWidth() : editorWidth;
                const int anchor = model.quirks.copyListAtButtonRight ? copySceneButton->getRight() : copySceneButton->getX();
                const int x = chainmath::keepListInside (getX() + anchor, effectModelPopup->getMenuWidth(), parentWidth);
                const int y = getY() + copySceneButton->getBottom();
                // The scene is captured when the list opens, so the copy starts from the scene the
                // user saw even if it changes before a choice is made.
                const auto scene = s.getCurrentSceneIndex();
                effectModelPopup->showItems (chainmath::copySceneItems (scene), x, y, [self, scene] (int choice) {
                    if (self != nullptr)
                        self->copyScene (scene, choice);
                });
            }
        }
        else if (control == stompButton1.get() || control == stompButton2.get() || control == stompButton3.get())
        {
            showStompMenu (static_cast<PelImageButton*> (control));
        }
        return;
    }

    // Done on a plain click as well as after a drag: passing no dragged block lets the pressed one
    // settle into its slot and lets the link icons return.
    layoutChain (nullptr, pressedBlock);
    if (auto* label = blockLabels[pressedBlock])
        label->setVisible (true);

    if (dragging)
    {
        sendChainOrder();
        endRelease();
        return;
    }

    // Walks a copy of the row, so that a change to chainBlocks during the calls below cannot
    // disturb the loop.
    for (auto* block : juce::Array<juce::Component*> (chainBlocks))
    {
        if (! hits (block, p))
            continue;

        const int module = moduleOfBlock (block);
        if (block == irBlock.get())
        {
            // The cabinet block has no page of its own here: it opens the amplifier's, although
            // the cabinet module is the one selected below.
            if (ampBlock->getName().isNotEmpty())
                showElement (iMODULE_AMP, ampBlock->getName());
        }
        else if (block->getName().isNotEmpty())
        {
            showElement (module, block->getName());
        }

        if (self == nullptr)
            return;

        // On a fixed row the component ID holds the block's place, set by applyChainOrder, and
        // that place is selected instead of the module number.
        if (model.quirks.fixedChain)
            selectPosition (block->getComponentID().getIntValue());
        else
            selectModule (module);
        break;
    }

    // The shade is tested first, so while it is visible a click on it closes the block editor and
    // does not reach the cabinet or link icons beneath.
    if (editorShade->isVisible() && hits (editorShade.get(), p))
    {
        closeBlockEditor();
    }
    else if (cabinetImage->isVisible() && hits (cabinetImage.get(), p))
    {
        openCabinetPage();
    }
    else if (linkIcon1->isVisible() && hits (linkIcon1.get(), p))
    {
        // The first icon stands for parallel path 1 and the second for path 0, the same pairing
        // that layoutChain uses for their opacity.
        showSerialAndParallelPanel (1);
    }
    else if (linkIcon2->isVisible() && hits (linkIcon2.get(), p))
    {
        showSerialAndParallelPanel (0);
    }

    // endRelease writes to members through a plain this, so it may run only while the editor
    // exists.
    if (self != nullptr)
        endRelease();
}

// Takes the block editor away and gives the amplifier controls back, without changing the selected
// module. closeBlockEditor adds the selection.
void KrChainEditor::hideBlockEditor()
{
    chainui::hideBlockShade (*editorShade, *blockEditorBackground);
    clearElementControls (elementControls);
    chainui::setControlsUsable (ampControls, true);
}

void KrChainEditor::closeBlockEditor()
{
    hideBlockEditor();
    selectModule (model.quirks.closeSelectsModule);
}

void KrChainEditor::openCabinetPage()
{
    const int type = state().getModuleType (iMODULE_IR);
    const int own = state().getModel().ownIRType;
    const int collection = state().getModel().collectionIRType;

    // Picks the holder of the page that suits the cabinet type. The page is built on first use and
    // kept, so later clicks just show it again. The choice of factory below must test the types in
    // the same order, or a holder would get the wrong page.
    auto* page = type == own          ? &customCabinetParameterPanel
                 : type == collection ? &customCabinetCollectionPanel
                                      : &cabinetParameterPanel;
    if (*page == nullptr)
    {
        *page = type == own          ? model.makeCustomCabinetPage()
                : type == collection ? model.makeCollectionPage()
                                     : model.makeCabinetPage();
        addOverlay (**page);
    }

    (*page)->setVisible (true);
    (*page)->toFront (false);
}

// Writes the edited sound into its scene, copies it to the chosen one and makes that the current
// scene. The scenes lie one after another in the preset, so with a partSize of 100 scene 2 covers
// bytes 200 to 299.
void KrChainEditor::copyScene (uint8_t sourceScene, int choice)
{
    constexpr int scenes = 3;
    auto& s = state();
    const int partSize = s.getModel().partSize;
    const int target = chainmath::copySceneTarget (sourceScene, choice);

    {
        // Held while the raw pointers into the state are in use, and released before anything is
        // sent.
        const juce::ScopedLock lock (s.getLock());
        auto* part = s.getCurrentPresetPart();
        auto* preset = s.getCurrentPreset();

        if (sourceScene < scenes)
        {
            // The detour through a vector keeps the copy correct even where the current part and
            // the scene's place overlap.
            std::vector<uint8_t> current (part, part + partSize);
            std::copy (current.begin(), current.end(), preset + partSize * sourceScene);
        }
        if (target >= 0)
            std::copy_n (preset + partSize * sourceScene, partSize, preset + partSize * target);
    }

    // A negative target means no scene was written; the index then becomes 0, as it must not be
    // negative.
    const int newScene = juce::jmax (0, target);
    s.setCurrentSceneIndex ((uint8_t) newScene);
    // The whole preset goes out before the scene change, so the copied data precedes the switch to
    // it.
    protocol().setCurrentPreset (s.getCurrentPresetCopy().data());
    krstate::sendControlChange (krstate::controllerAt (s, model.quirks.sceneEntry), newScene);
    krstate::post (NOTIFY_PRESET_REFRESH);
}
