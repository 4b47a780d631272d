#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

#include "transport/PelMessageManager.h"
#include "widgets/PelCustomMenu.h"

class PelMidiTransmissionBase;
class PelToggle;
class UserDataBase;

/** The pedal page of KR212, KR580MK2 and KR916: a picture of the device, labels that open a
    menu of choices (the expression pedal's target; KR916 the CTRL 1 and CTRL 2 functions),
    and on KR580MK2 / KR916 ticks for the footswitch mode, the S3 switch and the wah type.
    A release outside the box closes the page. Message thread only. */
class MicPedalPage : public juce::Component, public juce::PelMessageManagerListener, private juce::Button::Listener
{
public:
    /** Which model's controls the page has. */
    enum class Model
    {
        kr212,
        kr580mk2,
        kr916
    };

    ~MicPedalPage() override;

    /** A text the page writes over its pictures: box headings, the footswitch modes, the wah types. */
    struct Caption
    {
        juce::Rectangle<int> area;
        const char* text;
        bool heading;
    };

    /** The labels that open a menu: the target label, or (KR916) CTRL 1 and CTRL 2. */
    juce::Label* getChoiceLabel (int index) const noexcept;

    /** The ticks: 0..2 footswitch modes, 3 the S3 switch, 4..7 wah types (null if absent). */
    PelToggle* getTick (int index) const noexcept;

    /** The menu last filled for a label (tests read its items). */
    const juce::PopupMenu& getChoiceMenu() const noexcept { return choiceMenu; }

    /** Fills the menu for a label and shows it attached to the label. */
    void showAssignMenu (juce::Component* label);

    /** Applies a menu result for a label (0: dismissed, nothing happens). */
    void applyChoice (juce::Component* label, int result);

    void handleNotification (int id, void* data, int size) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

protected:
    MicPedalPage (Model, PelMidiTransmissionBase&);

private:
    /** The menu a choice comes from: the expression-pedal target, or CTRL 1 or CTRL 2. */
    enum class Choice
    {
        expTarget,
        ctrl1,
        ctrl2
    };

    Choice choiceOf (const juce::Component* label) const noexcept;
    /** Stores and sends a menu result; needs no page, so a choice made in a menu that
        outlives its page still reaches the device (while it is the one the menu was
        opened for). */
    static void applyChoice (Model, PelMidiTransmissionBase&, Choice, int result);

    void buttonClicked (juce::Button*) override;
    void refresh();
    void showWahType();
    static void sendControl (UserDataBase& state, int tableEntry, int value);
    static void writePartByte (UserDataBase& state, int offset, uint8_t value);
    std::unique_ptr<juce::Label> makeLabel (juce::Rectangle<int>);
    std::unique_ptr<juce::ImageComponent> makePicture (const char* resource, juce::Rectangle<int>);
    PelToggle* makeTick (juce::Rectangle<int>, int group, const char* off, const char* on);
    void makeWahTicks (const int* tickX);

    const Model model;
    PelMidiTransmissionBase& protocol;
    UserDataBase& state;
    juce::Rectangle<int> box;
    std::vector<Caption> captions;

    PelCustomMenu choiceMenu { 0 };

    std::vector<std::unique_ptr<juce::Component>> children;
    juce::Label* expTargetLabel = nullptr;
    juce::Label* ctrl1Label = nullptr;
    juce::Label* ctrl2Label = nullptr;
    std::array<PelToggle*, 8> ticks {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MicPedalPage)
};
