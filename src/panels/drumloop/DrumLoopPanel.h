#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "panels/drumloop/DrumLoopModel.h"
#include "transport/PelMessageManager.h"
#include "widgets/PelButtons.h"
#include "widgets/PelCustomMenu.h"
#include "widgets/PelFaders.h"
#include "widgets/PelKnob.h"
#include "widgets/PelToggle.h"

/** The drum machine and looper page of the KR family (one design, a table per model): a
    light card in the upper right corner over a dark veil. The page keeps no drum state: it
    shows the model's drum and looper blocks, sends every change at once (a control change
    on the controller the MIDI table assigns, or the whole block) and refreshes on the bus
    notifications 44 (blocks changed), 31 (a control change from the device) and 47 (a key).

    The top window owns the page; a click outside the card asks it to close the page.
    Message thread only. */
class DrumLoopPanel : public juce::Component,
                      public juce::Timer,
                      public juce::PelMessageManagerListener,
                      public PelKnob::Listener,
                      public PelIRFaderComponent::Listener,
                      public juce::Label::Listener,
                      public juce::Button::Listener
{
public:
    explicit DrumLoopPanel (const drumloop::Model& model);
    ~DrumLoopPanel() override;

    /** The model table the page was built with. */
    const drumloop::Model& getModel() const noexcept { return model; }

    /** The clock tap tempo measures with, in milliseconds; monotonic by default. Tests give
        their own. */
    void setTapClock (std::function<double()> clock) { tapClock = std::move (clock); }

    /** Clamps, shows, stores and sends a tempo (always sends the drum block). */
    void setTempo (int bpm);

    /** Sets drumPlayButton's pictures from drumRunning. */
    void updateDrumPlayButton();

    /** Shows the looper state: pictures, enablement, captions, blinking. */
    void updateLooperDisplay();

    /** Fills and opens the genre menu at genreLabel. */
    void showGenreMenu();

    /** Applies a genre-menu choice (item id = pattern + 1; 0 or less: dismissed). Touches
        only the device state, the engine and the bus, never a page. */
    static void onGenreMenuResult (const drumloop::Model& model, int result);

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void handleNotification (int id, void* data, int size) override;
    void knobValueChanged (PelKnob*) override;
    void knobMouseEnter (PelKnob*) override {}
    void irFaderValueChanged (PelIRFaderComponent*) override;
    void labelTextChanged (juce::Label*) override;
    void buttonClicked (juce::Button*) override;

    // Children, public for tests and screenshots.
    std::unique_ptr<juce::Component> cardArea;
    std::unique_ptr<juce::Label> drumTitleLabel, tempoTitleLabel, loopTitleLabel, loopLevelTitleLabel;
    std::unique_ptr<juce::Label> genreLabel, tempoLabel;
    std::unique_ptr<juce::ImageButton> drumPlayButton;
    std::unique_ptr<juce::Label> drumKnobCaption, bassKnobCaption, middleKnobCaption, trebleKnobCaption, volKnobCaption;
    std::unique_ptr<PelKnob> drumVolumeKnob, bassKnob, middleKnob, trebleKnob;
    std::unique_ptr<PelIRFaderComponent> loopLevelFader;
    std::unique_ptr<juce::ImageButton> loopRecButton, loopStopButton, loopClearButton, loopUndoButton;
    std::unique_ptr<juce::Label> loopRecCaption, loopStopCaption, loopClearCaption, loopUndoCaption;
    std::unique_ptr<PelToggleLanguage> loopStereoToggle, loopRecordModeToggle;
    std::unique_ptr<PelButtonLanguage> tapButton;

    /** The blink phase of the first looper button. */
    bool isBlinkOn() const noexcept { return blinkOn; }

    /** Names of the patterns (a name's position is its pattern number). */
    const juce::StringArray& getPatternNames() const noexcept { return patternNames; }

    /** The genre menu as last filled. */
    const juce::PopupMenu& getGenreMenu() const noexcept { return genreMenu; }

private:
    UserDataBase& state() const;
    uint8_t controllerOf (drumloop::Controller c) const;
    uint8_t drumByte (int index) const;
    void setDrumByte (int index, uint8_t value);
    uint8_t looperByte (int index) const;
    void setLooperByte (int index, uint8_t value);
    void sendControlChange (drumloop::Controller c, int value) const;
    void refreshAll();
    void handleControlChange (int controller);
    void handleKey (int keyCode);
    void tap();
    int shownTempo() const;
    void fitCaptions();

    juce::Label& makeLabel (std::unique_ptr<juce::Label>& label, const juce::String& key, const juce::String& text,
                            juce::Colour colour, juce::Justification justification);

    const drumloop::Model& model;
    juce::StringArray patternNames;
    PelCustomMenu genreMenu { 0 };
    double lastTapTime = 0.0;
    bool hasTapped = false;
    bool blinkOn = true;
    std::function<double()> tapClock;
    std::vector<std::pair<juce::Label*, float>> captionHeights; ///< every label and its own font height

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumLoopPanel)
};
