/*
 * Paints a toggle either through the look-and-feel or from an off and an on picture, and lets a
 * derived toggle swap those pictures with the language. New pictures pass through setImages, which
 * also sets the size, and paintButton picks one by the toggle state at each repaint. The language
 * variant remembers the picture names, so that updateLanguage can load them again with another
 * ending.
 */
#include "widgets/PelToggle.h"

#include "widgets/WidgetServices.h"

#include "app/LanguageManager.h"

namespace
{
constexpr float disabledOpacity = 0.5f;
}

void PelToggle::LookAndFeelMethods::drawToggleImage (juce::Graphics& g, const juce::Image& picture, int x, int y,
                                                     int width, int height, PelToggle& toggle)
{
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat();
    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (picture.getBounds().toFloat(), area);
    // Must be set before drawing, because JUCE draws an image with the opacity the context
    // currently holds.
    g.setOpacity (toggle.isEnabled() ? 1.0f : disabledOpacity);
    g.drawImageTransformed (picture, transform);
}

PelToggle::PelToggle (const juce::String& componentName) : juce::ToggleButton (componentName) {}

PelToggle::~PelToggle() = default;

void PelToggle::setImages (const juce::Image& off, const juce::Image& on)
{
    offImage = off;
    onImage = on;
    // The size follows the picture shown now. A later change of state does not resize, so a
    // differently sized second picture is stretched to these bounds. An invalid picture has no
    // size and makes the toggle 0 x 0.
    const auto& shown = getToggleState() ? onImage : offImage;
    setSize (shown.getWidth(), shown.getHeight());
    repaint();
}

void PelToggle::setDrawMode (int mode)
{
    drawMode = mode;
    repaint();
}

void PelToggle::mouseEnter (const juce::MouseEvent&)
{
    // The button's own hover handling is left out on purpose: only the listeners hear it.
    listeners.call (*this, [this] (PelListener& l) { l.toggleMouseEnter (this); });
}

void PelToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (drawMode == drawnByLookAndFeel)
    {
        getLookAndFeel().drawToggleButton (g, *this, highlighted, down);
        return;
    }

    if (drawMode == drawnFromPictures)
    {
        const auto& picture = getToggleState() ? onImage : offImage;
        if (picture.isValid())
            drawMethods.drawToggleImage (g, picture, 0, 0, getWidth(), getHeight(), *this);
    }
}

PelToggleLanguage::PelToggleLanguage (const juce::String& componentName) : PelToggle (componentName)
{
    LanguageManager::getInstance()->addToggleLanguage (this);
}

PelToggleLanguage::~PelToggleLanguage()
{
    // Does not create the registry again if it has already gone at shutdown.
    if (auto* languages = LanguageManager::getInstanceWithoutCreating())
        languages->removeToggleLanguage (this);
}

void PelToggleLanguage::setImageNames (const juce::String& offName, const juce::String& onName,
                                       const juce::String& suffix)
{
    // Kept without the ending, so that updateLanguage can join a new one to the same names.
    offImageName = offName;
    onImageName = onName;
    languageSuffix = suffix;
    setImages (loadWidgetImage (offImageName + languageSuffix), loadWidgetImage (onImageName + languageSuffix));
}

void PelToggleLanguage::updateLanguage()
{
    languageSuffix = WidgetServices::get().getLanguageImageSuffix();
    const auto off = loadWidgetImage (offImageName + languageSuffix);
    setImages (off, loadWidgetImage (onImageName + languageSuffix));

    const auto scale = getImageScale();
    // Has to come after setImages, which has just set the full picture size. A 100 x 40 off
    // picture with scale 2 ends at 50 x 20; a scale of zero or less keeps the full size.
    if (scale > 0.0f)
        setBounds (getX(), getY(), (int) ((float) off.getWidth() / scale), (int) ((float) off.getHeight() / scale));
}
