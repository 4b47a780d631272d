#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/PelListenerList.h"

/** A toggle button drawn either by the look-and-feel (draw mode 1) or from its own off and
    on pictures (draw mode 2). Clicks are reported through juce::Button::Listener; the mouse
    entering is reported through PelToggle::PelListener. Its owner may store a number in it
    (the element type). Message thread only. */
class PelToggle : public juce::ToggleButton
{
public:
    /** Hears the mouse entering the toggle. */
    class PelListener
    {
    public:
        virtual ~PelListener() = default;

        /** The mouse entered toggle (message thread). */
        virtual void toggleMouseEnter (PelToggle* toggle) {}
    };

    /** How a toggle draws its picture; each toggle owns one default implementation. */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        /** Draws picture stretched into (x, y, width, height), at opacity 1.0 while the
            toggle is enabled and 0.5 while it is not. */
        virtual void drawToggleImage (juce::Graphics& g, const juce::Image& picture, int x, int y, int width,
                                      int height, PelToggle& toggle);
    };

    /** Draw modes. */
    enum DrawMode
    {
        drawnByLookAndFeel = 1,
        drawnFromPictures = 2
    };

    /** A toggle without pictures, drawn by the look-and-feel. */
    explicit PelToggle (const juce::String& componentName);
    ~PelToggle() override;

    /** Stores both pictures, sizes the toggle to the picture of its current state (full
        pixel size) and repaints. */
    void setImages (const juce::Image& off, const juce::Image& on);

    /** The off and on pictures. */
    const juce::Image& getOffImage() const noexcept { return offImage; }
    const juce::Image& getOnImage() const noexcept { return onImage; }

    /** 1 drawn by the look-and-feel, 2 from the pictures, anything else not drawn. */
    virtual int getDrawMode() const { return drawMode; }
    virtual void setDrawMode (int mode);

    /** A number the owning panel stores and reads back (the display element type). */
    virtual int getElementType() const { return elementType; }
    virtual void setElementType (int type) { elementType = type; }

    /** Listener registration (null and duplicates ignored; see PelListenerList). */
    void addPelListener (PelListener* listener) { listeners.add (listener); }
    void removePelListener (PelListener* listener) { listeners.remove (listener); }

    void mouseEnter (const juce::MouseEvent&) override;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    PelListenerList<PelListener> listeners;
    juce::Image offImage, onImage;
    LookAndFeelMethods drawMethods;
    int drawMode = drawnByLookAndFeel;
    int elementType = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelToggle)
};

/** A PelToggle whose two pictures follow the interface language. On every language change
    it reloads off name + ending and on name + ending and resizes itself to the off
    picture's size divided by its scale divisor, keeping its position. Registered with the
    language registry from construction to destruction. Message thread only. */
class PelToggleLanguage : public PelToggle
{
public:
    /** Creates the toggle (scale divisor 1.0) and registers it for language changes. */
    explicit PelToggleLanguage (const juce::String& componentName);
    ~PelToggleLanguage() override;

    /** Stores the names and ending and shows off + ending / on + ending (PelToggle::setImages). */
    void setImageNames (const juce::String& offName, const juce::String& onName, const juce::String& languageSuffix);

    /** Reloads both pictures with the current language's ending and resizes (see class).
        Called by the language registry on the message thread. */
    void updateLanguage();

    /** The divisor applied to the picture size on a language change. */
    virtual float getImageScale() const { return imageScale; }
    virtual void setImageScale (float scale) { imageScale = scale; }

    /** The ending in use. */
    const juce::String& getLanguageSuffix() const noexcept { return languageSuffix; }

private:
    juce::String offImageName, onImageName, languageSuffix;
    float imageScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelToggleLanguage)
};
