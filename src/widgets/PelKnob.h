#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/PelImage.h"
#include "widgets/PelListenerList.h"

/** The general rotary knob: draws a frame of a filmstrip chosen from its value (display
    mode 2; mode 1 turns a pointer picture over a background picture), changes the value by
    circular (drag mode 1) or linear drag, wheel and double click, and reports through
    PelKnob::Listener. Knows nothing of MIDI; its owner applies what the user does.
    Angles are measured from 6 o'clock, clockwise. Message thread only. */
class PelKnob : public juce::Component
{
public:
    /** Hears value changes and the mouse entering. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The value was set with notification: every drag step, wheel step, double-click
            reset and setValue with notify, changed or not (message thread). */
        virtual void knobValueChanged (PelKnob* knob) = 0;

        /** The mouse entered the knob (message thread). */
        virtual void knobMouseEnter (PelKnob* knob) = 0;
    };

    /** Drag and display modes. */
    enum
    {
        circularDrag = 1,
        pointerDisplay = 1,
        filmstripDisplay = 2
    };

    /** Range 0..100 step 1, circular drag, display mode 1, angles 0..360; no size. */
    PelKnob();
    /** As PelKnob() with a component name. */
    explicit PelKnob (const juce::String& componentName);
    ~PelKnob() override;

    /** Sets the value range; widens the range limits to cover it. Value and default are
        not re-clamped. */
    void setRange (double start, double end, double interval);

    /** Sets the range limits; nothing else reads them. */
    void setRangeLimits (double start, double end, double interval);

    /** The value range. */
    const juce::NormalisableRange<double>& getRange() const noexcept { return valueRange; }
    const juce::NormalisableRange<double>& getRangeLimits() const noexcept { return rangeLimits; }

    /** Stores the value restored by a double click, clamped to the range now in force. */
    void setDefaultValue (double value);
    double getDefaultValue() const noexcept { return defaultValue; }

    /** Angular travel in degrees (each clamped to 0..360); no redraw. */
    void setStartAngle (float degrees);
    void setEndAngle (float degrees);
    float getStartAngle() const noexcept { return startAngle; }
    float getEndAngle() const noexcept { return endAngle; }

    /** 1 circular drag, anything else linear. */
    void setDragMode (int mode) { dragMode = mode; }
    int getDragMode() const noexcept { return dragMode; }

    /** 1 pointer over background (children shown), 2 filmstrip (children hidden). */
    void setDisplayMode (int mode);
    int getDisplayMode() const noexcept { return displayMode; }

    /** Frames in one filmstrip row (12). */
    void setFramesPerRow (juce::int16 frames) { framesPerRow = frames; }
    juce::int16 getFramesPerRow() const noexcept { return framesPerRow; }

    /** Replaces the knob's copy of the filmstrip and repaints. */
    void setFilmstripImage (const juce::Image& filmstrip);

    /** Display mode 1 pictures: each non-null picture with a size is shown at its size,
        otherwise its child is hidden; then the children are laid out. */
    void setImages (const juce::Image* pointer, const juce::Image* background);

    /** Snaps the value to the range and step, stores it and redraws; with notify, calls
        every listener whether or not the value changed. */
    void setValue (float value, bool notify);
    float getValue() const noexcept { return value; }

    /** Enables or disables the knob together with its two child pictures. */
    void setKnobEnabled (bool enabled);

    /** The filmstrip frame the knob shows now (display mode 2). */
    int getCurrentFrame() const noexcept;

    /** Listener registration (null and duplicates ignored). */
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void rotatePointer (double angle);
    void notifyListeners();

    float value = 0.0f;
    double lastAngle = 0.0;
    double valueAtMouseDown = 0.0;
    double valueWhenLastDragged = 0.0;
    double defaultValue = 0.0;
    juce::NormalisableRange<double> rangeLimits { 0.0, 100.0, 1.0 };
    juce::NormalisableRange<double> valueRange { 0.0, 100.0, 1.0 };
    int dragMode = circularDrag;
    int displayMode = pointerDisplay;
    float startAngle = 0.0f, endAngle = 360.0f;
    double startAngleRadians, endAngleRadians;
    std::unique_ptr<PelImage> backgroundImage;
    std::unique_ptr<PelImage> pointerImage;
    juce::Image filmstrip;
    juce::int16 framesPerRow = 12;
    juce::Point<float> mouseDownPosition;
    PelListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelKnob)
};

/** A small knob (50 x 75) with a fixed 0..100 range and a filmstrip of 10 x 5 frames,
    changed by linear drag, wheel and double click; reports through PelSideKnob::Listener.
    Message thread only. */
class PelSideKnob : public juce::Component
{
public:
    /** Hears value changes and the mouse entering. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The value was set with notification (drag, wheel, double click; message thread). */
        virtual void sideKnobValueChanged (PelSideKnob* knob) = 0;

        /** The mouse entered the knob (message thread). */
        virtual void sideKnobMouseEnter (PelSideKnob* knob) {}
    };

    /** A 50 x 75 knob at value 0. */
    PelSideKnob();
    ~PelSideKnob() override;

    /** Replaces the knob's copy of the filmstrip and repaints. */
    void setFilmstripImage (const juce::Image& filmstrip);

    /** Stores the value restored by a double click, clamped to 0..100. */
    void setDefaultValue (double value);
    double getDefaultValue() const noexcept { return defaultValue; }

    /** Stores the value as it is (drawing is limited to the frames), repaints, and with
        notify calls every listener. */
    void setValue (int value, bool notify);
    int getValue() const noexcept { return value; }

    /** The frame the knob shows now (0..49). */
    int getCurrentFrame() const noexcept;

    /** Listener registration (null and duplicates ignored). */
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

private:
    int value = 0;
    double defaultValue = 0.0;
    double valueAtMouseDown = 0.0;
    double valueWhenLastDragged = 0.0;
    juce::Point<float> mouseDownPosition;
    juce::Image filmstrip;
    PelListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelSideKnob)
};
