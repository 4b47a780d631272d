#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "app/core/DisplayConfig.h"
#include "app/core/SharedTypes.h"
#include "transport/PelMessageManager.h"
#include "widgets/PelButtons.h"
#include "widgets/PelEffectDisplays.h"
#include "widgets/PelFaders.h"
#include "widgets/PelImage.h"
#include "widgets/PelKnob.h"
#include "widgets/PelToggle.h"

class KrChainEditor;
class KrPopupMenu;
class PelMidiTransmissionBase;
class PelSendReturnPanel;
class UserDataBase;

/** What the patch-level display of a block editor shows. */
enum class KrPatchValue
{
    minimum,
    maximum,
    level,
    position
};

/** Where the later models (KR916, KR580MK2, KR212) differ from the KR58 family in the chain
    editor; the defaults are the KR58 family's. */
struct KrChainQuirks
{
    const char* background = "Image_InstrumentPanel_Bg_KR58_jpg";
    int selectedModuleEntry = 78;       ///< controller-table entry of the selected module
    int sceneEntry = 80;                ///< controller-table entry of the scene; -1 without scenes
    int wahEntry = 79;                  ///< controller-table entry a wah pedal element drives; -1: its own parameter's
    int neuralTypeBase = 54;            ///< amplifier type of neural slot 0
    bool neuralAmps = true;             ///< amplifier types past the built-in ones are neural models ("NAM")
    int volModule = 11;                 ///< module of the patch-level block
    const char* volText = "VOL";        ///< the patch-level block's label and name
    const char* volIcon = "_Icon_Common_PL_KR580_png";
    float volIconScale = 2.5f;          ///< the patch-level block shows its icon at 1/this of its size
    const char* volHoverKey = "ICON_VOL";   ///< the patch-level block's and label's hover text
    bool wahBlock = true;
    bool sendReturnBlock = true;
    bool parallelPaths = true;          ///< the two link marks and their serial/parallel paths
    bool userFactorySwitch = true;
    bool editMark = true;
    bool sceneRereadsPreset = true;     ///< a scene button asks the device for the preset again
    bool selectionIsChainPosition = false; ///< the device's selected module is a row position
    bool fixedChain = false;            ///< KR212: the row never changes order
    bool (*patchLevelFirst) (UserDataBase&) = nullptr; ///< KR212: the PL block leads the fixed row
    int closeSelectsModule = 3;         ///< module selected when a block editor is closed
    int micCabinetTypeEnd = 9;          ///< cabinet types 1 .. end - 1 show the microphone
    bool micEdgeFirst = false; ///< microphone position 0 is the speaker's edge, 2 its centre
    float cabinetListY = 0.4f;          ///< top of the cabinet list opened on the cabinet picture, of the height
    bool cabinetListNeedsPicture = false; ///< the cabinet picture opens its list only while shown
    bool irListAtBlockTop = false;      ///< the IR block's list hangs from its top edge
    bool copyListAtButtonRight = false; ///< the copy-scene list starts at the button's right edge
    bool (*cabinetFirst) (int ampType) = nullptr; ///< nullptr: the KR58 family's rule
    /** Patch-level values by controller-table entry: (entry, what), -1 entry ends. */
    int patchEntries[4] = { 75, 76, -1, -1 };
    KrPatchValue patchRoles[4] = { KrPatchValue::minimum, KrPatchValue::maximum, KrPatchValue::level,
                                   KrPatchValue::position };
};

/** What differs between the KR-family signal-chain editors: one table per model. */
struct KrEditorModel
{
    int deviceType;
    bool stompSwitches;        ///< the three KR58MK2 stomp-switch buttons and their labels
    int switchRowY;            ///< top of the user/factory switch and the scene buttons
    int lastBuiltInAmpType;    ///< amplifier types above it are neural models ("NAM")

    UserDataBase& (*state)();
    PelMidiTransmissionBase& (*protocol)();

    std::unique_ptr<KrPopupMenu> (*makePopup)();
    std::unique_ptr<juce::Component> (*makeCabinetPage)();           ///< cabinets other than USER and COLLECTION
    std::unique_ptr<juce::Component> (*makeCustomCabinetPage)();     ///< "USER": the preset's own response
    std::unique_ptr<juce::Component> (*makeCollectionPage)();        ///< "COLLECTION"
    std::unique_ptr<PelSendReturnPanel> (*makeSendReturn)();
    void (*setSendReturnBranch) (PelSendReturnPanel&, int value);
    std::unique_ptr<juce::Component> (*makePatchLevel)();
    bool (*setPatchLevel) (juce::Component&, KrPatchValue what, int value);  ///< false: not the model's panel
    KrChainQuirks quirks {};
};

/** The signal-chain editor of a connected KR58 or KR58MK2: the main page (734 x 735) that
    shows the current preset as a row of twelve effect blocks with the preset's number and
    name, the user/factory switch, the scene and copy-scene buttons, the edited mark and (on
    the KR58MK2) three stomp-switch buttons; below the chain the parameter editor of the
    selected block, the amplifier view with its cabinet and microphone, and the name of the
    preset's own impulse response. Every edit is stored in the device state and sent to the
    device at once; every change from the device arrives as a bus notification after which
    the editor re-reads the device state.

    PelInstrumentPanelKR58MK2 and PelInstrumentPanelKR58 are this design with their model's
    table. Everything runs on the message thread; deferred steps (the refresh 1 ms after a
    parameter editor is built or a switch clicked, the 1000 ms hold, the neural-model name
    1000 ms after notification 49) hold the editor through a SafePointer. */
class KrChainEditor : public juce::Component,
                      public juce::Button::Listener,
                      public PelKnob::Listener,
                      public PelFaderComponent::Listener,
                      public juce::PelMessageManagerListener,
                      public PelPlistButton::Listener,
                      public PelWahComponent::Listener,
                      public PelSideKnob::Listener,
                      public PelToggle::PelListener,
                      public juce::Label::Listener
{
public:
    ~KrChainEditor() override;

    static constexpr int editorWidth = 734;
    static constexpr int editorHeight = 735;

    /** How long a block is held before it swaps its list. */
    static constexpr int holdDelayMs = 1000;

    /** How long after a change the parameter editor of the selected block is refreshed. */
    static constexpr int refreshDelayMs = 1;

    //==============================================================================
    // Construction, layout and refresh

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Re-reads the current preset and the device state and updates the chain view. */
    void refreshAll();

    /** Lights the scene button of the current scene (others off); other scene numbers
        change nothing. */
    void updateSceneButtons();

    /** Enables the edited mark while the current preset differs from its stored copy. */
    void updateModifiedIndicator();

    /** Hides the effect-model list and the cabinet pages; deletes nothing. */
    void hidePopups();

    /** The edit of the user impulse-response name (juce::Label::Listener). */
    void labelTextChanged (juce::Label* label) override;

    /** Opens the parameter editor of a module for an effect-model name, when it is not empty. */
    void showElementIfNamed (int module, const juce::String& effectName);

    /** Sets the user/factory switch from the device state. */
    void updateUserFactoryToggle();

    //==============================================================================
    // Bus

    /** Refreshes what a notification concerns (bus, message thread). */
    void handleNotification (int id, void* data, int size) override;
    using juce::PelMessageManagerListener::handleNotification;

    //==============================================================================
    // Block parameter editor

    /** Rebuilds the amplifier editor and the selected block's editor from the preset. */
    void showCurrentBlockElement();

    /** Enables or disables the open editor's faders and harmonist display by the selected
        module's on/off state. */
    void refreshElementControls();

    /** Removes every control of the list from the editor, deletes it, empties the list. */
    void clearElementControls (juce::Array<juce::Component*>& list);

    //==============================================================================
    // Edits from the widgets (widget listeners, message thread)

    void knobValueChanged (PelKnob*) override;
    void knobMouseEnter (PelKnob*) override;
    void faderValueChanged (PelFaderComponent*) override;
    void faderMouseEnter (PelFaderComponent*) override;
    void plistButtonClicked (PelPlistButton*) override;
    void wahValueChanged (PelWahComponent*) override;
    void sideKnobValueChanged (PelSideKnob*) override;
    void sideKnobMouseEnter (PelSideKnob*) override;
    void toggleMouseEnter (PelToggle*) override;

    //==============================================================================
    // Buttons, block icons, stomp switches

    /** Module switches, two-state switches and lights of the open editors. */
    void buttonClicked (juce::Button*) override;

    /** Icon, name, size, place and opacity of every block from the current preset. */
    void updateBlockIcons();

    /** Shows an icon on a block at 1/2.5 of its size, bottom-aligned with the WAH block,
        names the block after the model and lays the chain out again. */
    void placeBlockIcon (PelImage* block, const juce::Image& icon, const juce::String& modelName);

    /** KR58MK2: the assignments of the three stomp switches from the preset. */
    void updateStompIcons();
    void setStompIcon (PelImageButton* button, uint8_t value);
    void showStompMenu (PelImageButton* button);
    void applyStompChoice (PelImageButton* button, int index);

    //==============================================================================
    // Mouse: hover texts, block selection, holds, drags, lists, scenes, cabinet pages

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Copies the current scene part into scene sourceScene and then into the chosen other
        scene, makes that scene current and sends the preset. */
    void copyScene (uint8_t sourceScene, int choice);

    //==============================================================================
    // Chain order and layout

    /** Lays the row out (dragged: the block under the pointer, left where it is; dropped:
        the block just released, whose amplifier/cabinet partner is kept next to it). */
    void layoutChain (juce::Component* dragged, juce::Component* dropped);

    /** Stores the row as the preset's module order with the surviving parallel paths and
        sends the module-link message. */
    void sendChainOrder();

    /** Rebuilds the row from the preset's module order and lays it out. */
    void applyChainOrder();

    //==============================================================================
    // Amplifier, cabinet and microphone view

    void updateAmpCabinetImages();
    bool placeCabinetImages (const juce::String& cabinetName, const juce::String& ampName);
    void placeAmpImages (const juce::String& cabinetName, const juce::String& ampName);
    bool placeNamImage (const juce::String& cabinetName, const juce::String& ampName);
    void updateMicImage();
    void updateMicPosition (bool showTip);

    //==============================================================================
    // For tests and the serial/parallel panels

    /** The children by member name, in declaration order. */
    const std::vector<std::pair<const char*, juce::Component*>>& getChildTable() const noexcept { return childTable; }

    /** A child by member name, or nullptr. */
    juce::Component* getChildByMember (const juce::String& memberName) const;

    /** The block of a module (0..11), or nullptr. */
    PelImage* getBlock (int module) const noexcept;

    /** The name label of a module's block (0..11), or nullptr. */
    juce::Label* getBlockLabel (int module) const noexcept;

    /** The blocks in chain order. */
    const juce::Array<juce::Component*>& getChainBlocks() const noexcept { return chainBlocks; }

    const juce::Array<juce::Component*>& getElementControls() const noexcept { return elementControls; }
    const juce::Array<juce::Component*>& getAmpControls() const noexcept { return ampControls; }
    /** True while the block editor's controls wait for their deferred refresh. */
    bool isElementRefreshPending() const noexcept { return elementRefreshPending; }
    KrPopupMenu* getEffectModelPopup() const noexcept { return effectModelPopup.get(); }
    juce::Component* getCabinetPage (int irType) const noexcept;
    const juce::String& getIRNameText() const noexcept { return irNameText; }
    const KrEditorModel& getEditorModel() const noexcept { return model; }

protected:
    explicit KrChainEditor (const KrEditorModel& model);

    /** Opens the model's serial/parallel chooser for a path (1 first, 0 second). */
    virtual void showSerialAndParallelPanel (int path) = 0;

private:
    UserDataBase& state() const;

    /** Amplifier types above it are named "NAM" (a neural model); none on models without them. */
    int lastNamedAmpType() const noexcept;
    PelMidiTransmissionBase& protocol() const;
    juce::Component* getMagnifier() const;

    void createChildren();
    void loadPictures();
    void hideAbsentChildren();
    int blockBaseline() const;

    /** The modules that have a block on this model, ascending. */
    std::vector<int> blockModules() const;

    /** The modules of the row, left to right. */
    std::vector<int> rowModules() const;

    /** The module of the selected block (the device's selected module read through the row
        on models that know it as a row position); -1 when none. */
    int selectedModuleNumber() const;

    /** Selects a module's block on the device (as its row position where the model says so)
        and sends the selection. */
    void selectModule (int module);

    /** Stores and sends a selected-module value as it stands. */
    void selectPosition (int value);

    /** True when a hold on the module's block swaps its list. */
    bool canHoldSwap (int module) const;

    /** A block a hold may swap, with the hint the hover shows for it. */
    struct HoldSwap
    {
        juce::Component* block;
        int module;
        const char* hint;
    };

    /** The blocks a hold may swap (CMP, EFX, MOD, RVB). */
    std::array<HoldSwap, 4> holdSwaps() const;

    void showElement (int module, const juce::String& name);
    void buildElement (const DisplayElement& element, int module, int bgX, int bgY, int knobMode,
                       juce::Array<juce::Component*>& target, bool& stop);
    uint8_t controllerOf (const juce::Component& control) const;
    int moduleOfBlock (const juce::Component* block) const;
    juce::Component* blockAt (juce::Point<int> p, const std::vector<juce::Component*>& order) const;
    void showNamedOrPlainBubble (juce::Component* control, const juce::String& value, int placement);
    void showNamedOrParameterBubble (juce::Component* control, const juce::String& value, uint8_t controller, int placement);
    /** A knob's bubble: named, the parameter bubble while the EQ block is selected, or the value. */
    void showKnobBubble (PelKnob* knob, const juce::String& value, uint8_t controller);
    void applyValue (uint8_t controller, int value);
    void toggleModule (int module, const juce::Array<juce::Component*>* lights, bool setAllSameController);
    void handleControlChangeFromDevice (uint8_t controller, uint8_t value);
    void refreshElementControlsLater();
    void holdAction (int module);
    void openCabinetPage();
    void closeBlockEditor();
    void hideBlockEditor();
    juce::Component* blockForModule (int module) const;
    void addOverlay (juce::Component& overlay);

    const KrEditorModel& model;

    juce::String irNameText;
    bool pressPending = false;
    bool dragging = false;
    juce::Component* pressedBlock = nullptr;
    uint8_t micPositionAtPress = 0;
    juce::Component* draggedMicComponent = nullptr;
    juce::Component* pressedControl = nullptr;
    const MicDisplayConfigEntry* micDisplayEntry = nullptr;
    std::unique_ptr<KrPopupMenu> effectModelPopup;
    std::unique_ptr<juce::Component> cabinetParameterPanel;
    std::unique_ptr<juce::Component> customCabinetParameterPanel;
    std::unique_ptr<juce::Component> customCabinetCollectionPanel;
    juce::Array<juce::Component*> elementControls;
    juce::Array<juce::Component*> ampControls;
    juce::Array<juce::Component*> chainBlocks;
    juce::HashMap<juce::Component*, juce::Component*> blockLabels { 101 };
    float dragThreshold = 3.0f;

    /** A deferred refresh of the open editor's controls is scheduled (message thread). */
    bool elementRefreshPending = false;

    /** Counts presses, so a hold armed by an earlier press never acts on a later one. */
    juce::uint32 pressSerial = 0;

    // Children, in declaration (creation and drawing) order.
    std::unique_ptr<PelImage> backgroundImage, chainLineImage, ampImage, ampHeadBackImage, ampAreaCover,
        ampEditorBackground, cabinetImage;
    std::unique_ptr<juce::Label> presetLabel;
    std::unique_ptr<PelImage> cmpBlock, efxBlock, nrBlock, ampBlock, eqBlock, modBlock, dlyBlock, rvbBlock;
    std::unique_ptr<juce::Label> wahLabel, cmpLabel, efxLabel, gateLabel, ampLabel, eqLabel, modLabel, dlyLabel, rvbLabel;
    std::unique_ptr<PelImage> micHolderImage, micImage, ampHeadImage, editorShade, blockEditorBackground, wahBlock;
    std::unique_ptr<juce::Label> irNameField;
    std::unique_ptr<PelImage> irBlock;
    std::unique_ptr<juce::Label> irLabel;
    std::unique_ptr<PelImage> srBlock;
    std::unique_ptr<juce::Label> srLabel;
    std::unique_ptr<PelImage> linkIcon1, linkIcon2;
    std::unique_ptr<PelToggle> userFactoryToggle, sceneButton2, sceneButton1, sceneButton3;
    std::unique_ptr<PelImage> volBlock;
    std::unique_ptr<juce::Label> volLabel;
    std::unique_ptr<PelToggle> copySceneButton, editedMark;
    std::unique_ptr<PelImage> stompImageA, stompImageB, stompImageC;
    std::unique_ptr<PelImageButton> stompButton1, stompButton2, stompButton3;

    std::vector<std::pair<const char*, juce::Component*>> childTable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrChainEditor)
};
