#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/PelListenerList.h"

/** A vertical picture fader (35 x 120 at first): the top of the travel is the end of the
    range. Dragging needs a press on the thumb and is not snapped; the wheel acts over the
    thumb's column; a double click restores the default. Reports through
    PelFaderComponent::Listener. Message thread only. */
class PelFaderComponent : public juce::Component
{
public:
    /** Hears value changes and the mouse entering. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The value was set with notification (drag, wheel, double click; message thread). */
        virtual void faderValueChanged (PelFaderComponent* fader) = 0;

        /** The mouse entered the fader (message thread). */
        virtual void faderMouseEnter (PelFaderComponent* fader) {}
    };

    /** 35 x 120 with the built-in thumb at the top, range 0..99. */
    PelFaderComponent();
    ~PelFaderComponent() override;

    /** Stores both thumb pictures, sizes the fader, shows the picture of the enabled state
        at half its size at (0, 0) and resets the travel to the new size. The value is not
        re-applied: call setValue afterwards. */
    void setFaderImages (int width, int height, juce::Image thumb, juce::Image thumbDisabled);

    /** Enables or disables, changing only the thumb picture: the mouse still acts. */
    void setFaderEnabled (bool enabled);

    /** Sets the value range; nothing is re-clamped or redrawn. */
    void setRange (float start, float end, float interval);
    const juce::NormalisableRange<float>& getRange() const noexcept { return valueRange; }

    /** Stores the value restored by a double click, clamped to the range. */
    void setDefaultValue (double value);
    double getDefaultValue() const noexcept { return defaultValue; }

    /** Stores the value (unclamped); moveThumb places the thumb; notify calls the listeners
        whether or not the value changed. */
    void setValue (float value, bool moveThumb, bool notify);

    /** The value truncated toward zero. */
    int getValue() const noexcept { return (int) value; }

    /** The stored value as it is. */
    float getExactValue() const noexcept { return value; }

    /** The thumb child (for layout checks). */
    const juce::Component& getThumb() const noexcept { return *thumb; }

    /** Listener registration (null and duplicates ignored). */
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    void showThumbPicture();

    bool dragging = false;
    float thumbX = 0.0f, thumbY = 0.0f;
    float travelTop = 0.0f, travelBottom = 0.0f;
    double defaultValue = 0.0;
    float value = 0.0f;
    juce::NormalisableRange<float> valueRange { 0.0f, 99.0f, 1.0f };
    PelListenerList<Listener> listeners;
    juce::Image thumbImage, thumbDisabledImage;
    std::unique_ptr<juce::ImageComponent> thumb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelFaderComponent)
};

/** Shared design of the two horizontal bars (280 x 18, picture thumb that moves in whole
    value steps, a coloured fill up to the thumb). Message thread only. */
class PelHorizontalBar : public juce::Component
{
public:
    ~PelHorizontalBar() override;

    /** Sets the value range; nothing redrawn. */
    void setRange (double start, double end, double interval);
    const juce::NormalisableRange<float>& getRange() const noexcept { return valueRange; }

    /** Stores the value, moves the thumb to it and repaints; notify calls the listeners. */
    void setValue (int value, bool notify);
    int getValue() const noexcept { return value; }

    /** The thumb child (for layout checks). */
    const juce::Component& getThumb() const noexcept { return *thumb; }

    /** The end of the thumb's travel (width - thumb width). */
    float getTravelEnd() const noexcept { return travelEnd; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    /** What differs between the two bars. */
    struct Design
    {
        float rangeEnd;
        int thumbWidth;
        bool moveThumbWhileDragging;  ///< the settings bar follows the mouse before snapping
    };

    explicit PelHorizontalBar (const Design&);

    /** Calls the bar's own listeners. */
    virtual void notifyValueChanged() = 0;

    /** False turns the mouse off (the IR fader's editable switch). */
    virtual bool acceptsMouse() const { return true; }

    void resizeBar (int width, int height);
    void showNormalThumb();
    void drawBackground (juce::Graphics&);
    void fillBar (juce::Graphics&, float x, float width, float gradientX);

    bool dragging = false;
    float thumbX = 0.0f, thumbY = 0.0f;
    float travelStart = 0.0f, travelEnd = 0.0f;
    int value = 0;
    juce::NormalisableRange<float> valueRange;
    juce::Image backgroundImage, thumbNormalImage, thumbOverImage, thumbDownImage;
    std::unique_ptr<juce::ImageComponent> thumb;

private:
    bool thumbContains (juce::Point<int>) const;
    void placeThumbAtValue();

    const Design design;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelHorizontalBar)
};

/** The impulse-response level bar: 280 x 18, range 0..40, 20 x 18 thumb; fill from the left
    (style 0) or to the right end (style 1); the mouse can be switched off. Reports through
    PelIRFaderComponent::Listener on every drag step and on setValue with notify. */
class PelIRFaderComponent : public PelHorizontalBar
{
public:
    /** Hears value changes. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The value changed by a drag step or setValue with notify (message thread). */
        virtual void irFaderValueChanged (PelIRFaderComponent* fader) = 0;
    };

    /** 280 x 18, editable, fill style 0, value 0, range 0..40, thumb at the left end. */
    PelIRFaderComponent();
    ~PelIRFaderComponent() override;

    /** False makes press, drag and hover do nothing (setValue still works). */
    void setEditable (bool editable);
    bool isEditable() const noexcept { return editable; }

    /** Resizes the bar and recomputes the thumb's travel. */
    void setFaderSize (int width, int height);

    /** 0 fill from the left end to the thumb, 1 from the thumb to the right end, other
        values no fill; takes effect at the next repaint. */
    void setFillStyle (int style) { fillStyle = style; }
    int getFillStyle() const noexcept { return fillStyle; }

    /** Listener registration (null and duplicates ignored). */
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void paint (juce::Graphics&) override;

private:
    void notifyValueChanged() override;
    bool acceptsMouse() const override { return editable; }

    bool editable = true;
    int fillStyle = 0;
    PelListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelIRFaderComponent)
};

/** The settings pages' volume bar: the IR fader's design with range 0..24, a 19 x 18 thumb,
    always editable, fill from the left. Reports through PelSettingVolumeComponent::Listener. */
class PelSettingVolumeComponent : public PelHorizontalBar
{
public:
    /** Hears value changes. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The value changed by a drag step or setValue with notify (message thread). */
        virtual void settingVolumeChanged (PelSettingVolumeComponent* bar) = 0;
    };

    /** 280 x 18, range 0..24. */
    PelSettingVolumeComponent();
    ~PelSettingVolumeComponent() override;

    /** Listener registration (null and duplicates ignored). */
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void paint (juce::Graphics&) override;

private:
    void notifyValueChanged() override;

    PelListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelSettingVolumeComponent)
};

/** A slider with a default value that a double click restores. No panel creates one. */
class PelFader : public juce::Slider
{
public:
    /** Range 0..100 step 1, default 0. */
    explicit PelFader (const juce::String& componentName);

    /** Stores the range, clamps the default into it, sets the value to the default, then
        the slider's range. */
    void setFaderRange (double start, double end, double interval);

    /** Stores the default clamped to the range and sets the value to it. */
    void setDefaultValue (double value);
    double getDefaultValue() const noexcept { return defaultValue; }

    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    double defaultValue = 0.0;
    juce::NormalisableRange<double> range { 0.0, 100.0, 1.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelFader)
};
