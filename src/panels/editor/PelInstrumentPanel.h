#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

#include "app/core/ChainModelRules.h"
#include "transport/PelMessageManager.h"
#include "widgets/PelButtons.h"
#include "widgets/PelFaders.h"
#include "widgets/PelImage.h"
#include "widgets/PelKnob.h"
#include "widgets/PelPatchLevel.h"
#include "widgets/PelToggle.h"

class PelPopupMenu;
struct DisplayElement;

/** The signal-chain editor of a connected TVB-550: the current preset as a fixed row of
    blocks (WAH switch, CMP, EFX, AMP, EQ, NR, MOD, DLY, RVB, PL) whose MOD and DLY blocks
    stand before or after the amplifier by the preset's position flags (dragging one of them
    is the only reordering), the amplifier, cabinet and microphone pictures, the preset's
    number and name and its user impulse-response name. A click opens a block's parameter
    editor (built from the model's display configuration, each control identified by its
    controller number), a right click the effect-model list, a click on the cabinet the
    cabinet page when the preset uses its own impulse response. Every edit is stored in the
    TVB-550 device state and sent at once as a control change on channel 1; changes from
    the device arrive as bus notifications. The main window places it at (246, 0).
    Message thread only. */
class PelInstrumentPanel : public juce::Component,
                           public juce::Button::Listener,
                           public PelKnob::Listener,
                           public PelFaderComponent::Listener,
                           public juce::PelMessageManagerListener,
                           public PelPlistButton::Listener,
                           public PelPatchLevelComponent::Listener,
                           public PelToggle::PelListener,
                           public juce::Label::Listener
{
public:
    PelInstrumentPanel();
    ~PelInstrumentPanel() override;

    static constexpr int editorWidth = 734;
    static constexpr int editorHeight = 735;

    /** Makes the page the cabinet picture opens for the preset's own impulse response
        (the cabinet pop-up; tests may put a page of their own here). */
    static std::unique_ptr<juce::Component> (*makeCabinetPopup)();

    void paint (juce::Graphics&) override;
    void resized() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** 10, 12, 16, 25, 26, 30, 31 (bus, message thread). */
    void handleNotification (int id, void* data, int size) override;
    using juce::PelMessageManagerListener::handleNotification;

    void labelTextChanged (juce::Label*) override;

    // Widget listeners (message thread).
    void buttonClicked (juce::Button*) override;
    void knobValueChanged (PelKnob*) override;
    void knobMouseEnter (PelKnob*) override;
    void faderValueChanged (PelFaderComponent*) override;
    void faderMouseEnter (PelFaderComponent*) override;
    void plistButtonClicked (PelPlistButton*) override;
    void patchLevelChanged (PelPatchLevelComponent*) override;
    void toggleMouseEnter (PelToggle*) override;

    /** Places the row for a layout (0: the layout of where MOD and DLY now stand). */
    void layoutChain (juce::Component* dragged, int layout);

    /** The layout of the preset's position flags, laid out. */
    void applyChainOrder();

    /** Stores and sends the position flags of the current layout. */
    void sendChainOrder();

    /** Everything again from the device state. */
    void refreshAll();

    /** Rebuilds the amplifier editor and the editor of the selected module. */
    void showCurrentBlockElement();

    /** Builds the editor of a module (1-8, 20 PL) for an effect-model name. */
    void showElement (int module, const juce::String& effectName);

    void updateAmpCabinetImages();
    void updateMicImage();
    void updateMicPosition (bool showBubble);

    //==============================================================================
    // For tests

    /** The block of a slot (the WAH switch for the wah slot). */
    juce::Component* getSlotBlock (tvbchain::Slot slot) const noexcept { return blocks[(size_t) slot]; }
    juce::Label* getSlotLabel (tvbchain::Slot slot) const noexcept { return labels[(size_t) slot]; }
    int getChainLayout() const noexcept { return chainLayout; }
    const juce::Array<juce::Component*>& getElementControls() const noexcept { return elementControls; }
    const juce::Array<juce::Component*>& getAmpControls() const noexcept { return ampControls; }
    PelPopupMenu* getEffectModelPopup() const noexcept { return popup.get(); }
    juce::Component* getCabinetPopup() const noexcept { return cabinetPopup.get(); }
    juce::Label& getPresetLabel() const noexcept { return *presetLabel; }
    juce::Label& getIRNameField() const noexcept { return *irNameField; }
    PelToggle& getWahSwitch() const noexcept { return *wahSwitch; }
    juce::Component& getEditorShade() const noexcept { return *editorShade; }
    juce::Component& getBlockEditorBackground() const noexcept { return *blockEditorBackground; }
    juce::Component& getMicImage() const noexcept { return *micImage; }
    juce::Component& getMicHolder() const noexcept { return *micHolder; }
    juce::Component& getCabinetImage() const noexcept { return *cabinetImage; }
    juce::Component& getAmpImage() const noexcept { return *ampImage; }
    juce::Component& getHeadImage() const noexcept { return *headImage; }
    juce::Component& getAmpHeadBackImage() const noexcept { return *ampHeadBackImage; }
    /** The amplifier's editor: its panel, with the amplifier's controls over it. */
    juce::Component& getAmpEditorBackground() const noexcept { return *ampEditorBackground; }

private:
    void buildElement (const DisplayElement& e, int module, juce::Point<int> origin, juce::Array<juce::Component*>& target);
    void clearElementControls (juce::Array<juce::Component*>& list);
    void closeBlockEditor();
    void switchModule (int c, juce::Button* clicked, bool fromImageButton);
    void storeAndSend (int c, int value, int holdMs);
    void placeBlockIcon (juce::Component* block, const juce::Image& icon, const juce::String& name);
    bool updateCabinetImage (juce::String cabinetName, const juce::String& ampName);
    void updateAmpHeadImage (const juce::String& cabinetName, const juce::String& ampName);
    void handleControlChange (int cc, int value);
    void showNamedOrTip (juce::Component* c, const juce::String& value, int placement, bool parameterTip, int controller);
    juce::Component* getMagnifier() const;
    int moduleOfBlock (const juce::Component* block) const;

    int chainLayout = 1;
    juce::String lastIRName;
    bool blockDragged = false;
    juce::Component* draggedBlock = nullptr;
    int micStep = 0;
    bool micConfigured = false;
    juce::Component* micDragTarget = nullptr;
    std::unique_ptr<PelPopupMenu> popup;
    std::unique_ptr<juce::Component> cabinetPopup;
    juce::Array<juce::Component*> elementControls, ampControls;

    std::unique_ptr<PelImage> background, chainLine, ampImage, ampHeadBackImage, ampShade, ampEditorBackground, cabinetImage;
    std::unique_ptr<juce::Label> presetLabel;
    std::unique_ptr<PelImage> cmpBlock, efxBlock, nrBlock, ampBlock, eqBlock, modBlock, dlyBlock, rvbBlock;
    std::unique_ptr<juce::Label> wahLabel, cmpLabel, efxLabel, nrLabel, ampLabel, eqLabel, modLabel, dlyLabel, rvbLabel;
    std::unique_ptr<PelImage> micHolder, micImage, headImage, editorShade, blockEditorBackground;
    std::unique_ptr<PelToggle> wahSwitch;
    std::unique_ptr<juce::Label> irNameField;
    std::unique_ptr<PelImage> plBlock;
    std::unique_ptr<juce::Label> plLabel;

    std::array<juce::Component*, tvbchain::slotCount> blocks {};
    std::array<juce::Label*, tvbchain::slotCount> labels {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelInstrumentPanel)
};
