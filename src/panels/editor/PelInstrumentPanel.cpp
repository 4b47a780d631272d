/*
 * Shows a preset's effect chain as a row of icons above a picture of its amplifier, cabinet and
 * microphone, and opens an editor of knobs, faders and switches for the module in use. Clicks,
 * drags and control changes meet in the device state: user actions store a value there and then
 * send it, while incoming notifications make the panel redraw from it. Each editor control carries
 * its controller number as its component ID, which links it to the state and to incoming messages.
 * The amplifier's controls and those of the open block editor live in two separate lists that are
 * rebuilt whenever their editor is shown.
 */
#include "panels/editor/PelInstrumentPanel.h"

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "app/StandaloneFilterWindow.h"
#include "app/UiConstants.h"
#include "app/core/ModelerConfig.h"
#include "panels/cabinet/PelCabinetPopupMenu.h"
#include "panels/editor/ChainEditorCommon.h"
#include "panels/editor/IrNameFieldPlace.h"
#include "panels/editor/KrEditorState.h"
#include "panels/editor/PelPopupMenu.h"
#include "protocol/tvb550/PelMidiTransmission.h"
#include "protocol/tvb550/UserData.h"
#include "transport/NotificationId.h"
#include "widgets/PelEffectDisplays.h"

namespace
{
using tvbchain::Slot;

constexpr auto backgroundColour = 0xff1a2630u;
constexpr auto userPresetColour = 0xfffba800u;
constexpr auto factoryPresetColour = 0xff9e9e9eu;
constexpr float presetFontHeight = 28.0f;
constexpr float blockLabelFontHeight = 16.0f;
constexpr float irNameFontHeight = 27.0f;
constexpr int ampModule = 3;
constexpr int cabinetModule = 9;
constexpr int microphoneModule = 10;
constexpr int patchLevelModule = 20;
// Controllers up to this one switch modules; higher ones carry parameters. Several branches below
// choose between slot state and parameter value by this limit.
constexpr int lastModuleController = 10;
constexpr int micPositionController = 59;
constexpr int wahController = 62;
constexpr int selectedModuleController = 66;
constexpr int patchLevelController = 74;
constexpr int firstParameter = 11;
constexpr int lastParameter = 58;
constexpr int holdMs = 5;
constexpr int switchHoldMs = 20;
// A slot state of 1 dims the block's icon and 2 means the module is on. A state of 0 counts as
// neither, and a click on such a block opens no editor.
constexpr int slotOff = 1;
constexpr int slotOn = 2;
constexpr int refreshDelayMs = 1;
// Element types that are drawn as toggles. The first stands for a module switch, or a 0/1
// parameter when its controller is above 10; the second is read against toggleThreshold and sent
// as 0 or parameterMaximum.
constexpr int moduleSwitchKind = 6;
constexpr int twoStateKind = 7;
constexpr int belowPlacement = 2;
constexpr int besidePlacement = 4;
constexpr double rowLeft = 0.04;
constexpr double rowRight = 0.96;
// The distance between these two fractions of the width is how far the pointer must travel for one
// microphone step. In a panel 734 wide that is 404 - 374 = 30 pixels.
constexpr double micStepFrom = 0.51;
constexpr double micStepTo = 0.55;
constexpr double cabinetListX = 0.7;
constexpr double cabinetListY = 0.3;
// Offsets, holder pictures and tip keys are all indexed by the microphone position 0 to 2, so the
// three arrays must keep the same length and order.
constexpr int micOffsets[] = { 93, 122, 150 };
constexpr int micOffsetY = 41;
const char* const micHolders[] = { "_Mic_Holder_1_png", "_Mic_Holder_2_png", "_Mic_Holder_3_png" };
const char* const micKeys[] = { "MIC EDGE", "MIC MIDDLE", "MIC CENTER" };
const juce::Identifier xDragStart ("xDragStart");
const juce::Identifier xDragStartMic ("xDragStart_mic");

juce::Image picture (const juce::String& name)
{
    return CommonCode::loadResourceImage (name);
}

CommonCode& common()
{
    return *CommonCode::getInstance();
}

UserData& state()
{
    return *UserData::getInstance();
}

// Tests the bounds alone, in the panel's coordinates. A hidden component still counts as hit, so
// callers that care check isVisible() themselves.
bool hits (const juce::Component* c, juce::Point<int> p)
{
    return c != nullptr && c->getBounds().contains (p);
}

/** Entry n of a module's list, empty beyond it. */
juce::String entryOf (int module, int n)
{
    const auto* list = PelPopupMenu::listOf (module);
    return list != nullptr && n >= 0 && n < list->size() ? (*list)[n] : juce::String();
}

// Translates a place in the chain to a module number; the two orders differ. The wah has no number
// of its own here and gives 0, which callers must keep apart from "no block".
int moduleOfSlot (Slot s)
{
    switch (s)
    {
        case tvbchain::cmp: return 1;
        case tvbchain::efx: return 2;
        case tvbchain::amp: return ampModule;
        case tvbchain::eq: return 4;
        case tvbchain::nr: return 5;
        case tvbchain::mod: return 6;
        case tvbchain::dly: return 7;
        case tvbchain::rvb: return 8;
        case tvbchain::pl: return patchLevelModule;
        default: return 0;
    }
}

void setUpLabel (juce::Label& label, const juce::Font& font)
{
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
}

} // namespace

// mouseUp() calls this the first time the cabinet popup is needed. It is a replaceable pointer,
// and a null one means that no popup opens.
std::unique_ptr<juce::Component> (*PelInstrumentPanel::makeCabinetPopup)() = [] () -> std::unique_ptr<juce::Component> {
    return std::make_unique<PelCabinetPopupMenu>();
};

// Creates the views from back to front, since a child added later is drawn over the earlier ones.
// Everything that resized() places must exist before setSize() is called. Pictures and the order
// of the chain come last because they build on those bounds.
PelInstrumentPanel::PelInstrumentPanel()
{
    setName ("PelInstrumentPanel");
    juce::PelMessageManager::getInstance()->addListener (this);

    const auto image = [this] (std::unique_ptr<PelImage>& member) {
        member = std::make_unique<PelImage> (juce::String());
        addAndMakeVisible (*member);
    };
    const auto label = [this] (std::unique_ptr<juce::Label>& member, const char* text, float height) {
        member = std::make_unique<juce::Label> (juce::String(), juce::translate (text));
        setUpLabel (*member, fontPlain.withHeight (height));
        addAndMakeVisible (*member);
    };

    image (background);
    image (chainLine);
    image (ampImage);
    image (ampHeadBackImage);
    image (ampShade);
    image (ampEditorBackground);
    image (cabinetImage);
    label (presetLabel, "Preset Name", presetFontHeight);
    presetLabel->setFont (fontBold.withHeight (presetFontHeight));
    presetLabel->setColour (juce::Label::textColourId, juce::Colour (userPresetColour));
    for (auto* block : { &cmpBlock, &efxBlock, &nrBlock, &ampBlock, &eqBlock, &modBlock, &dlyBlock, &rvbBlock })
        image (*block);
    const std::pair<std::unique_ptr<juce::Label>*, const char*> blockLabels[] = {
        { &wahLabel, "WAH" }, { &cmpLabel, "CMP" }, { &efxLabel, "EFX" }, { &nrLabel, "NR" },   { &ampLabel, "AMP" },
        { &eqLabel, "EQ" },   { &modLabel, "MOD" }, { &dlyLabel, "DLY" }, { &rvbLabel, "RVB" },
    };
    for (const auto& [member, text] : blockLabels)
        label (*member, text, blockLabelFontHeight);
    // The head picture also carries a combo drawn over its own cabinet: the microphone stands
    // in front of it.
    image (headImage);
    image (micHolder);
    image (micImage);
    image (editorShade);
    image (blockEditorBackground);

    wahSwitch = std::make_unique<PelToggle> ("ICON_WAH");
    addAndMakeVisible (*wahSwitch);
    label (irNameField, "User1", irNameFontHeight);
    irNameField->setFont (fontBold.withHeight (irNameFontHeight));
    irNameField->setEditable (true, false, false);
    irNameField->addListener (this);
    image (plBlock);
    plBlock->setName ("PL");
    label (plLabel, "P.L", blockLabelFontHeight);

    editorShade->setVisible (false);
    editorShade->setImage (picture ("Image_InstrumentPanel_Shade_Bg_png"), juce::RectanglePlacement::stretchToFit);
    blockEditorBackground->setImagePlacement (juce::RectanglePlacement::stretchToFit);
    ampShade->setImage (picture ("Image_InstrumentPanel_Amp_Shade_Bg_png"), juce::RectanglePlacement::stretchToFit);
    background->setImage (picture ("Image_InstrumentPanel_Bg_jpg"));
    chainLine->setImage (picture ("Image_InstrumentPanel_BgLine_png"));
    micHolder->setImage (picture (micHolders[0]));
    // Both arrays are indexed by Slot, so their entries must stay in the order of that enum and
    // match each other.
    blocks = { wahSwitch.get(), cmpBlock.get(), efxBlock.get(), ampBlock.get(), eqBlock.get(),
               nrBlock.get(),   modBlock.get(), dlyBlock.get(), rvbBlock.get(), plBlock.get() };
    labels = { wahLabel.get(), cmpLabel.get(), efxLabel.get(), ampLabel.get(), eqLabel.get(),
               nrLabel.get(),  modLabel.get(), dlyLabel.get(), rvbLabel.get(), plLabel.get() };
    setSize (editorWidth, editorHeight);

    // Clicks pass through the pictures and labels to the panel, whose own mouse methods test
    // positions against their bounds. The loop has to run before the exceptions below, or it would
    // undo them. The editor background takes clicks itself, so that a click inside an open editor
    // does not count as one on the shade behind it.
    for (auto* child : getChildren())
        child->setInterceptsMouseClicks (false, false);
    wahSwitch->setInterceptsMouseClicks (true, true);
    blockEditorBackground->setInterceptsMouseClicks (true, false);
    irNameField->setInterceptsMouseClicks (true, false);

    wahSwitch->addListener (this);
    wahSwitch->addPelListener (this);
    wahSwitch->setDrawMode (PelToggle::drawnFromPictures);
    const auto wahOff = picture ("_Icon_WHA_Close_png");
    wahSwitch->setImages (wahOff, picture ("_Icon_WHA_Open_png"));
    // Pictures are drawn at half their pixel size. The resulting bottom edge of the wah switch is
    // the line on which the other block icons stand, so this size must be set before the first
    // placeBlockIcon() call.
    wahSwitch->setSize (wahOff.getWidth() / 2, wahOff.getHeight() / 2);


    // Starting pictures, which stay until the first update from the device state replaces or hides
    // them.
    const auto defaultAmp = picture ("Amp_Marshall_Brit_2000_png");
    for (auto* view : { ampImage.get(), cabinetImage.get() })
    {
        view->setImage (defaultAmp, juce::RectanglePlacement::stretchToFit);
        view->setSize (defaultAmp.getWidth() / 2, defaultAmp.getHeight() / 2);
    }
    const std::pair<PelImage*, const char*> icons[] = {
        { cmpBlock.get(), "_Icon_CMP_Red_Comp_png" },   { efxBlock.get(), "_Icon_EFX_Distortion_png" },
        { nrBlock.get(), "_Icon_NR_Smart_Gate_png" },   { ampBlock.get(), "_Icon_Amp_BassMate_png" },
        { eqBlock.get(), "_Icon_EQ_6_Band_EQ_png" },    { modBlock.get(), "_Icon_MOD_Vintage_Chorus_png" },
        { dlyBlock.get(), "_Icon_DLY_Tape_Echo_png" },  { rvbBlock.get(), "_Icon_RVB_Sping_png" },
    };
    for (const auto& [block, name] : icons)
        placeBlockIcon (block, picture (name), {});
    // The PL block stands on the chain line like the others, clear of its label.
    const auto pl = picture ("_Icon_Common_PL_KR580_png");
    plBlock->setImage (pl, juce::RectanglePlacement::stretchToFit);
    plBlock->setBounds (plBlock->getX(), wahSwitch->getBottom() - pl.getHeight() / 2, pl.getWidth() / 2, pl.getHeight() / 2);

    layoutChain (nullptr, 0);
    updateMicImage();
    if (state().getModuleSlotState (ampModule) != 0)
        showElement (ampModule, "BYPASS");
    krstate::post (NOTIFY_KNOB_MODE_CHANGED);
}

PelInstrumentPanel::~PelInstrumentPanel()
{
    juce::PelMessageManager::getInstance()->removeListener (this);
    // The two lists hold plain pointers to controls this panel created, so they have to be deleted
    // here. The popups are children of the magnifier but are owned by this panel, and they go with
    // it.
    clearElementControls (elementControls);
    clearElementControls (ampControls);
    popup.reset();
    cabinetPopup.reset();
}

juce::Component* PelInstrumentPanel::getMagnifier() const
{
    // Asks for the existing instance only, so that a call during shutdown does not create a new
    // one. Without a window the result is null and a popup stays without a parent.
    if (auto* c = CommonCode::getInstanceWithoutCreating())
        if (auto* window = c->getFilterWindow())
            return window->getMagnifierComponent();
    return nullptr;
}

// Gives 0 for the wah switch and -1 for a component that is not in the chain.
int PelInstrumentPanel::moduleOfBlock (const juce::Component* block) const
{
    for (int s = 0; s < tvbchain::slotCount; ++s)
        if (blocks[(size_t) s] == block)
            return moduleOfSlot ((Slot) s);
    return -1;
}

void PelInstrumentPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

// Anchor points are fractions of the panel, while most sizes are fixed in pixels. The amplifier,
// for example, is 300 by 192 with its bottom at 0.8 of the height. The block bounds here are only
// starting places: placeBlockIcon() later takes the size from the icon, and layoutChain() sets x
// from the order of the chain.
void PelInstrumentPanel::resized()
{
    const auto w = [this] (double p) { return proportionOfWidth ((float) p); };
    const auto h = [this] (double p) { return proportionOfHeight ((float) p); };
    background->setBounds (getLocalBounds());
    chainLine->setBounds (57, 135, 629, 11);
    ampImage->setBounds (w (0.4496) - 150, h (0.8) - 192, 300, 192);
    ampHeadBackImage->setBounds (w (0.3869) - 100, h (0.5347) - 50, 200, 50);
    ampShade->setBounds (w (0.5) - 367, getHeight() - 399, 734, 399);
    ampEditorBackground->setBounds (w (0.5) - 150, h (0.615) - 250, 300, 500);
    cabinetImage->setBounds (w (0.7194) - 150, h (0.8395) - 192, 300, 192);
    presetLabel->setBounds (w (0.5) - w (0.5995) / 2, 4, w (0.5995), h (0.0503));
    const std::pair<PelImage*, juce::Rectangle<int>> places[] = {
        { cmpBlock.get(), { 84, 113, 34, 59 } },  { efxBlock.get(), { 123, 108, 56, 64 } },
        { nrBlock.get(), { 366, 106, 39, 66 } },  { ampBlock.get(), { 184, 55, 133, 117 } },
        { eqBlock.get(), { 323, 106, 38, 66 } },  { modBlock.get(), { 408, 106, 95, 66 } },
        { dlyBlock.get(), { 506, 107, 42, 65 } }, { rvbBlock.get(), { 551, 107, 54, 65 } },
    };
    for (const auto& [block, bounds] : places)
        block->setBounds (bounds);
    // The positions follow the slot order of the labels array, not the order on screen.
    const int labelXs[] = { 28, 76, 126, 225, 317, 361, 430, 502, 553, 659 };
    for (int s = 0; s < tvbchain::slotCount; ++s)
        labels[(size_t) s]->setBounds (labelXs[s], h (0.2503) - 10, 50, 20);
    micHolder->setBounds (w (0.3924), 553, 264, 182);
    micImage->setBounds (470, 528, 111, 81);
    headImage->setBounds (w (0.7234) - 100, h (0.5796) - 50, 200, 50);
    editorShade->setBounds (0, 204, 734, 531);
    blockEditorBackground->setBounds (217, h (0.6503) - 250, 300, 500);
    wahSwitch->setBounds (29, 59, 49, 113);
    constexpr auto field = irnamefield::tvb550;
    irNameField->setBounds (w (field.x) - field.width / 2, h (field.y) - field.height / 2, field.width, field.height);
    plBlock->setBounds (657, 105, 54, 65);
}

//==============================================================================
void PelInstrumentPanel::placeBlockIcon (juce::Component* block, const juce::Image& icon, const juce::String& name)
{
    auto* view = dynamic_cast<PelImage*> (block);
    if (view == nullptr)
        return;
    if (name.isNotEmpty())
        view->setName (name);
    view->setImage (icon, juce::RectanglePlacement::stretchToFit);
    const int height = icon.getHeight() / 2;
    view->setBounds (view->getX(), wahSwitch->getBottom() - height, icon.getWidth() / 2, height);
    layoutChain (nullptr, 0);
}

// Spreads the blocks over the row in the order of a layout. Layout 0 means "read it from the
// screen": whether MOD and DLY have their centres left of the amplifier's centre decides the
// layout, which is then remembered in chainLayout. Any other number is used as given and is not
// stored here.
void PelInstrumentPanel::layoutChain (juce::Component* dragged, int layout)
{
    if (layout == 0)
    {
        const int ampCentre = ampBlock->getBounds().getCentreX();
        layout = tvbchain::layoutOfPositions (modBlock->getBounds().getCentreX() < ampCentre,
                                              dlyBlock->getBounds().getCentreX() < ampCentre);
        chainLayout = layout;
    }

    // The dragged block's width is counted too, so the others leave room for it while it follows
    // the pointer.
    const auto slots = tvbchain::slotsOf (layout);
    std::vector<int> widths;
    for (auto s : slots)
        widths.push_back (blocks[(size_t) s]->getWidth());
    const auto xs = tvbchain::slotPositions (widths, proportionOfWidth ((float) rowLeft), proportionOfWidth ((float) rowRight));

    for (size_t k = 0; k < slots.size(); ++k)
    {
        auto* block = blocks[(size_t) slots[k]];
        if (block != dragged)
            block->setTopLeftPosition (xs[k], block->getY());
        // The label is centred on its block, including the dragged one, and keeps its height on
        // the panel.
        auto* label = labels[(size_t) slots[k]];
        label->setCentrePosition (block->getX() + block->getWidth() / 2, label->getBounds().getCentreY());
    }
}

// Reads the order of the chain back from the device state. The parameter that holds a position
// flag depends on the module's present type, so its number is worked out anew on each call.
// sendChainOrder() must use the same lookup, or the two would disagree about where the order is
// kept.
void PelInstrumentPanel::applyChainOrder()
{
    auto& s = state();
    const int modFlag = s.getParameterValue (tvbchain::positionFlagParameter (s.getModuleTypeByParameter (41), false));
    const int dlyFlag = s.getParameterValue (tvbchain::positionFlagParameter (s.getModuleTypeByParameter (47), true));
    chainLayout = tvbchain::layoutOfFlags (modFlag, dlyFlag, chainLayout);
    layoutChain (nullptr, chainLayout);
}

void PelInstrumentPanel::sendChainOrder()
{
    int modFlag = 0, dlyFlag = 0;
    // A layout without a pair of flags cannot be expressed to the device, so nothing is stored or
    // sent.
    if (! tvbchain::flagsOfLayout (chainLayout, modFlag, dlyFlag))
        return;

    auto& s = state();
    const int modParameter = tvbchain::positionFlagParameter (s.getModuleTypeByParameter (41), false);
    const int dlyParameter = tvbchain::positionFlagParameter (s.getModuleTypeByParameter (47), true);
    s.setParameterValue (modParameter, modFlag);
    s.setParameterValue (dlyParameter, dlyFlag);
    krstate::sendControlChange (modParameter, modFlag, switchHoldMs);
    krstate::sendControlChange (dlyParameter, dlyFlag, switchHoldMs);
}

// Redraws the icons, the chain order, the pictures and the preset name from the device state. The
// editor controls are not rebuilt, so this can run from a control's own callback without deleting
// that control.
void PelInstrumentPanel::refreshAll()
{
    auto& s = state();
    for (auto slot : { tvbchain::cmp, tvbchain::efx, tvbchain::eq, tvbchain::nr, tvbchain::mod, tvbchain::dly, tvbchain::rvb,
                       tvbchain::amp })
    {
        const int module = moduleOfSlot (slot);
        // The cast holds because the loop leaves out the wah, the one block that is a PelToggle.
        auto* block = static_cast<PelImage*> (blocks[(size_t) slot]);
        if (const auto* entry = common().getDisplayConfig (entryOf (module, s.getModuleState (module))))
        {
            placeBlockIcon (block, picture (entry->icon), entry->name);
            block->setImageOpacity (s.getModuleSlotState (module) == slotOff ? 0.3f : 1.0f);
        }
        else
        {
            placeBlockIcon (block, picture (slot == tvbchain::amp ? "_Icon_Null_2_png" : "_Icon_Null_1_png"), {});
        }
    }

    // Must follow the icons: each placeBlockIcon() call works out chainLayout from the positions
    // on screen, and this puts the stored order in its place.
    applyChainOrder();
    updateAmpCabinetImages();
    updateMicImage();

    const int current = s.getCurrentPresetIndex();
    presetLabel->setText (UserData::getPresetNumberText (current) + " " + s.getCurrentPresetName(), juce::dontSendNotification);
    // User presets come first in the numbering, so the comparison with their count tells the two
    // kinds apart.
    presetLabel->setColour (juce::Label::textColourId,
                            juce::Colour (current < UserData::userPresetCount ? userPresetColour : factoryPresetColour));
    if (popup != nullptr)
        popup->setVisible (false);
}

//==============================================================================
void PelInstrumentPanel::updateAmpCabinetImages()
{
    auto& s = state();
    const int a = s.getModuleState (ampModule);
    const int c = s.getModuleState (cabinetModule);
    const auto ampName = entryOf (ampModule, a);
    const auto cabinetName = entryOf (cabinetModule, c);
    if (a == c)
        updateCabinetImage (cabinetName, ampName);
    else if (updateCabinetImage (cabinetName, ampName))
        updateAmpHeadImage (cabinetName, ampName);
    ampShade->setVisible (a != 0 && c != 0);
}

// Hides the amplifier and cabinet views and then shows the cabinet, with its head if it has one.
// The result is false when a bypassed cabinet was replaced by the one that goes with the
// amplifier.
bool PelInstrumentPanel::updateCabinetImage (juce::String cabinetName, const juce::String& ampName)
{
    for (auto* view : { ampHeadBackImage.get(), ampImage.get(), headImage.get(), cabinetImage.get() })
        view->setVisible (false);

    bool result = true;
    if (cabinetName == "BYPASS" && ampName != "BYPASS")
    {
        // A bypassed cabinet shows the one that goes with the amplifier.
        const auto& amps = ModelerConfig::getInstance()->ampNames;
        for (int i = 0; i < juce::jmin (amps.size(), UserData::customCabinetValue); ++i)
            if (amps[i] == ampName)
            {
                result = false;
                // The position in ampNames is also the cabinet's entry number. From cabinetCount
                // on there is no matching entry, and the name becomes empty.
                cabinetName = i < UserData::cabinetCount ? entryOf (cabinetModule, i) : juce::String();
                break;
            }
    }

    if (const auto* record = common().getAmpCabinetConfig (cabinetName))
    {
        const auto p = picture (record->image);
        if (p.isValid())
        {
            // The picture is halved and then scaled: 600 pixels at a scale of 0.5 give a width of
            // 150. The record's x and y are fractions of the panel and mark the middle of the
            // picture's bottom edge, so pictures of different heights stand on the same point.
            const int width = (int) ((float) p.getWidth() / 2.0f * record->scale);
            const int height = (int) ((float) p.getHeight() / 2.0f * record->scale);
            cabinetImage->setImage (p, juce::RectanglePlacement::stretchToFit);
            cabinetImage->setBounds (proportionOfWidth (record->x) - width / 2, proportionOfHeight (record->y) - height, width, height);
            cabinetImage->setVisible (true);
            const auto head = picture (record->imageHead);
            if (head.isValid())
            {
                headImage->setImage (head, juce::RectanglePlacement::stretchToFit);
                // The head's offsets are pixels from the cabinet's top left corner, so the cabinet
                // must have its final bounds by now.
                headImage->setBounds (cabinetImage->getX() + (int) record->xHead, cabinetImage->getY() + (int) record->yHead,
                                      head.getWidth() / 2, head.getHeight() / 2);
                headImage->setVisible (true);
            }
        }
    }
    return result;
}

// Draws the amplifier for a cabinet that is already placed. A head goes on the cabinet or behind
// it, and an amplifier without a head picture is shown whole. A head whose cabinet has no record
// is not drawn, and a bypassed amplifier without a head picture shows nothing.
void PelInstrumentPanel::updateAmpHeadImage (const juce::String& cabinetName, const juce::String& ampName)
{
    for (auto* view : { headImage.get(), ampHeadBackImage.get(), ampImage.get() })
        view->setVisible (false);

    const auto* amp = common().getAmpCabinetConfig (ampName);
    if (amp == nullptr)
        return;

    const auto head = picture (amp->imageHead);
    const auto* cabinet = common().getAmpCabinetConfig (cabinetName);
    if (head.isValid() && cabinet != nullptr)
    {
        const int w = head.getWidth() / 2, h = head.getHeight() / 2;
        // A yHead of 0 marks a cabinet with no place for a head on top. The head then goes to the
        // amplifier's own xHeadBack and yHeadBack, in the view that was created before the cabinet
        // and so lies behind it.
        if (cabinet->yHead != 0.0f)
        {
            headImage->setImage (head, juce::RectanglePlacement::stretchToFit);
            headImage->setBounds (cabinetImage->getX() + (int) cabinet->xHead, cabinetImage->getY() + (int) cabinet->yHead, w, h);
            headImage->setVisible (true);
        }
        else
        {
            ampHeadBackImage->setImage (head, juce::RectanglePlacement::stretchToFit);
            ampHeadBackImage->setBounds (proportionOfWidth (amp->xHeadBack) - w / 2, proportionOfHeight (amp->yHeadBack) - h, w, h);
            ampHeadBackImage->setVisible (true);
        }
    }
    else if (! head.isValid() && ampName != "BYPASS")
    {
        const auto p = picture (amp->image);
        const int w = (int) ((float) p.getWidth() / 2.0f * amp->scale), h = (int) ((float) p.getHeight() / 2.0f * amp->scale);
        ampImage->setImage (p, juce::RectanglePlacement::stretchToFit);
        ampImage->setBounds (proportionOfWidth (amp->x) - w / 2, proportionOfHeight (amp->y) - h, w, h);
        ampImage->setVisible (p.isValid());
    }
}

// Prepares the microphone picture and then decides what stands at the cabinet. A custom cabinet
// shows the name field if its name is valid, cabinets 1 to cabinetCount - 1 show the microphone
// and its holder, and other values show neither.
void PelInstrumentPanel::updateMicImage()
{
    auto& s = state();
    // The stored microphone number starts at 1 and the list at 0, so number 1 reads entry 0.
    // Number 0 gives -1, for which entryOf() returns an empty name.
    const auto* record = common().getMicDisplayConfig (entryOf (microphoneModule, s.getModuleState (microphoneModule) - 1));
    // Remembered for updateMicPosition(), which moves nothing while the microphone has no display
    // record.
    micConfigured = record != nullptr;
    if (record != nullptr)
    {
        const auto p = picture (record->image);
        if (p.isValid())
        {
            micImage->setImage (p);
            micImage->setSize (p.getWidth() / 2, p.getHeight() / 2);
            const int position = s.getCurrentPresetCabMicPosition();
            if (position >= 0 && position < (int) std::size (micOffsets))
                micImage->setTopLeftPosition (micHolder->getX() + micOffsets[position], micHolder->getY() + micOffsetY);
        }
    }

    irNameField->setVisible (false);
    micHolder->setVisible (false);
    micImage->setVisible (false);
    const int c = s.getModuleState (cabinetModule);
    if (c == UserData::customCabinetValue)
    {
        if (s.isCurrentPresetShortNameValid() && ! ModelerConfig::getInstance()->isCustomCabinet())
        {
            // Kept as the name to fall back on when the user empties the field; see
            // labelTextChanged().
            lastIRName = s.getCurrentPresetShortName();
            irNameField->setText (lastIRName, juce::dontSendNotification);
            irNameField->setVisible (true);
        }
    }
    else if (c >= 1 && c < UserData::cabinetCount)
    {
        micHolder->setVisible (true);
        micImage->setVisible (true);
    }
}

// Matches the holder picture and the microphone's place to the stored position. With the holder at
// 288, 553, position 1 puts the microphone at 288 + 122 = 410 and 553 + 41 = 594. Positions
// outside 0 to 2 change nothing, which also protects the array lookups.
void PelInstrumentPanel::updateMicPosition (bool showBubble)
{
    if (! micConfigured)
        return;
    const int p = state().getCurrentPresetCabMicPosition();
    if (p < 0 || p >= (int) std::size (micOffsets))
        return;
    micHolder->setImage (picture (micHolders[p]));
    micImage->setTopLeftPosition (micHolder->getX() + micOffsets[p], micHolder->getY() + micOffsetY);
    if (micImage->isVisible() && showBubble)
        common().showTips (micImage.get(), juce::translate (micKeys[p]), belowPlacement);
}

//==============================================================================
void PelInstrumentPanel::showCurrentBlockElement()
{
    auto& s = state();
    showElement (ampModule, entryOf (ampModule, s.getModuleState (ampModule)));

    const int m = s.getSelectedModule();
    juce::String name;
    if (m >= 1 && m <= 8)
    {
        if (m == ampModule)
            return;
        name = entryOf (m, s.getModuleState (m));
        // The block's name is brought up to date here because a later click opens the editor by
        // that name.
        for (int slot = 0; slot < tvbchain::slotCount; ++slot)
            if (moduleOfSlot ((Slot) slot) == m)
                blocks[(size_t) slot]->setName (name);
    }
    else if (m == patchLevelModule)
        name = plBlock->getName();
    else
        return;

    // showElement() ignores a bypassed block and would leave the shade on the screen, so it is
    // taken down here.
    if (name == "BYPASS")
    {
        chainui::hideBlockShade (*editorShade, *blockEditorBackground);
        clearElementControls (elementControls);
        return;
    }
    showElement (m, name);
}

// Opens the editor for a module by its effect name and fills it from the display table. The
// amplifier's editor replaces both lists of controls. A block editor replaces only its own list
// and leaves the amplifier's controls in place but unusable until closeBlockEditor() turns them on
// again. Rebuilding deletes the old controls, so pointers to them must not be kept across this
// call.
void PelInstrumentPanel::showElement (int module, const juce::String& effectName)
{
    const bool amp = module == ampModule;
    if (amp)
    {
        chainui::showAmpEditorViews (*ampEditorBackground, *ampHeadBackImage, *ampImage, *editorShade, *blockEditorBackground);
        updateAmpCabinetImages();
        clearElementControls (elementControls);
        clearElementControls (ampControls);
        if (effectName == "BYPASS")
        {
            ampEditorBackground->setVisible (false);
            ampHeadBackImage->setVisible (false);
            return;
        }
    }
    else
    {
        if (effectName == "BYPASS")
            return;
        chainui::showBlockShade (*editorShade, *blockEditorBackground);
        clearElementControls (elementControls);
        chainui::setControlsUsable (ampControls, false);
    }

    const auto* entry = common().getDisplayConfig (effectName);
    // An effect without a display record leaves the editor without controls, since the old ones
    // are already gone.
    if (entry == nullptr)
        return;

    auto& bg = amp ? *ampEditorBackground : *blockEditorBackground;
    // The background is placed before the elements because its position is the origin for theirs.
    chainui::placeEditorBackground (bg, *entry, *this);

    if (module >= 1 && module <= 8)
        for (int slot = 0; slot < tvbchain::slotCount; ++slot)
            if (moduleOfSlot ((Slot) slot) == module)
                placeBlockIcon (blocks[(size_t) slot], picture (entry->icon), entry->name);

    auto& target = amp ? ampControls : elementControls;
    for (const auto* element : entry->elements)
        buildElement (*element, module, bg.getPosition(), target);
}

// Creates one control from a display record, gives it the stored value and hands it to the target
// list, which must later be emptied with clearElementControls(). Elements that lack a required
// picture, or have an unknown type, are skipped. A controller number of 0 means that the control
// is tied to no parameter.
void PelInstrumentPanel::buildElement (const DisplayElement& e, int module, juce::Point<int> origin,
                                       juce::Array<juce::Component*>& target)
{
    juce::ignoreUnused (module);
    auto& s = state();
    const auto image1 = picture (e.image1);
    const auto image2 = picture (e.image2);
    const int c = e.midiCC;
    const int value = s.getParameterValue (c);
    // A default of -1 in the table stands for "none given"; the value at the time of building then
    // serves as the default.
    const double defaultValue = e.parameter3 == -1.0 ? (double) value : e.parameter3;
    const auto at = origin + juce::Point<int> (e.x, e.y);
    const int knobMode = chainui::knobDragMode (s.getAppPreferences()[0]);

    std::unique_ptr<juce::Component> control;
    switch (e.type)
    {
        // A plain picture gets no component ID and returns early. Its ID reads as 0, so no
        // controller message is matched to it.
        case 1:
            if (image1.isValid())
            {
                auto view = std::make_unique<PelImage> (juce::String());
                view->setImage (image1);
                view->setBounds (at.x, at.y, e.width, e.height);
                addAndMakeVisible (*view);
                target.add (view.release());
            }
            return;

        case 2:
        {
            if (! image1.isValid())
                return;
            auto knob = chainui::makeElementKnob (e, image1, at, knobMode, this);
            if (c != 0)
            {
                knob->setValue ((float) value, false);
                knob->setDefaultValue (defaultValue);
            }
            control = std::move (knob);
            break;
        }

        case 3:
        {
            if (! image1.isValid())
                return;
            auto fader = std::make_unique<PelFaderComponent>();
            fader->setName (e.languageKey);
            // A fader with one picture uses it for both parts.
            fader->setFaderImages (image1.getWidth(), e.height, image1, image2.isValid() ? image2 : image1);
            fader->setTopLeftPosition (at);
            fader->addListener (this);
            if (c != 0)
            {
                fader->setValue ((float) value, true, false);
                fader->setDefaultValue (defaultValue);
            }
            control = std::move (fader);
            break;
        }

        case 4:
        {
            if (! image1.isValid() || ! image2.isValid())
                return;
            auto button = std::make_unique<juce::ImageButton> (juce::String());
            // The empty picture is for the mouse-over state, where JUCE falls back to the normal
            // one.
            button->setImages (false, true, true, image1, 1.0f, {}, juce::Image(), 1.0f, {}, image2, 1.0f, {}, 0.0f);
            button->setBounds (at.x, at.y, e.width, e.height);
            button->addListener (this);
            control = std::move (button);
            break;
        }

        case 5:
        {
            auto button = std::make_unique<PelPlistButton>();
            button->setImages (image1, image2, picture (e.image3));
            button->setButtonSize (e.width, e.height);
            button->setState (0);
            button->setTopLeftPosition (at);
            button->addListener (this);
            if (c != 0)
                button->setState ((juce::int16) value);
            control = std::move (button);
            break;
        }

        case moduleSwitchKind:
        case twoStateKind:
        {
            if (! image1.isValid() || ! image2.isValid())
                return;
            auto toggle = std::make_unique<PelToggle> (juce::String());
            toggle->setDrawMode (PelToggle::drawnFromPictures);
            toggle->setElementType (e.type);
            // PelToggle takes the off picture first, as with the wah switch above, so the table's
            // first picture is the one for on.
            toggle->setImages (image2, image1);
            toggle->setBounds (at.x, at.y, e.width, e.height);
            toggle->addListener (this);
            if (e.languageKey.isNotEmpty())
            {
                toggle->setName (e.languageKey);
                toggle->addPelListener (this);
            }
            // A toggle's state has three sources: a two-state element compares the parameter with
            // the threshold, a controller above 10 is on for any value but 0, and controllers 1 to
            // 10 follow the module's slot state. Controller 0 stays off.
            bool on = false;
            if (e.type == twoStateKind)
                on = value >= UserData::toggleThreshold;
            else if (c > lastModuleController)
                on = value != 0;
            else if (c >= 1)
                on = s.getModuleSlotState (c) == slotOn;
            toggle->setToggleState (on, juce::dontSendNotification);
            control = std::move (toggle);
            break;
        }

        case 90:
        {
            auto harmonist = std::make_unique<PelHarmonyLEDComponent> (DEVICE_TYPE_TVB550);
            harmonist->setCCNumber (c);
            harmonist->setTopLeftPosition (at);
            harmonist->setKey (value);
            control = std::move (harmonist);
            break;
        }

        case 96:
        {
            auto level = std::make_unique<PelPatchLevelComponent>();
            // Unlike the other elements, this one is placed in the panel's coordinates, without
            // the editor's origin.
            level->setTopLeftPosition (e.x, e.y);
            level->addListener (this);
            level->setValue ((float) s.getParameterValue (c), false);
            control = std::move (level);
            break;
        }

        default:
            return;
    }

    // Set only after the starting value. A change callback fired while the control is being set up
    // still finds ID 0, and nothing is sent back to the device.
    control->setComponentID (juce::String (c));
    addAndMakeVisible (*control);
    target.add (control.release());
}

void PelInstrumentPanel::clearElementControls (juce::Array<juce::Component*>& list)
{
    chainui::deleteControls (*this, list);
}

// Takes down the block editor and makes the amplifier the selected module again, in the state and
// on the device, so that the next refresh does not reopen the block.
void PelInstrumentPanel::closeBlockEditor()
{
    chainui::hideBlockShade (*editorShade, *blockEditorBackground);
    clearElementControls (elementControls);
    chainui::setControlsUsable (ampControls, true);
    state().setSelectedModule (ampModule);
    krstate::sendControlChange (selectedModuleController, ampModule, switchHoldMs);
}

//==============================================================================
void PelInstrumentPanel::storeAndSend (int c, int value, int hold)
{
    if (c == 0)
        return;
    state().setParameterValue (c, value);
    krstate::sendControlChange (c, value, hold);
}

// Tries the control's own named bubble first; only when that does not apply does it show the
// parameter tip or the plain value.
void PelInstrumentPanel::showNamedOrTip (juce::Component* c, const juce::String& value, int placement, bool parameterTip,
                                         int controller)
{
    if (chainui::showNamedBubble (c, value, placement))
        return;
    if (parameterTip)
        common().showParameterTipTVB55 (c, controller, placement);
    else
        common().showTips (c, value, placement);
}

void PelInstrumentPanel::knobValueChanged (PelKnob* knob)
{
    // A knob joins a list at the end of buildElement(), so changes made while it is being set up
    // stop here, as do those from knobs that are not in either editor.
    if (! ampControls.contains (knob) && ! elementControls.contains (knob))
        return;
    const int c = knob->getComponentID().getIntValue();
    const int v = (int) knob->getValue();
    if (c == 0)
        return;
    storeAndSend (c, v, holdMs);
    showNamedOrTip (knob, juce::String (v), belowPlacement, true, c);
}

void PelInstrumentPanel::knobMouseEnter (PelKnob* knob)
{
    showNamedOrTip (knob, juce::String ((int) knob->getValue()), belowPlacement, false, 0);
}

void PelInstrumentPanel::faderValueChanged (PelFaderComponent* fader)
{
    const int c = fader->getComponentID().getIntValue();
    if (c == 0)
        return;
    storeAndSend (c, (int) fader->getValue(), holdMs);
    showNamedOrTip (fader, juce::String ((int) fader->getValue()), besidePlacement, true, c);
}

void PelInstrumentPanel::faderMouseEnter (PelFaderComponent* fader)
{
    showNamedOrTip (fader, juce::String ((int) fader->getValue()), besidePlacement, true,
                    fader->getComponentID().getIntValue());
}

void PelInstrumentPanel::plistButtonClicked (PelPlistButton* button)
{
    storeAndSend (button->getComponentID().getIntValue(), button->getState(), switchHoldMs);
}

void PelInstrumentPanel::patchLevelChanged (PelPatchLevelComponent* level)
{
    storeAndSend (level->getComponentID().getIntValue(), (int) level->getValue(), switchHoldMs);
}

void PelInstrumentPanel::toggleMouseEnter (PelToggle* toggle)
{
    if (chainui::namedBubbleApplies (*toggle))
        common().showTips (toggle, juce::translate (toggle->getName()), belowPlacement);
}

// Turns a module on or off. A slot that is not on, including one with state 0, is turned on. The
// other toggles for the same controller are brought into line without notification, so they do not
// switch the module a second time.
void PelInstrumentPanel::switchModule (int c, juce::Button* clicked, bool fromImageButton)
{
    auto& s = state();
    const int newState = s.getModuleSlotState (c) == slotOn ? slotOff : slotOn;
    for (auto* list : { &ampControls, &elementControls })
        for (auto* control : *list)
            if (auto* toggle = dynamic_cast<PelToggle*> (control))
                if (toggle != clicked && toggle->getComponentID().getIntValue() == c
                    && (list == &ampControls || fromImageButton))
                    toggle->setToggleState (newState == slotOn, juce::dontSendNotification);

    s.setModuleSlotState (c, newState);
    // On is sent as the selected module's type and off as 0.
    krstate::sendControlChange (c, newState == slotOn ? s.getSelectedModuleType() : 0, switchHoldMs);
    // Dims or restores the icon; the clicked control stays alive because refreshAll() rebuilds no
    // controls.
    refreshAll();
}

// Sorts a click by the kind of button. The wah switch is handled on its own, as it belongs to
// neither editor. For the rest, the component ID gives the controller, and the limit of 10
// separates a module switch from a parameter.
void PelInstrumentPanel::buttonClicked (juce::Button* button)
{
    juce::Component::SafePointer<PelInstrumentPanel> self (this);
    if (button == wahSwitch.get())
    {
        const int on = wahSwitch->getToggleState() ? 1 : 0;
        state().setDeviceStateByte1 (on);
        krstate::sendControlChange (wahController, on, switchHoldMs);
        return;
    }

    const int c = button->getComponentID().getIntValue();
    auto* toggle = dynamic_cast<PelToggle*> (button);
    const bool inAmp = ampControls.contains (button);
    const bool inEditor = elementControls.contains (button);
    if ((! inAmp && ! inEditor) || c == 0)
        return;

    if (toggle == nullptr)
    {
        // An image button: a parameter switch in a block editor, or the module switch.
        if (inAmp)
            return;
        if (c > lastModuleController)
        {
            // An image button holds no state, so the new value is the opposite of the stored one:
            // 0 becomes 1 and any other value becomes 0. The toggles that show the same parameter
            // then follow.
            const int v = state().getParameterValue (c) != 0 ? 0 : 1;
            storeAndSend (c, v, switchHoldMs);
            for (auto* control : elementControls)
                if (auto* t = dynamic_cast<PelToggle*> (control); t != nullptr && t->getComponentID().getIntValue() == c)
                    t->setToggleState (v != 0, juce::dontSendNotification);
        }
        else
            switchModule (c, button, true);
    }
    else if (toggle->getElementType() == twoStateKind)
        storeAndSend (c, toggle->getToggleState() ? UserData::parameterMaximum : 0, switchHoldMs);
    else if (toggle->getElementType() == moduleSwitchKind)
    {
        if (c <= lastModuleController)
            switchModule (c, button, false);
        else if (inEditor)
            storeAndSend (c, toggle->getToggleState() ? 1 : 0, switchHoldMs);
    }
    juce::ignoreUnused (self);
}

//==============================================================================
void PelInstrumentPanel::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // The block tips appear only when the language is not English; the microphone's tip below
    // appears in every language.
    if (LanguageManager::getInstance()->getLanguage() != LANGUAGE_ENGLISH)
    {
        chainui::showFirstHitTip ({ { nrBlock.get(), "ICON_NG" },   { plBlock.get(), "ICON_PL" },   { eqBlock.get(), "ICON_EQ" },
                                    { cmpBlock.get(), "ICON_CMP" }, { efxBlock.get(), "ICON_EFX" }, { ampBlock.get(), "ICON_AMP" },
                                    { modBlock.get(), "ICON_MOD" }, { dlyBlock.get(), "ICON_DLY" }, { rvbBlock.get(), "ICON_RVB" } },
                                  p);
        chainui::showFirstHitTip ({ { nrLabel.get(), "ICON_NG" },   { plLabel.get(), "ICON_PL" },   { eqLabel.get(), "ICON_EQ" },
                                    { wahLabel.get(), "ICON_WAH" }, { ampLabel.get(), "ICON_AMP" }, { dlyLabel.get(), "ICON_DLY" },
                                    { rvbLabel.get(), "ICON_RVB" }, { cmpLabel.get(), "ICON_CMP" }, { efxLabel.get(), "ICON_EFX" },
                                    { modLabel.get(), "ICON_MOD" } },
                                  p);
    }

    const int position = state().getCurrentPresetCabMicPosition();
    // The position is checked before it is used as an index into micKeys.
    if (micImage->isVisible() && hits (micImage.get(), p) && position >= 0 && position < (int) std::size (micKeys))
        common().showTips (micImage.get(), juce::translate (micKeys[position]), belowPlacement);
}

// Starts a gesture without deciding yet whether it is a click or a drag; blockDragged becomes true
// only when the pointer moves. MOD and DLY are the two blocks that can be moved. Their starting x
// is kept so that mouseDrag() can add the whole distance to it.
void PelInstrumentPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    for (auto* block : { modBlock.get(), dlyBlock.get() })
        if (hits (block, p))
        {
            getProperties().set (xDragStart, block->getX());
            draggedBlock = block;
            block->toFront (false);
            break;
        }

    if (hits (micHolder.get(), p) || hits (micImage.get(), p))
    {
        getProperties().set (xDragStartMic, e.x);
        micDragTarget = micHolder.get();
        // Dragging counts from the stored position, so the first step goes to a neighbour of the
        // present one.
        micStep = state().getCurrentPresetCabMicPosition();
    }
    blockDragged = false;
}

void PelInstrumentPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    if (draggedBlock != nullptr)
    {
        blockDragged = true;
        // The block stays inside the panel. Its new place is the starting x plus the whole
        // distance, so no rounding adds up over many events.
        const int x = juce::jlimit (0, getWidth() - draggedBlock->getWidth(),
                                    (int) getProperties()[xDragStart] + e.getDistanceFromDragStartX());
        draggedBlock->setTopLeftPosition (x, draggedBlock->getY());
        labels[(size_t) (draggedBlock == modBlock.get() ? tvbchain::mod : tvbchain::dly)]->setVisible (false);
        // With layout 0 the order follows the screen: as soon as the block's centre passes the
        // amplifier's, the other blocks close up or make room.
        layoutChain (draggedBlock, 0);
        return;
    }

    if (micDragTarget == nullptr || ! micDragTarget->isVisible() || blockEditorBackground->isVisible())
        return;

    // Moves the microphone by one position for each full step of the pointer. With a step of 30
    // pixels, a drag from x 400 moves on at 431; the start is then set to 431, so the next step
    // comes at 462. The conditions on micStep keep it between 0 and 2.
    const int d = e.x - (int) getProperties()[xDragStartMic];
    const int t = proportionOfWidth ((float) micStepTo) - proportionOfWidth ((float) micStepFrom);
    if (d < 0 && -d > t && micStep >= 1)
    {
        --micStep;
        getProperties().set (xDragStartMic, e.x);
    }
    else if (d > 0 && d > t && micStep <= 1)
    {
        ++micStep;
        getProperties().set (xDragStartMic, e.x);
    }
    auto& s = state();
    // Sent only when the position changes, not for every mouse event. The state is written first
    // because updateMicPosition() reads it from there.
    if (micStep != s.getCurrentPresetCabMicPosition())
    {
        s.setCurrentPresetCabMicPosition (micStep);
        krstate::sendControlChange (micPositionController, micStep, switchHoldMs);
    }
    updateMicPosition (true);
}

// Ends a gesture in one of three ways: a right click opens the list of the module under the
// pointer, a drag sends the new order of the chain, and a plain click opens or closes an editor.
// Each way out clears the drag targets through endGesture().
void PelInstrumentPanel::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const auto endGesture = [this] {
        draggedBlock = nullptr;
        micDragTarget = nullptr;
    };

    // JUCE still reports the released button in the modifiers of a mouse-up event, so this tells
    // which button ended the gesture.
    if (e.mods.isRightButtonDown())
    {
        if (popup == nullptr)
        {
            popup = std::make_unique<PelPopupMenu>();
            if (auto* magnifier = getMagnifier())
            {
                magnifier->addChildComponent (*popup);
                popup->setSize (magnifier->getWidth(), magnifier->getHeight());
            }
        }

        // The wah gives module 0, so -1 is the mark for "nothing hit". Blocks are tried first,
        // then the microphone, which stands in front of the cabinet. An open block editor covers
        // those last two, and no list opens for them.
        int module = -1, x = 0, y = 0;
        for (auto slot : { tvbchain::wah, tvbchain::cmp, tvbchain::efx, tvbchain::amp, tvbchain::nr, tvbchain::eq,
                           tvbchain::mod, tvbchain::dly, tvbchain::rvb })
            if (hits (blocks[(size_t) slot], p))
            {
                module = moduleOfSlot (slot);
                x = getX() + blocks[(size_t) slot]->getRight();
                y = getY() + blocks[(size_t) slot]->getBottom();
                break;
            }
        if (module < 0)
        {
            if (blockEditorBackground->isVisible())
                return endGesture();
            if (micImage->isVisible() && hits (micImage.get(), p))
            {
                module = microphoneModule;
                x = getX() + micImage->getRight();
                y = getY() + micImage->getBounds().getCentreY();
            }
            else if (hits (cabinetImage.get(), p))
            {
                module = cabinetModule;
                x = getX() + cabinetImage->getX() + (int) (cabinetImage->getWidth() * cabinetListX);
                y = proportionOfHeight ((float) cabinetListY);
            }
            else
                return endGesture();
        }

        const int parentWidth = getParentComponent() != nullptr ? getParentWidth() : StandaloneFilterWindow::baseWidth;
        // Keeps the list inside the parent: with a parent 1000 wide and a menu 200 wide, an x of
        // 900 becomes 800.
        if (x + popup->getMenuWidth() > parentWidth)
            x = parentWidth - popup->getMenuWidth();
        popup->showMenu (module, x, y);
        return endGesture();
    }

    // Moves a dropped block to its exact place and stores the resulting layout in chainLayout.
    // This has to come before sendChainOrder(), which sends what is stored there.
    layoutChain (nullptr, 0);
    if (draggedBlock != nullptr)
        labels[(size_t) (draggedBlock == modBlock.get() ? tvbchain::mod : tvbchain::dly)]->setVisible (true);

    if (blockDragged)
    {
        sendChainOrder();
        return endGesture();
    }

    juce::Component::SafePointer<PelInstrumentPanel> self (this);
    auto& s = state();
    for (auto slot : { tvbchain::cmp, tvbchain::efx, tvbchain::nr, tvbchain::amp, tvbchain::eq, tvbchain::mod, tvbchain::dly,
                       tvbchain::rvb, tvbchain::pl })
    {
        auto* block = blocks[(size_t) slot];
        if (! hits (block, p))
            continue;
        const int module = moduleOfSlot (slot);
        // The patch level block has no slot state and opens on any click. Other blocks need a name
        // and a slot state other than 0; without them the module is still selected, but no editor
        // opens.
        if (slot == tvbchain::pl)
            showElement (patchLevelModule, block->getName());
        else if (block->getName().isNotEmpty() && s.getModuleSlotState (module) != 0)
            showElement (module, block->getName());
        if (self == nullptr)
            return;
        s.setSelectedModule (module);
        krstate::sendControlChange (selectedModuleController, module, switchHoldMs);
        break;
    }

    // The click that opens an editor does not close it here as well: the shade starts at y 204,
    // below the row of blocks, so one point cannot hit both.
    if (editorShade->isVisible() && hits (editorShade.get(), p))
        closeBlockEditor();
    else if (cabinetImage->isVisible() && hits (cabinetImage.get(), p)
             && s.getModuleState (cabinetModule) == UserData::customCabinetValue
             && ! ModelerConfig::getInstance()->isCustomCabinet())
    {
        if (cabinetPopup == nullptr && makeCabinetPopup != nullptr)
        {
            cabinetPopup = makeCabinetPopup();
            if (auto* magnifier = getMagnifier())
            {
                magnifier->addChildComponent (*cabinetPopup);
                cabinetPopup->setSize (magnifier->getWidth(), magnifier->getHeight());
            }
        }
        if (cabinetPopup != nullptr)
        {
            cabinetPopup->setVisible (true);
            cabinetPopup->toFront (false);
        }
    }
    endGesture();
}

//==============================================================================
void PelInstrumentPanel::labelTextChanged (juce::Label* label)
{
    if (label != irNameField.get())
        return;

    auto text = CommonCode::filterUpperCaseName (label->getText());
    if (text.length() > UserData::irNameLength)
        text = text.substring (0, UserData::irNameLength);
    if (text.isEmpty())
        text = lastIRName;
    lastIRName = text;
    irNameField->setText (text, juce::dontSendNotification);
    PelMidiTransmission::getInstance()->setPresetName (text, state().getCurrentPresetIndex(), false);
}

// Brings the panel into line with messages from the bus. It reads the new values from the device
// state; only the connection state and the control change carry data, which is checked for its
// presence or unpacked before use.
void PelInstrumentPanel::handleNotification (int id, void* data, int size)
{
    auto& s = state();
    switch (id)
    {
        case NOTIFY_CONNECTION_STATE:
            // A first byte of 0 closes both popups, since their choices could no longer reach a
            // device.
            if (data != nullptr && size >= 1 && *static_cast<const juce::uint8*> (data) == 0)
            {
                if (popup != nullptr)
                    popup->setVisible (false);
                if (cabinetPopup != nullptr)
                    cabinetPopup->setVisible (false);
            }
            break;

        case NOTIFY_KNOB_MODE_CHANGED:
        {
            chainui::setKnobDragMode ({ &ampControls, &elementControls }, chainui::knobDragMode (s.getAppPreferences()[0]));
            break;
        }

        case NOTIFY_PRESET_NAME_EDITED:
            if (s.getCurrentPresetBank() == 1)
                presetLabel->setText (UserData::getPresetNumberText (s.getCurrentPresetIndex()) + " " + s.getCurrentPresetName(),
                                      juce::dontSendNotification);
            break;

        case NOTIFY_TEMPO_CHANGED: // 25: the switch follows the device state again
            wahSwitch->setToggleState (s.getDeviceStateByte1() != 0, juce::dontSendNotification);
            break;

        case NOTIFY_PRESET_REFRESH:
        {
            // The refresh rebuilds the editors, so the pointer check comes before any further use
            // of members. updateMicPosition() runs after updateMicImage() because it relies on
            // micConfigured, and it shows no bubble as the user did not move anything.
            juce::Component::SafePointer<PelInstrumentPanel> self (this);
            refreshAll();
            showCurrentBlockElement();
            if (self == nullptr)
                return;
            updateMicImage();
            updateMicPosition (false);
            if (cabinetPopup != nullptr)
                cabinetPopup->setVisible (false);
            break;
        }

        case NOTIFY_IR_NAME_CHANGED:
            if (s.isCurrentPresetShortNameValid())
            {
                lastIRName = s.getCurrentPresetShortName();
                irNameField->setText (lastIRName, juce::dontSendNotification);
                irNameField->setVisible (true);
            }
            else
                irNameField->setVisible (false);
            break;

        case NOTIFY_MIDI_CC_RECEIVED:
        {
            int controller = 0, value = 0;
            if (chainui::unpackControlChange (data, size, controller, value))
                handleControlChange (controller, value);
            break;
        }

        default:
            break;
    }
}

// Shows a value that came in as a control change and sends nothing back. A parameter with a
// control on the screen updates that control and ends there. Everything else goes on to the
// module, cabinet, microphone and wah cases.
void PelInstrumentPanel::handleControlChange (int cc, int v)
{
    if ((cc >= firstParameter && cc <= lastParameter) || cc == patchLevelController)
    {
        // The block editor is searched first, so its control wins when both editors hold the same
        // controller. Of the amplifier's controls only knobs and two-state toggles are set; others
        // are passed over.
        for (auto* list : { &elementControls, &ampControls })
            for (auto* control : *list)
            {
                if (control->getComponentID().getIntValue() != cc)
                    continue;
                if (auto* knob = dynamic_cast<PelKnob*> (control))
                    knob->setValue ((float) v, false);
                else if (list == &ampControls)
                {
                    if (auto* toggle = dynamic_cast<PelToggle*> (control); toggle != nullptr && toggle->getElementType() == twoStateKind)
                        toggle->setToggleState (v >= UserData::toggleThreshold, juce::dontSendNotification);
                    else
                        continue;
                }
                else if (auto* fader = dynamic_cast<PelFaderComponent*> (control))
                    fader->setValue ((float) v, true, false);
                else if (auto* plist = dynamic_cast<PelPlistButton*> (control))
                    plist->setState ((juce::int16) v);
                else if (auto* toggle = dynamic_cast<PelToggle*> (control))
                    toggle->setToggleState (v != 0, juce::dontSendNotification);
                else if (auto* harmonist = dynamic_cast<PelHarmonyLEDComponent*> (control))
                    harmonist->setKey (v);
                else if (auto* level = dynamic_cast<PelPatchLevelComponent*> (control))
                    level->setValue ((float) v, false);
                // The first matching control ends the search. A parameter without a control falls
                // through instead, which is how a changed MOD or DLY position flag reaches
                // applyChainOrder() below.
                return;
            }
    }

    juce::Component::SafePointer<PelInstrumentPanel> self (this);
    // A module switch can change icons and editors together, so the whole panel is refreshed. For
    // the cabinet and the microphone the pictures are also updated directly below.
    if (cc >= 0 && cc <= lastModuleController)
        krstate::post (NOTIFY_PRESET_REFRESH);
    if (cc == cabinetModule)
    {
        updateAmpCabinetImages();
        updateMicImage();
    }
    else if (cc == microphoneModule)
        updateMicImage();
    else if (cc == micPositionController)
        updateMicPosition (true);
    else if (cc == wahController)
        wahSwitch->setToggleState (v != 0, juce::dontSendNotification);
    else if (cc == selectedModuleController)
        krstate::post (NOTIFY_PRESET_REFRESH);
    // The position flags may have changed, or a new module type may keep its flag in another
    // parameter, so the order is read again after each message that gets this far.
    if (self != nullptr)
        applyChainOrder();
}
