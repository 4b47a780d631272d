/*
 * Builds and runs the chain editor page for a family of devices, with a model table deciding which
 * blocks, switches and pages are present. The constructor creates the child components, lays them
 * out and gives them default pictures; after that, notifications drive the page. A preset refresh
 * redraws it from the shared device state, a control change from the device is unpacked and handed
 * on, and a selection or a new impulse response name goes into the state and out to the device.
 * getBlock() and getBlockLabel() tie module numbers to components, and the layout, selection and
 * reverse lookup all rest on them. Children are owned by members, while childTable and chainBlocks
 * hold plain pointers to them.
 */
#include "panels/editor/KrChainEditor.h"

#include <limits>
#include <tuple>

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "app/StandaloneFilterWindow.h"
#include "app/UiConstants.h"
#include "app/core/ChainEditorMath.h"
#include "app/core/ChainModelRules.h"
#include "app/core/ModelerConfig.h"
#include "panels/editor/ChainEditorCommon.h"
#include "panels/editor/IrNameFieldPlace.h"
#include "panels/editor/KrEditorState.h"
#include "panels/editor/KrPopupMenu.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "transport/NotificationId.h"

namespace
{
constexpr auto backgroundColour = 0xff1a2630u;
constexpr auto presetTextColour = 0xfffba800u;
constexpr float presetFontHeight = 28.0f;
constexpr float blockLabelFontHeight = 16.0f;
constexpr float irNameFontHeight = 27.0f;
constexpr int sceneRadioGroup = 1;
constexpr float iconScale = 2.5f;       // blocks show their icons at 1/2.5 of the picture
constexpr int irBlockRaise = 10;
constexpr int wahDefaultWidth = 40;
constexpr int wahDefaultHeight = 93;
// How long the NOTIFY_BLACKBOX_INFO handler waits before it writes the neural model's name into
// its label.
constexpr int neuralLabelDelayMs = 1000;

/** A chain block's place before the first refresh, and its label's. */
struct ChainBlockRow
{
    int module;
    juce::Rectangle<int> block, label;
};

// In each row the block's y and height add up to 172 (AMP 55 + 117, CMP 113 + 59), the line where
// the labels begin. blockBaseline() uses the same number on models without a WAH block, so change
// both together.
const ChainBlockRow chainBlockRows[] = {
    { iMODULE_WAH, { 29, 69, 45, 103 }, { 26, 172, 50, 20 } },  { iMODULE_CMP, { 90, 113, 45, 59 }, { 88, 172, 50, 20 } },
    { iMODULE_NR, { 152, 106, 45, 66 }, { 150, 172, 50, 20 } }, { iMODULE_EFX, { 203, 108, 45, 64 }, { 200, 172, 50, 20 } },
    { iMODULE_AMP, { 255, 55, 45, 117 }, { 252, 172, 50, 20 } }, { iMODULE_IR, { 307, 107, 45, 65 }, { 304, 172, 50, 20 } },
    { iMODULE_EQ, { 362, 106, 45, 66 }, { 360, 172, 50, 20 } }, { iMODULE_SR, { 413, 107, 45, 65 }, { 410, 172, 50, 20 } },
    { iMODULE_MOD, { 468, 106, 45, 66 }, { 466, 172, 50, 20 } }, { iMODULE_DLY, { 526, 107, 45, 65 }, { 524, 172, 50, 20 } },
    { iMODULE_RVB, { 583, 107, 45, 65 }, { 580, 172, 50, 20 } }, { iMODULE_VOL, { 658, 107, 45, 65 }, { 656, 172, 50, 20 } },
};

juce::Image picture (const juce::String& name)
{
    return CommonCode::loadResourceImage (name);
}

/** The block editor's page: it takes clicks on its picture only, so a click on the dimmed
    area beside a pedal (the transparent margin of its picture) reaches the editor and
    closes the page instead of going nowhere. */
class OpaqueClickImage final : public PelImage
{
public:
    OpaqueClickImage() : PelImage (juce::String()) {}

    bool hitTest (int x, int y) override
    {
        // Without a picture, or with an empty view, no click is taken; the size check also keeps
        // the divisions below from dividing by zero.
        const auto& p = getImage();
        if (! p.isValid() || getWidth() <= 0 || getHeight() <= 0)
            return false;
        // Scales the view position to a picture pixel, multiplying first so that integer division
        // loses little: in a view 300 wide with a picture 600 wide, x 150 reads pixel 300. The
        // clamp keeps the result inside the picture.
        const int px = juce::jlimit (0, p.getWidth() - 1, x * p.getWidth() / getWidth());
        const int py = juce::jlimit (0, p.getHeight() - 1, y * p.getHeight() / getHeight());
        // Any pixel that is not fully transparent counts as the page, soft edges included.
        return p.getPixelAt (px, py).getAlpha() > 0;
    }
};

/** The settings the editor's labels share: centred, not editable, a black edit box text on
    a transparent background. */
void setUpLabel (juce::Label& label)
{
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
}
} // namespace

// The order of the steps matters. The children must exist before setSize(), whose resized() call
// places them, and loadPictures() must follow that, because it keeps the positions it finds and
// changes mostly sizes.
KrChainEditor::KrChainEditor (const KrEditorModel& m) : model (m)
{
    juce::PelMessageManager::getInstance()->addListener (this);

    createChildren();

    presetLabel->setFont (fontBold.withHeight (presetFontHeight));
    for (auto* label : { wahLabel.get(), cmpLabel.get(), efxLabel.get(), gateLabel.get(), ampLabel.get(), eqLabel.get(),
                         modLabel.get(), dlyLabel.get(), rvbLabel.get(), irLabel.get(), srLabel.get(), volLabel.get() })
        label->setFont (fontPlain.withHeight (blockLabelFontHeight));
    // createChildren() gave these labels a translated text. Here the IR label gets the plain
    // letters and the volume label and block get the model's own text.
    irLabel->setText ("IR", juce::dontSendNotification);
    volLabel->setText (model.quirks.volText, juce::dontSendNotification);
    volBlock->setName (model.quirks.volText);
    irNameField->setFont (fontBold.withHeight (irNameFontHeight));

    editorShade->setVisible (false);
    editorShade->setImage (picture ("Image_InstrumentPanel_Shade_Bg_png"), juce::RectanglePlacement::stretchToFit);
    // OpaqueClickImage::hitTest() converts positions by simple proportion, which is right only
    // while the picture fills the whole view.
    blockEditorBackground->setImagePlacement (juce::RectanglePlacement::stretchToFit);
    backgroundImage->setImage (picture (model.quirks.background));
    chainLineImage->setImage (picture ("Image_InstrumentPanel_BgLine_2_png"));
    micHolderImage->setImage (picture ("_Mic_Holder_1_png"));

    const auto setUpSwitch = [] (PelToggle& toggle, const char* off, const char* on) {
        toggle.setDrawMode (PelToggle::drawnFromPictures);
        toggle.setImages (picture (off), picture (on));
    };
    setUpSwitch (*userFactoryToggle, "Preset_Button_Change_User_png", "Preset_Button_Change_Factory_png");
    setUpSwitch (*sceneButton1, "Scene_Button_Change_1_N_png", "Scene_Button_Change_1_D_png");
    setUpSwitch (*sceneButton2, "Scene_Button_Change_2_N_png", "Scene_Button_Change_2_D_png");
    setUpSwitch (*sceneButton3, "Scene_Button_Change_3_N_png", "Scene_Button_Change_3_D_png");
    // The copy button and the edited mark use one picture for both states, so their toggle state
    // does not show.
    setUpSwitch (*copySceneButton, "Scene_Button_Copy_N_png", "Scene_Button_Copy_N_png");
    setUpSwitch (*editedMark, "Preset_Image_Edit_Preset_State_png", "Preset_Image_Edit_Preset_State_png");
    // One shared radio group lets updateSceneButtons() switch the current scene on and leave it to
    // JUCE to switch the others off.
    for (auto* scene : { sceneButton1.get(), sceneButton2.get(), sceneButton3.get() })
        scene->setRadioGroupId (sceneRadioGroup);

    const int y = model.switchRowY;
    sceneButton1->setBounds (600, y, 30, 22);
    sceneButton2->setBounds (632, y, 30, 22);
    sceneButton3->setBounds (664, y, 30, 22);
    copySceneButton->setBounds (696, y, 30, 22);
    // The enabled state of this mark is what tells an edited preset from an unedited one; it
    // starts as not edited and updateModifiedIndicator() sets it from then on.
    editedMark->setEnabled (false);
    editedMark->setBounds (216, 14, 18, 17);

    effectModelPopup = model.makePopup();
    // The popup becomes a child of the window's magnifier, not of the editor, so it can cover the
    // whole window. Without a magnifier it still exists but has no parent.
    if (auto* magnifier = getMagnifier())
    {
        magnifier->addAndMakeVisible (*effectModelPopup);
        effectModelPopup->setSize (magnifier->getWidth(), magnifier->getHeight());
    }
    // Must come after addAndMakeVisible(), which has just shown the popup.
    effectModelPopup->setVisible (false);

    // Calls resized() at once, so every child that it places without a null check has to exist by
    // now.
    setSize (editorWidth, editorHeight);

    // The children let clicks through, so the editor itself receives them. The popup is not in
    // this list, since its parent is the magnifier.
    for (auto* child : getChildren())
        child->setInterceptsMouseClicks (false, false);
    // These two are the exceptions and have to come after the loop, which would otherwise switch
    // them off again. The page takes clicks on its picture and the name field takes them for
    // editing.
    blockEditorBackground->setInterceptsMouseClicks (true, false);
    irNameField->setInterceptsMouseClicks (true, false);

    // moduleOfBlock() gives -1 for a block the model does not have, so chainBlocks ends up with
    // the present ones only. rowModules() later reads the row from this array.
    for (auto* block : { wahBlock.get(), cmpBlock.get(), efxBlock.get(), nrBlock.get(), ampBlock.get(), eqBlock.get(),
                         modBlock.get(), dlyBlock.get(), rvbBlock.get(), irBlock.get(), srBlock.get(), volBlock.get() })
        if (moduleOfBlock (block) >= 0)
            chainBlocks.add (block);

    // Has to follow setSize(): resized() gives the user/factory switch its bounds on every model,
    // and this call empties them where the switch is absent.
    hideAbsentChildren();

    const std::pair<juce::Component*, juce::Component*> labels[] = {
        { wahBlock.get(), wahLabel.get() }, { cmpBlock.get(), cmpLabel.get() }, { nrBlock.get(), gateLabel.get() },
        { efxBlock.get(), efxLabel.get() }, { ampBlock.get(), ampLabel.get() }, { irBlock.get(), irLabel.get() },
        { eqBlock.get(), eqLabel.get() },   { srBlock.get(), srLabel.get() },   { modBlock.get(), modLabel.get() },
        { dlyBlock.get(), dlyLabel.get() }, { rvbBlock.get(), rvbLabel.get() }, { volBlock.get(), volLabel.get() },
    };
    // Pairs of absent blocks are entered too; chainBlocks is the list that tells which blocks are
    // present.
    for (const auto& [block, label] : labels)
        blockLabels.set (block, label);

    loadPictures();

    // The stomp pictures and buttons are created only under this flag. On other models their
    // pointers stay null, so code that uses them has to test the flag first.
    if (model.stompSwitches)
    {
        stompImageA->setImage (picture ("stomp_a_png"));
        stompImageB->setImage (picture ("stomp_b_png"));
        stompImageC->setImage (picture ("stomp_c_png"));
        for (auto* button : { stompButton1.get(), stompButton2.get(), stompButton3.get() })
        {
            button->addListener (this);
            const auto empty = picture ("stomp_mode_empty_png");
            // The buttons draw an empty picture in each state, since the letters are separate
            // images beside them. The first argument, false, keeps the bounds set in
            // createChildren().
            button->setImages (false, true, true, empty, 1.0f, {}, empty, 1.0f, {}, empty, 1.0f, {});
        }
    }

    // The handler reads the drag mode from the preferences, so the message carries no data.
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_KNOB_MODE_CHANGED, nullptr, 0);
}

// The order of the calls is the stacking order, because JUCE draws a child added later in front of
// the earlier ones; moving a line changes what covers what. Each child is also entered in
// childTable under its member name, which getChildByMember() searches. Children that resized()
// does not place get fixed bounds here.
void KrChainEditor::createChildren()
{
    // Each helper creates the component, hands ownership to the member, adds it to the editor and
    // records a plain pointer. The name must be a string that outlives the table, which the
    // literals below do.
    const auto image = [this] (std::unique_ptr<PelImage>& member, const char* name) {
        member = std::make_unique<PelImage> (juce::String());
        addAndMakeVisible (*member);
        childTable.emplace_back (name, member.get());
    };
    const auto label = [this] (std::unique_ptr<juce::Label>& member, const char* name, const juce::String& text) {
        member = std::make_unique<juce::Label> (juce::String(), juce::translate (text));
        setUpLabel (*member);
        addAndMakeVisible (*member);
        childTable.emplace_back (name, member.get());
    };
    const auto toggle = [this] (std::unique_ptr<PelToggle>& member, const char* name) {
        member = std::make_unique<PelToggle> (juce::String());
        addAndMakeVisible (*member);
        childTable.emplace_back (name, member.get());
    };

    image (backgroundImage, "backgroundImage");
    image (chainLineImage, "chainLineImage");
    chainLineImage->setBounds (57, 135, 629, 11);
    image (ampImage, "ampImage");
    image (ampHeadBackImage, "ampHeadBackImage");
    image (ampAreaCover, "ampAreaCover");
    image (ampEditorBackground, "ampEditorBackground");
    image (cabinetImage, "cabinetImage");
    label (presetLabel, "presetLabel", "Preset Name");
    presetLabel->setColour (juce::Label::textColourId, juce::Colour (presetTextColour));
    image (cmpBlock, "cmpBlock");
    image (efxBlock, "efxBlock");
    image (nrBlock, "nrBlock");
    image (ampBlock, "ampBlock");
    image (eqBlock, "eqBlock");
    image (modBlock, "modBlock");
    image (dlyBlock, "dlyBlock");
    image (rvbBlock, "rvbBlock");
    label (wahLabel, "wahLabel", "WAH");
    label (cmpLabel, "cmpLabel", "CMP");
    label (efxLabel, "efxLabel", "EFX");
    label (gateLabel, "gateLabel", "GATE");
    label (ampLabel, "ampLabel", "AMP");
    label (eqLabel, "eqLabel", "EQ");
    label (modLabel, "modLabel", "MOD");
    label (dlyLabel, "dlyLabel", "DLY");
    label (rvbLabel, "rvbLabel", "RVB");
    // The head picture also carries a combo drawn over its own cabinet: the microphone stands
    // in front of it.
    image (ampHeadImage, "ampHeadImage");
    image (micHolderImage, "micHolderImage");
    image (micImage, "micImage");
    micImage->setBounds (470, 528, 111, 81);
    // The WAH, IR, S/R and volume blocks are added after the shade and so lie in front of it,
    // until showBlockShade() raises the shade and the page above them.
    image (editorShade, "editorShade");
    editorShade->setBounds (0, 204, 734, 531);
    blockEditorBackground = std::make_unique<OpaqueClickImage>();
    addAndMakeVisible (*blockEditorBackground);
    childTable.emplace_back ("blockEditorBackground", blockEditorBackground.get());
    image (wahBlock, "wahBlock");
    label (irNameField, "irNameField", "User1");
    // Undoes the read-only setting of setUpLabel(): a single or double click starts editing. The
    // last false means that losing the focus keeps the typed text, which then arrives in
    // labelTextChanged().
    irNameField->setEditable (true, true, false);
    irNameField->addListener (this);
    image (irBlock, "irBlock");
    irBlock->setName ("IR");
    label (irLabel, "irLabel", "IR");
    image (srBlock, "srBlock");
    srBlock->setName ("SR");
    label (srLabel, "srLabel", "S/R");
    image (linkIcon1, "linkIcon1");
    linkIcon1->setBounds (76, 123, 12, 33);
    image (linkIcon2, "linkIcon2");
    linkIcon2->setBounds (137, 123, 12, 33);
    toggle (userFactoryToggle, "userFactoryToggle");
    toggle (sceneButton2, "sceneButton2");
    sceneButton2->setBounds (632, model.switchRowY, 30, 22);
    toggle (sceneButton1, "sceneButton1");
    sceneButton1->setBounds (600, model.switchRowY, 30, 22);
    toggle (sceneButton3, "sceneButton3");
    sceneButton3->setBounds (664, model.switchRowY, 30, 22);
    image (volBlock, "volBlock");
    volBlock->setName ("VOL");
    label (volLabel, "volLabel", "VOL");
    toggle (copySceneButton, "copySceneButton");
    copySceneButton->setBounds (696, model.switchRowY, 30, 22);
    toggle (editedMark, "editedMark");
    editedMark->setBounds (216, 14, 18, 17);

    if (! model.stompSwitches)
        return;

    image (stompImageA, "stompImageA");
    stompImageA->setBounds (503, 30, 40, 22);
    image (stompImageB, "stompImageB");
    stompImageB->setBounds (579, 30, 40, 22);
    image (stompImageC, "stompImageC");
    stompImageC->setBounds (653, 30, 40, 22);

    const auto button = [this] (std::unique_ptr<PelImageButton>& member, const char* name, juce::Rectangle<int> bounds) {
        member = std::make_unique<PelImageButton> (juce::String(), juce::String());
        addAndMakeVisible (*member);
        member->setBounds (bounds);
        childTable.emplace_back (name, member.get());
    };
    button (stompButton1, "stompButton1", { 536, 30, 40, 22 });
    button (stompButton2, "stompButton2", { 612, 30, 40, 22 });
    button (stompButton3, "stompButton3", { 686, 30, 40, 22 });
}

// Gives the editor something to show before the first preset arrives. It relies on the positions
// resized() has set: setSize() keeps the top left corner, so a block stays at its x in the row.
void KrChainEditor::loadPictures()
{
    // A 600 by 384 picture gives a view of 300 by 192.
    const auto halfSize = [] (PelImage& view, const juce::Image& p) {
        view.setImage (p, juce::RectanglePlacement::stretchToFit);
        view.setSize (p.getWidth() / 2, p.getHeight() / 2);
    };
    const auto defaultAmp = picture ("Amp_Marshall_Brit_2000_png");
    halfSize (*ampImage, defaultAmp);
    halfSize (*cabinetImage, defaultAmp);
    // The cover starts with an empty image, so it draws nothing.
    ampAreaCover->setImage (juce::Image(), juce::RectanglePlacement::stretchToFit);

    // Returns the picture as well, so that the caller can derive the block's size from it.
    const auto show = [] (PelImage& block, const char* name) {
        const auto p = picture (name);
        block.setImage (p, juce::RectanglePlacement::stretchToFit);
        return p;
    };

    show (*wahBlock, "_Icon_WHA_Open_png");
    // Has to be set before the loop below, which aligns the other icons with this block's lower
    // edge. In the row table the WAH block starts at y 69, so with height 93 that edge lies at
    // 162.
    wahBlock->setSize (wahDefaultWidth, wahDefaultHeight);

    // Every default icon is shown at the size a preset's icon gets (a fraction of the
    // picture, bottom-aligned with the WAH block): at the picture's own size the chain's
    // defaults covered each other, their labels and the amplifier view.
    const std::pair<PelImage*, const char*> effectDefaults[] = {
        { cmpBlock.get(), "_Icon_CMP_Red_Comp_png" },   { efxBlock.get(), "_Icon_EFX_Distortion_png" },
        { nrBlock.get(), "_Icon_NR_Smart_Gate_png" },   { ampBlock.get(), "_Icon_Amp_BassMate_png" },
        { eqBlock.get(), "_Icon_EQ_6_Band_EQ_png" },    { modBlock.get(), "_Icon_MOD_Vintage_Chorus_png" },
        { dlyBlock.get(), "_Icon_DLY_Tape_Echo_png" },  { rvbBlock.get(), "_Icon_RVB_Sping_png" },
    };
    for (const auto& [block, name] : effectDefaults)
    {
        const auto p = show (*block, name);
        // Fractions are cut off: a picture 163 high gives 65. With the lower edge at 162 the block
        // then starts at y 97.
        const int height = (int) ((float) p.getHeight() / iconScale);
        block->setBounds (block->getX(), wahBlock->getBottom() - height, (int) ((float) p.getWidth() / iconScale), height);
    }

    // These icons keep the top edge the row table gave them and are not aligned at the bottom. The
    // volume icon has its own scale, because its picture depends on the model.
    const std::tuple<PelImage*, const char*, float> small[] = {
        { irBlock.get(), "_Icon_Common_IR_png", iconScale },
        { srBlock.get(), "_Icon_Common_SR_png", iconScale },
        { volBlock.get(), model.quirks.volIcon, model.quirks.volIconScale },
    };
    for (const auto& [block, name, scale] : small)
    {
        const auto p = show (*block, name);
        block->setSize ((int) ((float) p.getWidth() / scale), (int) ((float) p.getHeight() / scale));
    }
    // From the table's y of 107 this gives 97. The move is relative, so calling loadPictures()
    // twice without a resized() between them would raise the block twice.
    irBlock->setTopLeftPosition (irBlock->getX(), irBlock->getY() - irBlockRaise);
    // The S/R block stays where the table puts it: lowered, it reached into its own label.

    for (auto* link : { linkIcon1.get(), linkIcon2.get() })
    {
        const auto p = picture ("UI_ModuleLink_Icon_png");
        link->setImage (p, juce::RectanglePlacement::stretchToFit);
        // The link icon is shown at the picture's full size, unlike the block icons.
        link->setSize (p.getWidth(), p.getHeight());
    }
}

KrChainEditor::~KrChainEditor()
{
    // Comes first, so that no notification is delivered to an editor whose children are already
    // going.
    juce::PelMessageManager::getInstance()->removeListener (this);

    // Children in declaration order, each pointer cleared before its component goes.
    const auto drop = [] (auto& member) {
        // release() leaves null in the member, so code that runs while the component is being
        // destroyed finds no pointer to a half-destroyed object. A member that was never created
        // releases null, and nothing is deleted.
        std::unique_ptr<juce::Component> gone (member.release());
    };
    drop (backgroundImage);
    drop (chainLineImage);
    drop (ampImage);
    drop (ampHeadBackImage);
    drop (ampAreaCover);
    drop (ampEditorBackground);
    drop (cabinetImage);
    drop (presetLabel);
    drop (cmpBlock);
    drop (efxBlock);
    drop (nrBlock);
    drop (ampBlock);
    drop (eqBlock);
    drop (modBlock);
    drop (dlyBlock);
    drop (rvbBlock);
    drop (wahLabel);
    drop (cmpLabel);
    drop (efxLabel);
    drop (gateLabel);
    drop (ampLabel);
    drop (eqLabel);
    drop (modLabel);
    drop (dlyLabel);
    drop (rvbLabel);
    drop (micHolderImage);
    drop (micImage);
    drop (ampHeadImage);
    drop (editorShade);
    drop (blockEditorBackground);
    drop (wahBlock);
    drop (irNameField);
    drop (irBlock);
    drop (irLabel);
    drop (srBlock);
    drop (srLabel);
    drop (linkIcon1);
    drop (linkIcon2);
    drop (userFactoryToggle);
    drop (sceneButton2);
    drop (sceneButton1);
    drop (sceneButton3);
    drop (volBlock);
    drop (volLabel);
    drop (copySceneButton);
    drop (editedMark);
    // Null on models without stomp switches, where these calls do nothing.
    drop (stompImageA);
    drop (stompImageB);
    drop (stompImageC);
    drop (stompButton1);
    drop (stompButton2);
    drop (stompButton3);
    // The table's plain pointers refer to deleted components by now.
    childTable.clear();

    // These controls sit in arrays of plain pointers. A JUCE component does not delete its
    // children when it goes, so both lists are cleared here explicitly.
    clearElementControls (ampControls);
    clearElementControls (elementControls);

    // The popup's parent is the magnifier, which can outlive the editor; JUCE takes a deleted
    // component out of its parent by itself.
    effectModelPopup.reset();
    customCabinetParameterPanel.reset();
    customCabinetCollectionPanel.reset();
    cabinetParameterPanel.reset();
}

//==============================================================================
UserDataBase& KrChainEditor::state() const
{
    return model.state();
}

int KrChainEditor::lastNamedAmpType() const noexcept
{
    // Without neural amps the limit is the largest int, so no amp type can lie above it and a
    // caller needs no second check.
    return model.quirks.neuralAmps ? model.lastBuiltInAmpType : std::numeric_limits<int>::max();
}

PelMidiTransmissionBase& KrChainEditor::protocol() const
{
    return model.protocol();
}

juce::Component* KrChainEditor::getMagnifier() const
{
    // Looks the singleton up without creating it, so a call during shutdown does not bring it
    // back. The result is null while there is no singleton or no window, and callers have to allow
    // for that.
    if (auto* common = CommonCode::getInstanceWithoutCreating())
        if (auto* window = common->getFilterWindow())
            return window->getMagnifierComponent();
    return nullptr;
}

// Shows the overlay as a side effect and sizes it once, to the magnifier's present size. The
// caller keeps ownership. Without a magnifier nothing happens.
void KrChainEditor::addOverlay (juce::Component& overlay)
{
    if (auto* magnifier = getMagnifier())
    {
        magnifier->addAndMakeVisible (overlay);
        overlay.setSize (magnifier->getWidth(), magnifier->getHeight());
    }
}

// Finds children that are hidden on this model too, since they stay in the table. A name that was
// never entered, such as a stomp button on a model without them, gives null.
juce::Component* KrChainEditor::getChildByMember (const juce::String& memberName) const
{
    for (const auto& [name, child] : childTable)
        if (memberName == name)
            return child;
    return nullptr;
}

// The one place that says which component stands for a module on this model. Null means that the
// model has no such block, and resized(), moduleOfBlock() and the filling of chainBlocks all rely
// on that.
PelImage* KrChainEditor::getBlock (int module) const noexcept
{
    const auto& q = model.quirks;
    // The volume block's module number comes from the model table, so it cannot be a case label;
    // tested first, it wins over the cases below.
    if (module == q.volModule)
        return volBlock.get();

    switch (module)
    {
        case iMODULE_WAH: return q.wahBlock ? wahBlock.get() : nullptr;
        case iMODULE_CMP: return cmpBlock.get();
        case iMODULE_EFX: return efxBlock.get();
        case iMODULE_AMP: return ampBlock.get();
        case iMODULE_EQ: return eqBlock.get();
        case iMODULE_NR: return nrBlock.get();
        case iMODULE_MOD: return modBlock.get();
        case iMODULE_DLY: return dlyBlock.get();
        case iMODULE_RVB: return rvbBlock.get();
        case iMODULE_IR: return irBlock.get();
        case iMODULE_SR: return q.sendReturnBlock ? srBlock.get() : nullptr;
        default: return nullptr;
    }
}

// Has to stay in step with getBlock(): resized() skips a row unless both the block and its label
// are there. The noise reduction module's label is gateLabel.
juce::Label* KrChainEditor::getBlockLabel (int module) const noexcept
{
    const auto& q = model.quirks;
    if (module == q.volModule)
        return volLabel.get();

    switch (module)
    {
        case iMODULE_WAH: return q.wahBlock ? wahLabel.get() : nullptr;
        case iMODULE_CMP: return cmpLabel.get();
        case iMODULE_EFX: return efxLabel.get();
        case iMODULE_AMP: return ampLabel.get();
        case iMODULE_EQ: return eqLabel.get();
        case iMODULE_NR: return gateLabel.get();
        case iMODULE_MOD: return modLabel.get();
        case iMODULE_DLY: return dlyLabel.get();
        case iMODULE_RVB: return rvbLabel.get();
        case iMODULE_IR: return irLabel.get();
        case iMODULE_SR: return q.sendReturnBlock ? srLabel.get() : nullptr;
        default: return nullptr;
    }
}

void KrChainEditor::hideAbsentChildren()
{
    // Blocks a model does not have stay out of every hit test and of the row.
    const auto& q = model.quirks;
    // Each group pairs a condition with the children that depend on it. A negative sceneEntry
    // stands for a model without scenes, which also loses the copy button.
    const std::pair<bool, std::vector<juce::Component*>> groups[] = {
        { q.wahBlock, { wahBlock.get(), wahLabel.get() } },
        { q.sendReturnBlock, { srBlock.get(), srLabel.get() } },
        { q.parallelPaths, { linkIcon1.get(), linkIcon2.get() } },
        { q.userFactorySwitch, { userFactoryToggle.get() } },
        { q.editMark, { editedMark.get() } },
        { q.sceneEntry >= 0, { sceneButton1.get(), sceneButton2.get(), sceneButton3.get(), copySceneButton.get() } },
    };
    for (const auto& [present, children] : groups)
        if (! present)
            for (auto* child : children)
            {
                // Hiding is not enough for a test that looks at bounds alone, as showFirstHitTip()
                // does, so the bounds are emptied too.
                child->setVisible (false);
                child->setBounds ({});
            }
}

// The y of the line the chain's blocks stand on. Where there is a WAH block its current lower edge
// decides, so the result follows that block's size.
int KrChainEditor::blockBaseline() const
{
    constexpr int rowBottom = 172;
    return model.quirks.wahBlock ? wahBlock->getBottom() : rowBottom;
}

// Module numbers in the order chainBlocks holds its blocks, so reordering that array changes the
// result.
std::vector<int> KrChainEditor::rowModules() const
{
    std::vector<int> row;
    for (auto* block : chainBlocks)
        row.push_back (moduleOfBlock (block));
    return row;
}

// Turns the stored selection into a module number. Some models store the module itself, others a
// place in the chain: with the order 0, 3, 1 a stored 1 means module 3. On a movable chain a place
// beyond the end gives -1.
int KrChainEditor::selectedModuleNumber() const
{
    const int selected = state().getSelectedModule();
    if (! model.quirks.selectionIsChainPosition)
        return selected;

    // The device knows the selection as a place in the row, which the module order gives.
    if (model.quirks.fixedChain)
        return chainrules::moduleAt (rowModules(), selected);
    const auto order = state().getCurrentPresetModuleOrderCopy();
    return selected < (int) order.size() ? order[(size_t) selected] : -1;
}

// The reverse of selectedModuleNumber(): with the order 0, 3, 1 module 3 is stored as place 1. The
// place is looked up in the fixed row or in the preset's order, whichever the model uses.
void KrChainEditor::selectModule (int module)
{
    auto& s = state();
    int value = module;
    if (model.quirks.selectionIsChainPosition)
    {
        if (model.quirks.fixedChain)
            value = chainrules::positionOf (rowModules(), module);
        else
        {
            const auto order = s.getCurrentPresetModuleOrderCopy();
            value = chainrules::positionOf (std::vector<int> (order.begin(), order.end()), module);
        }
        // The module is not in the chain, so the selection stays as it is and nothing is sent.
        if (value < 0)
            return;
    }
    selectPosition (value);
}

// Takes the value in the form the device uses, either a module number or a chain place;
// selectModule() does the conversion. The state is updated first, then the same value is sent to
// the device.
void KrChainEditor::selectPosition (int value)
{
    auto& s = state();
    s.setSelectedModule ((uint8_t) value);
    krstate::sendControlChange (krstate::controllerAt (s, model.quirks.selectedModuleEntry), value);
}

juce::Component* KrChainEditor::blockForModule (int module) const
{
    return getBlock (module);
}

// Reverse lookup that asks getBlock() for each module, so it follows the model's differences
// without a table of its own.
int KrChainEditor::moduleOfBlock (const juce::Component* block) const
{
    for (int module = 0; module < iMODULE_COUNT; ++module)
        if (block != nullptr && getBlock (module) == block)
            return module;
    return -1;
}

// Any type that is neither the user's own nor the collection's falls to the ordinary cabinet page.
// hidePopups() tests these pages for null, and callers here should do the same.
juce::Component* KrChainEditor::getCabinetPage (int irType) const noexcept
{
    if (irType == state().getModel().ownIRType)
        return customCabinetParameterPanel.get();
    if (irType == state().getModel().collectionIRType)
        return customCabinetCollectionPanel.get();
    return cabinetParameterPanel.get();
}

//==============================================================================
void KrChainEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

// Positions are shares of the editor's size, while most sizes are fixed pixels. Subtracting half
// the width centres a child on its share, and subtracting the full height puts its lower edge
// there: ampImage is centred at 0.4496 of the width and ends at 0.8 of the height.
void KrChainEditor::resized()
{
    const auto pw = [this] (double p) { return proportionOfWidth ((float) p); };
    const auto ph = [this] (double p) { return proportionOfHeight ((float) p); };

    backgroundImage->setBounds (pw (0), ph (0), pw (1), ph (1));
    ampImage->setBounds (pw (0.4496) - 150, ph (0.8) - 192, 300, 192);
    ampHeadBackImage->setBounds (pw (0.3869) - 100, ph (0.536) - 50, 200, 50);
    ampAreaCover->setBounds (pw (0.5) - 367, ph (1.0) - 399, 734, 399);
    ampEditorBackground->setBounds (pw (0.5014) - 150, ph (0.615) - 250, 300, 500);
    cabinetImage->setBounds (pw (0.7194) - 150, ph (0.8395) - 192, 300, 192);
    const int presetWidth = pw (0.4496);
    presetLabel->setBounds (pw (0.5) - presetWidth / 2, 4, presetWidth, ph (0.0503));
    micHolderImage->setBounds (pw (0.3924), 553, 264, 182);
    ampHeadImage->setBounds (pw (0.7248) - 100, ph (0.5796) - 50, 200, 50);
    blockEditorBackground->setBounds (pw (0.5) - 150, ph (0.6503) - 250, 300, 500);
    constexpr auto field = irnamefield::krFamily;
    irNameField->setBounds (pw (field.x) - field.width / 2, ph (field.y) - field.height / 2, field.width, field.height);
    userFactoryToggle->setBounds (19, model.switchRowY, 44, 22);

    // Puts the blocks back in their default places, whatever the preset's order is;
    // applyChainOrder(), called from refreshAll(), arranges them for the preset.
    for (const auto& row : chainBlockRows)
    {
        auto* block = getBlock (row.module);
        auto* label = getBlockLabel (row.module);
        // The model has no such block.
        if (block == nullptr || label == nullptr)
            continue;
        block->setBounds (row.block);
        label->setBounds (row.label);
    }
}

//==============================================================================
void KrChainEditor::refreshAll()
{
    updateBlockIcons();
    applyChainOrder();
    updateAmpCabinetImages();
    updateMicImage();
    if (model.quirks.userFactorySwitch)
        updateUserFactoryToggle();
    updateSceneButtons();
    if (model.stompSwitches)
        updateStompIcons();

    auto& s = state();
    presetLabel->setText (s.getPresetNumberText (s.getCurrentPresetIndex()) + " " + s.getCurrentPresetName(),
                          juce::dontSendNotification);
    presetLabel->setColour (juce::Label::textColourId, juce::Colour (presetTextColour));
}

void KrChainEditor::updateUserFactoryToggle()
{
    userFactoryToggle->setToggleState (state().isCurrentPresetEdited() != 0, juce::dontSendNotification);
}

// Only the current button is switched on, and the radio group clears the others. No notification
// is sent, so showing the device's scene is not taken for a click. An index outside 0 to 2 leaves
// the buttons as they were.
void KrChainEditor::updateSceneButtons()
{
    switch (state().getCurrentSceneIndex())
    {
        case 0: sceneButton1->setToggleState (true, juce::dontSendNotification); break;
        case 1: sceneButton2->setToggleState (true, juce::dontSendNotification); break;
        case 2: sceneButton3->setToggleState (true, juce::dontSendNotification); break;
        default: break;
    }
}

// Compares the contents of the two copies instead of keeping a flag, so turning a value back to
// what is stored clears the mark again.
void KrChainEditor::updateModifiedIndicator()
{
    auto& s = state();
    const auto current = s.getCurrentPresetCopy();
    const auto stored = s.getPresetCopy (s.getCurrentPresetIndex());

    // Without a stored copy to compare with, the preset counts as edited on the KR58 family
    // and as not edited on the later models.
    if (stored.empty() && ! model.quirks.userFactorySwitch)
        editedMark->setEnabled (false);
    else
        editedMark->setEnabled (stored.size() != current.size() || current != stored);
}

// Only hides the pages and keeps the objects. Each is tested for null first, because a page may
// not have been created.
void KrChainEditor::hidePopups()
{
    for (auto* page : { customCabinetParameterPanel.get(), customCabinetCollectionPanel.get(), cabinetParameterPanel.get() })
        if (page != nullptr)
            page->setVisible (false);
    if (effectModelPopup != nullptr)
        effectModelPopup->setVisible (false);
}

void KrChainEditor::showElementIfNamed (int module, const juce::String& effectName)
{
    if (effectName.isNotEmpty())
        showElement (module, effectName);
}

void KrChainEditor::labelTextChanged (juce::Label* label)
{
    // The editor listens to the name field only, and a change from any other label is ignored.
    if (label != irNameField.get())
        return;

    // irNameText holds the name accepted last; it goes in beside the new text and the model's
    // length limit.
    const auto name = chainmath::acceptedIRName (label->getText(), irNameText, state().getModel().irNameLength);
    irNameText = name;
    // The accepted name can differ from what was typed, so it is written back. Sending no
    // notification keeps this callback from being entered again.
    irNameField->setText (name, juce::dontSendNotification);

    auto& s = state();
    const auto index = s.getCurrentPresetIndex();
    // Read before the renaming, so that the answer describes the stored copy as it was under the
    // old name.
    const bool held = s.holdsPresetIR (index);
    s.setPresetIRName (index, name);
    protocol().setIRCrcAndName (index, name);

    // The preset's stored impulse response carries the name too. Without a stored copy of
    // the preset's own response nothing is written (a stale one is dropped): a record under
    // the new name would pass for the device's response and never be downloaded. Only the
    // name bytes change; the record's presence word stays as it was.
    if (! held)
    {
        s.deletePresetIRFile (index);
        return;
    }

    auto record = s.readPresetIRFile (index);
    auto entry = record.getEntry();
    // Taken before setName() and put back after it, so the word survives whatever setName() does
    // to the entry.
    const auto presence = entry.getCrc();
    entry.setName (name);
    entry.setCrc (presence);
    record.setEntry (entry);
    record.setSlot (index);
    s.writePresetIRFile (&record);
}

//==============================================================================
void KrChainEditor::handleNotification (int id, void* data, int size)
{
    switch (id)
    {
        case NOTIFY_CONNECTION_STATE:
            // Acts only on a first byte of 0 and closes the open pages; other values change
            // nothing here.
            if (data != nullptr && size >= 1 && *static_cast<const juce::uint8*> (data) == 0)
                hidePopups();
            break;

        case NOTIFY_KNOB_MODE_CHANGED:
        {
            // Reaches the knobs that exist now; both lists are passed, since the amplifier's
            // controls and those of the open block are kept apart.
            chainui::setKnobDragMode ({ &ampControls, &elementControls },
                                      chainui::knobDragMode (state().getAppPreferences()->bytes[0]));
            break;
        }

        case NOTIFY_PRESET_NAME_EDITED:
        {
            auto& s = state();
            presetLabel->setText (s.getPresetNumberText (s.getCurrentPresetIndex()) + " " + s.getCurrentPresetName(),
                                  juce::dontSendNotification);
            break;
        }

        case NOTIFY_PRESET_VALUES_CHANGED:
            updateModifiedIndicator();
            break;

        case NOTIFY_PRESET_REFRESH:
            // The chain is redrawn first, then the element page, the microphone and the edited
            // mark follow from the same new preset. Closing the popups comes last, so that no page
            // opened for the previous preset stays up.
            refreshAll();
            showCurrentBlockElement();
            updateMicImage();
            updateMicPosition (false);
            updateModifiedIndicator();
            hidePopups();
            break;

        case NOTIFY_SCENE_CHANGED:
            // A scene change redraws the block icons and, where present, the stomp icons; the
            // chain's order and the title are left alone.
            updateBlockIcons();
            if (model.stompSwitches)
                updateStompIcons();
            break;

        case NOTIFY_IR_NAME_CHANGED:
        {
            auto& s = state();
            const auto index = s.getCurrentPresetIndex();
            // The field is shown only when the preset has an impulse response and its IR block is
            // set to the user's own type; otherwise it is hidden.
            if (s.hasPresetIR (index) && s.getModuleType (iMODULE_IR) == s.getModel().ownIRType)
            {
                irNameField->setVisible (true);
                irNameField->setText (s.getPresetIRName (index), juce::dontSendNotification);
                // Makes the name now shown the previous name for the next edit in
                // labelTextChanged().
                irNameText = irNameField->getText();
            }
            else
            {
                irNameField->setVisible (false);
            }
            break;
        }

        case NOTIFY_MIDI_CC_RECEIVED:
        {
            int controller = 0, value = 0;
            // A payload that is too short is dropped. Both numbers were masked to eight bits, so
            // the casts below lose nothing.
            if (chainui::unpackControlChange (data, size, controller, value))
                handleControlChangeFromDevice ((uint8_t) controller, (uint8_t) value);
            break;
        }

        case NOTIFY_BLACKBOX_INFO:
        {
            // The editor may be deleted before the delay is over; the safe pointer then turns null
            // and the callback returns.
            juce::Component::SafePointer<KrChainEditor> self (this);
            juce::Timer::callAfterDelay (neuralLabelDelayMs, [self] {
                if (self == nullptr)
                    return;
                // The controls are searched when the delay has passed, not before, because the
                // list may have been rebuilt in the meantime.
                for (auto* control : self->ampControls)
                {
                    auto* label = dynamic_cast<juce::Label*> (control);
                    if (label == nullptr || label->getName() != "NamLabel")
                        continue;
                    const int type = self->state().getModuleType (iMODULE_AMP);
                    const int base = self->model.quirks.neuralTypeBase;
                    // A type below the base is not a neural amp, so the label keeps its text. From
                    // the base upwards the difference is the model's index: with a base of 60,
                    // type 62 gives index 2.
                    if (type < base)
                        return;
                    label->setText (krstate::neuralModelLabel (self->state(), type - base), juce::dontSendNotification);
                }
            });
            break;
        }

        default:
            break;
    }
}
