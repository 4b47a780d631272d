#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "transport/PelMessageManager.h"

/** The port chooser: two lists of the system's MIDI inputs and outputs for picking the
    device's ports by hand when the automatic search found none. The top window opens it
    from its status icon; a click outside its box closes it. Message thread. */
class MidiDevicePanel : public juce::Component,
                        public juce::PelMessageManagerListener,
                        public juce::ComboBox::Listener,
                        public juce::Button::Listener
{
public:
    /** Registers on the bus, builds the lists and fills them. */
    MidiDevicePanel();

    /** Leaves the bus first. */
    ~MidiDevicePanel() override;

    /** Refills both lists from the MIDI engine, each showing the port the engine has open. */
    void refreshDeviceLists();

    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleNotification (int id, void* data, int size) override {}
    using juce::PelMessageManagerListener::handleNotification;

    /** The lists (tests choose from them). */
    juce::ComboBox& getInputBox() noexcept { return inputBox; }
    juce::ComboBox& getOutputBox() noexcept { return outputBox; }

    /** The refresh button. */
    juce::Button& getRefreshButton() noexcept { return refreshButton; }

    /** The white box; a click outside it closes the panel. */
    static juce::Rectangle<int> boxBounds() noexcept { return { 8, 40, 450, 170 }; }

private:
    void fill (juce::ComboBox& box, juce::Array<juce::MidiDeviceInfo>& devices, bool isInput);
    void styleLabel (juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds);
    void styleBox (juce::ComboBox& box, juce::Rectangle<int> bounds);

    juce::Array<juce::MidiDeviceInfo> inputDevices, outputDevices;
    juce::Component background;
    juce::Label titleLabel, inputLabel, outputLabel;
    juce::ComboBox inputBox, outputBox;
    juce::ImageButton refreshButton;
    juce::LookAndFeel_V4 listLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDevicePanel)
};
