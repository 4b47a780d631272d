#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

#include "widgets/PelListenerList.h"
#include "widgets/PelToggle.h"
#include "widgets/TravelSlots.h"

/** The TVB-550's patch level panel (484 x 280): one LEVEL thumb over a green level bar.
    It knows nothing of the device: it reports to its owner, which stores and sends.
    Listeners hear a drag only when the whole value changes; a double click anywhere sets
    50 and notifies. Message thread only. */
class PelPatchLevelComponent : public juce::Component
{
public:
    /** Hears value changes. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The value changed (drag across a whole step, double click, setValue with notify;
            message thread). */
        virtual void patchLevelChanged (PelPatchLevelComponent* panel) = 0;
    };

    /** Builds the panel; the owner sets the value right after. */
    PelPatchLevelComponent();
    ~PelPatchLevelComponent() override;

    /** Stores the value unchanged, places the thumb (proportion clamped), notify calls the
        listeners; repaints. */
    void setValue (float newValue, bool notify);

    /** The value as stored (not rounded); owners truncate it. */
    float getValue() const noexcept { return value; }

    /** The thumb (for layout checks). */
    const juce::Component& getThumb() const noexcept { return *thumb; }

    /** Listener registration (null and duplicates ignored). */
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void thumbMoved();

    float value = 0.0f;
    float travelStart, travelEnd;
    juce::Image thumbNormalImage, thumbOverImage, thumbDownImage;
    juce::Image backgroundImage;
    juce::Component* draggedThumb = nullptr;
    PelListenerList<Listener> listeners;
    std::unique_ptr<juce::ImageComponent> thumb;
    std::unique_ptr<juce::Label> levelLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelPatchLevelComponent)
};

/** What one model's patch level panel looks like and which controller table entries it
    drives. */
struct PatchLevelModel
{
    int deviceType;
    int width, height;
    const char* backgroundPicture;
    bool hasLevel;      ///< a third (LEVEL) slider
    bool hasPosition;   ///< the pre/post POSITION switch
    int minThumbY, maxThumbY, levelThumbY;
    int minLabelY, maxLabelY, levelLabelY, positionLabelY;
    float travelStart, travelEnd;
    int minEntry, maxEntry, levelEntry, positionEntry;
};

/** Shared design of the per-model patch level panels: MIN and MAX sliders (and LEVEL and
    the POSITION switch where the model has them). Every drag step stores the raw value
    (0..100) in the model's device state, sends it as a control change and shows the value
    in the bubble below the thumb. The owner pushes device values in with the setters.
    Message thread only. */
class PelPatchLevelPanel : public juce::Component, private juce::Button::Listener
{
public:
    ~PelPatchLevelPanel() override;

    /** Place the MIN or MAX thumb from a raw value 0..100 and show its value in the bubble.
        Nothing is stored or sent. */
    void setMinValue (int raw);
    void setMaxValue (int raw);

    /** The thumbs (for layout checks); levelThumb is null on two-slider models. */
    const juce::Component& getMinThumb() const noexcept { return *minThumb; }
    const juce::Component& getMaxThumb() const noexcept { return *maxThumb; }
    const juce::Component* getLevelThumb() const noexcept { return levelThumb.get(); }
    const PelToggleLanguage* getPositionToggle() const noexcept { return positionToggle.get(); }

    /** This panel's model description. */
    const PatchLevelModel& getModel() const noexcept { return model; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

protected:
    explicit PelPatchLevelPanel (const PatchLevelModel&);

    /** Place the LEVEL thumb (three-slider models) from a raw value, with the bubble. */
    void setLevelValue (int raw);

    /** Shows post for 0 and pre otherwise (POSITION switch); nothing is sent. */
    void setPositionValue (int value);

private:
    enum class Slider
    {
        min,
        max,
        level
    };

    void buttonClicked (juce::Button*) override;
    juce::ImageComponent* thumbFor (Slider) const;
    void placeFromRaw (Slider, int raw);
    void thumbMoved (Slider);
    void storeAndSend (int entry, int raw);
    void showShownValue (Slider, double proportion);
    /** Each thumb lit while p lies in it, plain otherwise (none lit without a point). */
    void showHover (std::optional<juce::Point<int>> p);

    const PatchLevelModel& model;
    juce::Image thumbNormalImage, thumbOverImage, thumbDownImage;
    juce::Component* draggedThumb = nullptr;
    std::unique_ptr<juce::ImageComponent> background;
    std::unique_ptr<TravelSlots> slots;
    std::unique_ptr<juce::ImageComponent> minThumb, maxThumb, levelThumb;
    std::unique_ptr<juce::Label> minLabel, maxLabel, levelLabel;
    std::unique_ptr<PelToggleLanguage> positionToggle;
    std::unique_ptr<juce::Label> positionLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelPatchLevelPanel)
};

/** KR58 patch level panel (MIN, MAX; UserDataKR58). */
class PelPatchLevelComponentKR58 : public PelPatchLevelPanel
{
public:
    PelPatchLevelComponentKR58();
};

/** KR58MK2 patch level panel (MIN, MAX; UserDataKR58MK2). */
class PelPatchLevelComponentKR58MK2 : public PelPatchLevelPanel
{
public:
    PelPatchLevelComponentKR58MK2();
};

/** KR212 patch level panel (MIN, MAX, LEVEL and the pre/post POSITION switch). */
class PelPatchLevelComponentKR212 : public PelPatchLevelPanel
{
public:
    PelPatchLevelComponentKR212();
    using PelPatchLevelPanel::setLevelValue;
    using PelPatchLevelPanel::setPositionValue;
};

/** KR580MK2 patch level panel (MIN, MAX, LEVEL). */
class PelPatchLevelComponentKR580MK2 : public PelPatchLevelPanel
{
public:
    PelPatchLevelComponentKR580MK2();
    using PelPatchLevelPanel::setLevelValue;
};

/** KR916 patch level panel (MIN, MAX, LEVEL). */
class PelPatchLevelComponentKR916 : public PelPatchLevelPanel
{
public:
    PelPatchLevelComponentKR916();
    using PelPatchLevelPanel::setLevelValue;
};
