// The chain's order and layout, and the amplifier, cabinet and microphone view of the
// KR58-family signal-chain editor.

#include "panels/editor/KrChainEditor.h"

#include "app/CommonCode.h"
#include "app/core/ChainEditorMath.h"
#include "app/core/ChainModelRules.h"
#include "app/core/ModelerConfig.h"
#include "panels/editor/KrEditorState.h"
#include "protocol/PelMidiTransmissionBase.h"

namespace
{
// Opacity of a link icon: full when its two paths run in parallel, faint when they run in series.
constexpr float linkOnOpacity = 1.0f;
constexpr float linkOffOpacity = 0.3f;
constexpr int belowPlacement = 2;
// The cabinet type for which the microphone helpers are asked for a different set of offsets and
// stand pictures.
constexpr int dr112Type = 2;

juce::Image picture (const juce::String& name)
{
    return CommonCode::loadResourceImage (name);
}

CommonCode& common()
{
    return *CommonCode::getInstance();
}

/** Bounds of size (w, h) whose bottom centre stands at the proportions (fx, fy) of the editor. */
juce::Rectangle<int> bottomCentredAt (const juce::Component& editor, float fx, float fy, int w, int h)
{
    // In an editor of 1000 by 500, proportions 0.5 and 0.8 give the point (500, 400), so a picture
    // of 200 by 100 gets its top left corner at (400, 300).
    const int x = editor.proportionOfWidth (fx);
    const int y = editor.proportionOfHeight (fy);
    return { x - w / 2, y - h, w, h };
}

/** True only while a TVB-550 on one of its custom-cabinet presets is the connected device:
    its state stays registered for the process after it goes, so what it says about its own
    preset must not steer the editor of the model connected now. */
bool connectedCustomCabinet()
{
    auto& config = *ModelerConfig::getInstance();
    return config.getDeviceType() == DEVICE_TYPE_TVB550 && config.isCustomCabinet();
}
} // namespace

//==============================================================================
void KrChainEditor::layoutChain (juce::Component* dragged, juce::Component* dropped)
{
    // The starting row is read from where the blocks stand now, so a dragged block counts with the
    // x that mouseDrag has just given it. With neither argument set, the order is kept apart from
    // the amplifier and cabinet rule below.
    std::vector<chainmath::RowBlock> row;
    for (auto* block : chainBlocks)
        row.push_back ({ moduleOfBlock (block), block->getX(), block->getWidth() });

    if (dragged != nullptr)
        chainmath::orderWhileDragging (row, moduleOfBlock (dragged));

    std::vector<int> modules;
    for (const auto& b : row)
        modules.push_back (b.module);

    // Amplifier and cabinet are kept side by side during a drag too. The dropped module tells the
    // helper which block was moved, and the amplifier type decides which of the two comes first,
    // by the model's own rule if it has one. A fixed row is not touched.
    if (! model.quirks.fixedChain)
    {
        const auto cabinetFirst = model.quirks.cabinetFirst != nullptr ? model.quirks.cabinetFirst : chainmath::cabinetComesFirst;
        chainmath::keepAmpAndCabinetTogether (modules, moduleOfBlock (dropped), cabinetFirst (state().getModuleType (iMODULE_AMP)));
    }

    // Rebuilds the row in its new order. Each module here needs a block, since the result of
    // getBlock is used without a test.
    chainBlocks.clearQuick();
    std::vector<int> widths;
    for (int module : modules)
    {
        auto* block = getBlock (module);
        chainBlocks.add (block);
        widths.push_back (block->getWidth());
    }

    // The widths include the dragged block's, so a gap stays open at the place where it would
    // land.
    const auto xs = chainmath::rowPositions (widths, getWidth());
    row.clear();
    for (size_t i = 0; i < modules.size(); ++i)
    {
        auto* block = chainBlocks[(int) i];
        // The dragged block stays under the pointer; the others move to their slots and take their
        // labels along, centred and at an unchanged height.
        if (block != dragged)
        {
            block->setTopLeftPosition (xs[i], block->getY());
            if (auto* label = blockLabels[block])
                label->setCentrePosition (block->getX() + block->getWidth() / 2, label->getBounds().getCentreY());
        }

        // Collected again with the final x values, because linkMarks works out the icons' places
        // from them.
        row.push_back ({ modules[i], block->getX(), block->getWidth() });
    }

    // Hidden before the return below, so that no icon stays behind during a drag or on a model
    // without parallel paths.
    linkIcon1->setVisible (false);
    linkIcon2->setVisible (false);
    if (dragged != nullptr || ! model.quirks.parallelPaths)
        return;

    auto& s = state();
    // The first mark belongs to path 1 and the second to path 0. Both icons stay visible in series
    // as well, since a click on them opens the serial/parallel page.
    const auto [first, second] = chainmath::linkMarks (row);
    if (first.shown)
    {
        linkIcon1->setCentrePosition (first.centreX, linkIcon1->getBounds().getCentreY());
        linkIcon1->setVisible (true);
        linkIcon1->setImageOpacity (s.getCurrentPresetParallelPath (1) != 0 ? linkOnOpacity : linkOffOpacity);
    }
    if (second.shown)
    {
        linkIcon2->setCentrePosition (second.centreX, linkIcon2->getBounds().getCentreY());
        linkIcon2->setVisible (true);
        linkIcon2->setImageOpacity (s.getCurrentPresetParallelPath (0) != 0 ? linkOnOpacity : linkOffOpacity);
    }
}

// Stores the row's order in the preset and sends it, in the form the model understands. mouseUp
// calls it after layoutChain, so the row is already settled. A fixed row has nothing to send.
void KrChainEditor::sendChainOrder()
{
    auto& s = state();
    if (model.quirks.fixedChain)
        return;

    if (! model.quirks.parallelPaths)
    {
        // Without parallel paths the order is the row's modules, zero-filled; only a row of
        // every block once is sent.
        const auto order = chainrules::orderOfRow (rowModules(), blockModules(), s.getModel().moduleOrderLength);
        // An empty result means the row was refused, and then neither the preset nor the device is
        // changed.
        if (order.empty())
            return;
        s.setCurrentPresetModuleOrder (order.data());
        protocol().setModuleLink (order.data());
        return;
    }

    // The same row in two forms: with positions, to judge the parallel paths, and as plain bytes
    // for the preset and the device.
    std::vector<chainmath::RowBlock> row;
    std::vector<uint8_t> order;
    for (auto* block : chainBlocks)
    {
        row.push_back ({ moduleOfBlock (block), block->getX(), block->getWidth() });
        order.push_back ((uint8_t) moduleOfBlock (block));
    }

    // The row always holds the twelve blocks (applyChainOrder repairs damaged orders), so
    // the order sent is complete; anything else would send bytes the device cannot use.
    if (! chainmath::isCompleteModuleOrder (order.data(), (int) order.size()))
        return;

    // The drop may change which paths can stay parallel, so both flags are worked out again from
    // the new row and their old values.
    const auto [first, second] = chainmath::parallelPathsAfterDrop (row, s.getCurrentPresetParallelPath (1) != 0,
                                                                     s.getCurrentPresetParallelPath (0) != 0);
    // The order and both flags are stored first, because the message below reads the link flags
    // back from the preset.
    s.setCurrentPresetModuleOrder (order.data());
    s.setCurrentPresetParallelPath (first ? 1 : 0, 1);
    s.setCurrentPresetParallelPath (second ? 1 : 0, 0);
    protocol().setModuleLink (s.getCurrentPresetLinkFlags(), order.data());
}

// The modules this model has a block for, in ascending number. They are the set against which a
// row is checked in sendChainOrder and built in applyChainOrder.
std::vector<int> KrChainEditor::blockModules() const
{
    std::vector<int> modules;
    for (int module = 0; module < iMODULE_COUNT; ++module)
        if (getBlock (module) != nullptr)
            modules.push_back (module);
    return modules;
}

// The way back from sendChainOrder: builds the row from the order stored in the preset and lays it
// out. It sends nothing itself.
void KrChainEditor::applyChainOrder()
{
    auto& s = state();
    const auto order = s.getCurrentPresetModuleOrderCopy();

    std::vector<int> row;
    // The fixed row has two variants; without a patchLevelFirst function the flag is false.
    if (model.quirks.fixedChain)
        row = chainrules::kr212Chain (model.quirks.patchLevelFirst != nullptr && model.quirks.patchLevelFirst (s));
    else if (! model.quirks.parallelPaths)
        row = chainrules::chainFromOrder (order.data(), (int) order.size(), blockModules());
    else
        row = chainmath::chainFromModuleOrder (order.data(), (int) order.size());

    chainBlocks.clear();
    chainBlocks.minimiseStorageOverheads();
    for (int module : row)
        chainBlocks.add (getBlock (module));

    // On the fixed row a block's ID is its place, the value the device knows as the
    // selected module.
    if (model.quirks.fixedChain)
        for (int i = 0; i < chainBlocks.size(); ++i)
            chainBlocks[i]->setComponentID (juce::String (i));

    // The amplifier is passed as the dropped block, so amplifier and cabinet are brought together
    // as if the amplifier had just been moved.
    layoutChain (nullptr, ampBlock.get());
}

//==============================================================================
void KrChainEditor::updateAmpCabinetImages()
{
    auto& s = state();
    auto& config = *ModelerConfig::getInstance();
    const int ampType = s.getModuleType (iMODULE_AMP);
    const int irType = s.getModuleType (iMODULE_IR);
    const auto cabinet = krstate::cabinetName (config, irType);
    // Types past the last named amplifier share one name. The test also keeps the index within
    // ampNames.
    const auto amp = ampType > lastNamedAmpType() ? juce::String ("NAM") : config.ampNames[ampType];
    const auto* entry = common().getAmpCabinetConfig (cabinet);

    // When the cabinet's entry names this very amplifier, the cabinet pictures show both and no
    // amplifier is added. A bypassed cabinet with a NAM amplifier has its own placement. Otherwise
    // the cabinet goes first, because placeAmpImages positions the head from the cabinet's bounds.
    if (entry != nullptr && entry->sameAmp == ampType)
        placeCabinetImages (cabinet, amp);
    else if (cabinet == "BYPASS" && amp == "NAM")
        placeNamImage (cabinet, amp);
    else if (placeCabinetImages (cabinet, amp))
        placeAmpImages (cabinet, amp);

    // Hiding it first makes the following call a real change of visibility, as JUCE ignores
    // setVisible when the state is already the same. Type 0 for either module leaves the cover
    // hidden.
    ampAreaCover->setVisible (false);
    ampAreaCover->setVisible (irType != 0 && ampType != 0);
}

// Hides the four pictures, then shows what the cabinet's entry provides. It returns true even
// without an entry, so the caller goes on to place the amplifier.
bool KrChainEditor::placeCabinetImages (const juce::String& cabinet, const juce::String&)
{
    ampHeadBackImage->setVisible (false);
    ampImage->setVisible (false);
    ampHeadImage->setVisible (false);
    cabinetImage->setVisible (false);

    const auto* entry = common().getAmpCabinetConfig (cabinet);
    if (entry == nullptr)
        return true;

    const auto p = picture (entry->image);
    if (p.isValid())
    {
        cabinetImage->setVisible (true);
        cabinetImage->setImage (p);
        // The pictures are drawn at half their pixel size, then scaled. The halving is in whole
        // numbers: 401 pixels become 200, and a scale of 0.5 makes that 100.
        const int w = (int) ((float) (p.getWidth() / 2) * entry->scale);
        const int h = (int) ((float) (p.getHeight() / 2) * entry->scale);
        cabinetImage->setBounds (bottomCentredAt (*this, entry->x, entry->y, w, h));
    }

    const auto head = picture (entry->imageHead);
    if (head.isValid())
    {
        ampHeadImage->setVisible (true);
        ampHeadImage->setImage (head);
        // xHead and yHead are pixel offsets from the cabinet's top left corner, so the cabinet
        // must have its bounds by now. The head is halved but not scaled.
        ampHeadImage->setBounds ((int) ((float) cabinetImage->getX() + entry->xHead),
                                 (int) ((float) cabinetImage->getY() + entry->yHead), head.getWidth() / 2,
                                 head.getHeight() / 2);
    }
    return true;
}

// Adds the amplifier to a cabinet already placed, and so leaves cabinetImage alone. A head picture
// is preferred; the combo picture is used when there is none.
void KrChainEditor::placeAmpImages (const juce::String& cabinet, const juce::String& amp)
{
    ampHeadImage->setVisible (false);
    ampHeadBackImage->setVisible (false);
    ampImage->setVisible (false);

    const auto* ampEntry = common().getAmpCabinetConfig (amp);
    if (ampEntry == nullptr)
        return;

    const auto head = picture (ampEntry->imageHead);
    if (head.isValid())
    {
        const auto* cabinetEntry = common().getAmpCabinetConfig (cabinet);
        if (cabinetEntry == nullptr)
            return;

        const int w = head.getWidth() / 2;
        const int h = head.getHeight() / 2;

        // A yHead of exactly 0 means the cabinet gives no place for a head. The head then goes
        // into the back image, at the place named in the amplifier's own entry.
        if (cabinetEntry->yHead == 0.0f)
        {
            ampHeadBackImage->setVisible (true);
            ampHeadBackImage->setImage (head);
            ampHeadBackImage->setBounds (bottomCentredAt (*this, ampEntry->xHeadBack, ampEntry->yHeadBack, w, h));
            return;
        }

        ampHeadImage->setVisible (true);
        ampHeadImage->setImage (head);
        const float s = cabinetEntry->smallHead;
        const auto cabinetX = (float) cabinetImage->getX();
        const auto cabinetY = (float) cabinetImage->getY();

        // A smallHead of 0 selects the ordinary half size; any other value is the scale applied to
        // the full picture.
        if (s == 0.0f)
        {
            ampHeadImage->setBounds ((int) (cabinetX + cabinetEntry->xHead), (int) (cabinetY + cabinetEntry->yHead), w, h);
        }
        else
        {
            // A smaller head keeps the bottom centre a half-size head would have.
            const float sw = (float) head.getWidth() * s;
            const float sh = (float) head.getHeight() * s;
            // For a head of 400 by 200 and a scale of 0.4, the half size is 200 by 100 and the
            // small one 160 by 80. Moving it by (200 - 160) / 2 = 20 across and 100 - 80 = 20 down
            // leaves the bottom centre where it was.
            ampHeadImage->setBounds ((int) (cabinetX + cabinetEntry->xHead + ((float) w - sw) * 0.5f),
                                     (int) (cabinetY + cabinetEntry->yHead + ((float) h - sh)), (int) sw, (int) sh);
        }
        return;
    }

    // With the cabinet bypassed, a combo picture is not drawn; just a head could have been shown
    // above.
    if (cabinet == "BYPASS")
        return;

    const auto combo = picture (ampEntry->image);
    if (! combo.isValid())
        return;

    ampHeadImage->setVisible (false);
    ampImage->setVisible (true);
    ampImage->setImage (combo);
    const int w = (int) ((float) (combo.getWidth() / 2) * ampEntry->scale);
    const int h = (int) ((float) (combo.getHeight() / 2) * ampEntry->scale);
    ampImage->setBounds (bottomCentredAt (*this, ampEntry->x, ampEntry->y, w, h));
}

// Shows the head alone. cabinetImage is hidden but keeps its bounds, and the head is placed from
// them, one head height below their top.
bool KrChainEditor::placeNamImage (const juce::String&, const juce::String& amp)
{
    ampHeadBackImage->setVisible (false);
    ampImage->setVisible (false);
    ampHeadImage->setVisible (false);
    cabinetImage->setVisible (false);

    const auto* entry = common().getAmpCabinetConfig (amp);
    if (entry == nullptr)
        return true;

    const auto head = picture (entry->imageHead);
    if (head.isValid())
    {
        ampHeadImage->setVisible (true);
        ampHeadImage->setImage (head);
        const int h = head.getHeight() / 2;
        ampHeadImage->setBounds (cabinetImage->getX(), cabinetImage->getY() + h, head.getWidth() / 2, h);
    }
    return true;
}

// Chooses what stands in front of the cabinet: the microphone with its holder, the name of the
// preset's own IR, or nothing.
void KrChainEditor::updateMicImage()
{
    auto& s = state();
    auto& config = *ModelerConfig::getInstance();
    const int irType = s.getModuleType (iMODULE_IR);
    const bool dr112 = irType == dr112Type;
    const int micType = s.getCurrentPresetValueByMidiCC (krstate::controllerAt (s, krstate::micTypeEntry), false);
    const int position = s.getCurrentPresetValueByMidiCC (krstate::controllerAt (s, krstate::micPositionEntry), false);

    // Kept as a member because updateMicPosition depends on it: until an entry has been found
    // here, that method returns without doing anything.
    micDisplayEntry = common().getMicDisplayConfig (config.micNames[micType]);

    if (micDisplayEntry != nullptr)
    {
        const auto p = picture (micDisplayEntry->image);
        if (p.isValid())
        {
            micImage->setImage (p);
            micImage->setSize (p.getWidth() / 2, p.getHeight() / 2);
            // A negative offset means there is no place for this position, and the microphone
            // stays where it was.
            const int offset = chainmath::micOffsetX (position, dr112);
            if (offset >= 0)
                micImage->setTopLeftPosition (micHolderImage->getX() + offset, micHolderImage->getY() + chainmath::micOffsetY);
        }
    }

    // All three are hidden first, so a type that matches neither branch below shows none of them.
    irNameField->setVisible (false);
    micHolderImage->setVisible (false);
    micImage->setVisible (false);

    if (irType == s.getModel().ownIRType)
    {
        const auto index = s.getCurrentPresetIndex();
        // The name appears when the preset holds an IR, unless a connected custom-cabinet preset
        // takes precedence.
        if (s.hasPresetIR (index) && ! connectedCustomCabinet())
        {
            irNameField->setVisible (true);
            irNameField->setText (s.getPresetIRName (index), juce::dontSendNotification);
            irNameText = irNameField->getText();
        }
    }
    else if (irType != 0 && irType < model.quirks.micCabinetTypeEnd)
    {
        // Reached for types from 1 up to, but not including, micCabinetTypeEnd. Type 0 has no
        // microphone.
        micHolderImage->setVisible (true);
        micImage->setVisible (true);
    }
}

// Moves the microphone to the position stored in the preset, so mouseDrag must store a new value
// before calling it. showTip is true during a drag, where the position's name should follow the
// movement.
void KrChainEditor::updateMicPosition (bool showTip)
{
    if (micDisplayEntry == nullptr)
        return;

    auto& s = state();
    const bool dr112 = s.getModuleType (iMODULE_IR) == dr112Type;
    const int position = s.getCurrentPresetValueByMidiCC (krstate::controllerAt (s, krstate::micPositionEntry), false);
    const int offset = chainmath::micOffsetX (position, dr112);
    // Checked before either picture is touched, so stand and microphone change together or not at
    // all.
    if (offset < 0)
        return;

    // The stand's picture also depends on the position, so it is exchanged along with the
    // microphone's offset.
    micHolderImage->setImage (picture (chainmath::micStandPicture (position, dr112)));
    micImage->setTopLeftPosition (micHolderImage->getX() + offset, micHolderImage->getY() + chainmath::micOffsetY);

    if (micImage->isVisible() && showTip)
        common().showTips (micImage.get(),
            juce::translate (chainmath::micPositionKey (position, model.quirks.micEdgeFirst)), belowPlacement);
}
