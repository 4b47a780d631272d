#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A component that shows one picture, drawn at half opacity while disabled.
    Message thread only. */
class PelImage : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** Creates an empty picture view named componentName. */
    explicit PelImage (const juce::String& componentName);
    ~PelImage() override;

    /** Shows picture; repaints only when it is a different picture. */
    void setImage (const juce::Image& picture);

    /** Shows picture with a placement; repaints only when either changed. */
    void setImage (const juce::Image& picture, juce::RectanglePlacement placement);

    /** The picture shown (null when none). */
    const juce::Image& getImage() const noexcept { return image; }

    /** How the picture is fitted into the component (centred at first). */
    void setImagePlacement (juce::RectanglePlacement placement);

    /** The current placement. */
    juce::RectanglePlacement getImagePlacement() const noexcept { return placement; }

    /** Opacity used while enabled (1.0 at first); disabled always draws at 0.5. */
    void setImageOpacity (float newOpacity);

    /** Opacity used while enabled. */
    float getImageOpacity() const noexcept { return opacity; }

    void paint (juce::Graphics&) override;

private:
    float opacity = 1.0f;
    juce::Image image;
    juce::RectanglePlacement placement { juce::RectanglePlacement::centred };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelImage)
};

/** A PelImage whose picture follows the interface language: it shows name + the current
    language's picture ending and reloads it on every language change. Registered with the
    language registry from construction to destruction. Message thread only. */
class PelImageLanguage : public PelImage
{
public:
    /** Creates the picture view and registers it for language changes. */
    explicit PelImageLanguage (const juce::String& componentName);
    ~PelImageLanguage() override;

    /** Stores the base name and ending and shows the picture name + languageSuffix. */
    void setImageName (const juce::String& name, const juce::String& languageSuffix);

    /** As setImageName, also setting the placement. */
    void setImageName (const juce::String& name, const juce::String& languageSuffix,
                       juce::RectanglePlacement placement);

    /** Takes the current language's ending and shows name + ending, keeping the placement.
        Called by the language registry on the message thread. */
    void updateLanguage();

    /** The base name without ending. */
    const juce::String& getImageName() const noexcept { return imageName; }

    /** The ending in use ("_png", "_CN_png", ...). */
    const juce::String& getLanguageSuffix() const noexcept { return languageSuffix; }

private:
    juce::String imageName;
    juce::String languageSuffix;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelImageLanguage)
};
