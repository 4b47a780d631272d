#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/PelListenerList.h"
#include "widgets/WidgetServices.h"

#include "transport/PelMessageManager.h"

/** Module and parameter index read from a control's component ID ("<module> <parameter>");
    a missing part counts as 0. */
struct ControlId
{
    int module = 0;
    int parameter = 0;

    /** Parses a component ID. */
    static ControlId parse (const juce::String& componentId);
};

/** A frame name from a pattern with one integer field ("AmpParts_Tube_%04d_png", frame 3
    gives "AmpParts_Tube_0003_png"); empty when the pattern holds anything else that
    printf would read. */
juce::String formatFrameName (const juce::String& pattern, int frame);

/** The glowing power-amp tube of the amplifier panels: its frame follows one parameter of
    the current preset (named by the component ID), refreshed on notification 32 for that
    parameter's controller. Updates only on KR58 and KR58MK2. Message thread only. */
class PelAmpTubeComponent : public juce::Component, public juce::PelMessageManagerListener
{
public:
    /** 41 x 61, on the bus until destroyed. */
    PelAmpTubeComponent();
    ~PelAmpTubeComponent() override;

    /** Loads frames 0 .. frameCount - 1 named by nameFormat; the component takes half the
        size of the pictures. */
    void setImages (double frameCount, const juce::String& nameFormat);

    /** Shows the frame for the parameter's current value. */
    void updateFromPreset();

    /** The frame shown now, -1 for none. */
    int getCurrentFrame() const noexcept { return currentFrame; }

    /** Notification 32 for the parameter's controller refreshes the picture (message thread). */
    void handleNotification (int id, void* data, int size) override;
    using juce::PelMessageManagerListener::handleNotification;

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    int controllerNumber (WidgetModelState&) const;

    juce::Array<juce::Image> frames;
    juce::NormalisableRange<double> frameRange { 0.0, 20.0, 1.0 };
    std::unique_ptr<juce::ImageComponent> tubeImage;
    int currentFrame = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelAmpTubeComponent)
};

/** The harmonist's key display (51 x 79): an LED showing one of 12 keys and left/right
    buttons that step the key (no wrap), send it and store it. Message thread only. */
class PelHarmonyLEDComponent : public juce::Component, private juce::Button::Listener
{
public:
    /** Builds the display for a DeviceType (which picks the key pictures). */
    explicit PelHarmonyLEDComponent (int deviceType);
    ~PelHarmonyLEDComponent() override;

    /** Shows key index; a value outside 0..11 from the device is kept within the keys.
        Sends nothing. */
    void setKey (int index);
    int getKey() const noexcept { return keyIndex; }

    /** The controller of the key on the TVB-550 (other models look it up from the ID). */
    void setCCNumber (int cc) { ccNumber = cc; }
    int getCCNumber() const noexcept { return ccNumber; }

    /** Enables or disables the display; the LED shows only while enabled. */
    void setActive (bool on);

    /** The two buttons and the LED (for tests and layout checks). */
    juce::Button& getLeftButton() noexcept { return *leftButton; }
    juce::Button& getRightButton() noexcept { return *rightButton; }
    const juce::ImageComponent& getLed() const noexcept { return *ledImage; }

    void paint (juce::Graphics&) override {}
    void resized() override {}

private:
    void buttonClicked (juce::Button*) override;

    int deviceType;
    int ccNumber = 0;
    int keyIndex = 0;
    int minKey = 0;
    int maxKey = 11;
    juce::Array<juce::Image> ledImages;
    std::unique_ptr<juce::ImageComponent> background;
    std::unique_ptr<juce::ImageButton> leftButton;
    std::unique_ptr<juce::ImageButton> rightButton;
    std::unique_ptr<juce::ImageComponent> ledImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelHarmonyLEDComponent)
};

/** The wah pedal (51 x 61): its frame follows a 0..100 position that the user drags (0.005
    per pixel) or scrolls (one step per event); reports through PelWahComponent::Listener.
    Message thread only. */
class PelWahComponent : public juce::Component
{
public:
    /** Hears position changes. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The position was set with notification (drag, wheel; message thread). */
        virtual void wahValueChanged (PelWahComponent* wah) = 0;
    };

    /** 51 x 61 without frames. */
    PelWahComponent();
    ~PelWahComponent() override;

    /** Loads frames 0 .. frameCount - 1 named by nameFormat; the component takes half the
        size of the pictures. */
    void setImages (double frameCount, const juce::String& nameFormat);

    /** Stores the position, shows its frame, and with notify calls the listeners. */
    void setValue (int value, bool notify);
    int getValue() const noexcept { return value; }

    /** The frame shown now, -1 for none. */
    int getCurrentFrame() const noexcept { return currentFrame; }

    /** Listener registration (null and duplicates ignored). */
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override {}
    void resized() override {}

private:
    int value = 0;
    juce::Array<juce::Image> frames;
    juce::NormalisableRange<double> frameRange { 0.0, 29.0, 1.0 };
    double dragStartValue = 0.0;
    double dragValue = 0.0;
    juce::Point<float> mouseDownPosition;
    PelListenerList<Listener> listeners;
    std::unique_ptr<juce::ImageComponent> background;
    std::unique_ptr<juce::ImageComponent> pedalImage;
    int currentFrame = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelWahComponent)
};

/** A column of nine lights (18 x 189) showing a level as 0 to 5 lights from the middle,
    upward when the mode is not 0 and downward when it is; follows two controllers through
    notification 32. Message thread only. */
class PelWahmmyLightComponent : public juce::Component, public juce::PelMessageManagerListener
{
public:
    /** The nine dark lights, on the bus until destroyed. */
    PelWahmmyLightComponent();
    ~PelWahmmyLightComponent() override;

    /** Controllers whose values are the level and the mode. */
    void setLevelCCNumber (int cc) { levelCCNumber = cc; }
    void setModeCCNumber (int cc) { modeCCNumber = cc; }
    int getLevelCCNumber() const noexcept { return levelCCNumber; }
    int getModeCCNumber() const noexcept { return modeCCNumber; }

    /** Store the value and refresh the lights. */
    void setLevel (int level);
    void setMode (int mode);

    /** Shows the lights for the current level and mode. */
    void refreshLights();

    /** Which lights are lit now, top to bottom. */
    juce::Array<bool> getLitLights() const;

    /** Notification 32 for the level or mode controller (message thread). */
    void handleNotification (int id, void* data, int size) override;
    using juce::PelMessageManagerListener::handleNotification;

    void paint (juce::Graphics&) override {}
    void resized() override {}

private:
    int levelCCNumber = 0;
    int modeCCNumber = 0;
    int level = 0;
    int mode = 0;
    juce::Array<juce::ImageComponent*> allLights, upLights, downLights;
    std::vector<std::unique_ptr<juce::ImageComponent>> lights;
    juce::Array<bool> lit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelWahmmyLightComponent)
};
