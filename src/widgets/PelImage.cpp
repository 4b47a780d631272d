/*
 * Draws one picture fitted into a component, and adds a variant that reloads its picture by name
 * when the language changes. The variant builds the file name from a base name and an ending, then
 * goes through the base class's setImage, which decides whether to repaint.
 */
#include "widgets/PelImage.h"

#include "widgets/WidgetServices.h"

#include "app/LanguageManager.h"

namespace
{
constexpr float disabledOpacity = 0.5f;
}

PelImage::PelImage (const juce::String& componentName) : juce::Component (componentName) {}

PelImage::~PelImage() = default;

void PelImage::setImage (const juce::Image& picture)
{
    // juce::Image compares the shared pixel data, not the contents, so a picture edited in place
    // counts as unchanged and needs its own repaint.
    if (picture != image)
    {
        image = picture;
        repaint();
    }
}

void PelImage::setImage (const juce::Image& picture, juce::RectanglePlacement newPlacement)
{
    if (picture != image || newPlacement != placement)
    {
        image = picture;
        placement = newPlacement;
        repaint();
    }
}

void PelImage::setImagePlacement (juce::RectanglePlacement newPlacement)
{
    if (newPlacement != placement)
    {
        placement = newPlacement;
        repaint();
    }
}

void PelImage::setImageOpacity (float newOpacity)
{
    opacity = newOpacity;
    repaint();
}

void PelImage::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;

    // The disabled opacity replaces the set one and is not multiplied with it: 0.8 becomes 0.5,
    // not 0.4.
    g.setOpacity (isEnabled() ? opacity : disabledOpacity);
    g.drawImage (image, getLocalBounds().toFloat(), placement);
}

PelImageLanguage::PelImageLanguage (const juce::String& componentName) : PelImage (componentName)
{
    LanguageManager::getInstance()->addImageLanguage (this);
}

PelImageLanguage::~PelImageLanguage()
{
    // Avoids creating the manager anew just to unregister when it has already been destroyed.
    if (auto* languages = LanguageManager::getInstanceWithoutCreating())
        languages->removeImageLanguage (this);
}

void PelImageLanguage::setImageName (const juce::String& name, const juce::String& suffix)
{
    imageName = name;
    languageSuffix = suffix;
    setImage (loadWidgetImage (imageName + languageSuffix));
}

void PelImageLanguage::setImageName (const juce::String& name, const juce::String& suffix,
                                     juce::RectanglePlacement newPlacement)
{
    imageName = name;
    languageSuffix = suffix;
    setImage (loadWidgetImage (imageName + languageSuffix), newPlacement);
}

void PelImageLanguage::updateLanguage()
{
    languageSuffix = WidgetServices::get().getLanguageImageSuffix();
    setImage (loadWidgetImage (imageName + languageSuffix), getImagePlacement());
}
