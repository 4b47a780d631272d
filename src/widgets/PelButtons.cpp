/*
 * Implements the picture buttons and their reactions to language, mouse and draw mode. The
 * language button registers itself with LanguageManager and rebuilds its picture names from base
 * name plus suffix whenever either changes. The three-picture button keeps an index into its image
 * array and mirrors it in a child image component, while PelButton switches between painting
 * itself and showing a child.
 */
#include "widgets/PelButtons.h"

#include "widgets/WidgetServices.h"

#include "app/LanguageManager.h"

namespace
{
constexpr int plistButtonSide = 50;
constexpr int drawModeText = 1;
constexpr int drawModePicture = 2;
} // namespace

PelButtonLanguage::PelButtonLanguage (const juce::String& componentName) : juce::ImageButton (componentName)
{
    LanguageManager::getInstance()->addButtonLanguage (this);
}

PelButtonLanguage::~PelButtonLanguage()
{
    // A button destroyed after the registry must not bring it back to life, so the instance is
    // only looked up here.
    if (auto* languages = LanguageManager::getInstanceWithoutCreating())
        languages->removeButtonLanguage (this);
}

void PelButtonLanguage::setImageNames (const juce::String& normal, const juce::String& over, const juce::String& down,
                                       const juce::String& suffix)
{
    normalImageName = normal;
    overImageName = over;
    downImageName = down;
    languageSuffix = suffix;
    applyPictures();
}

void PelButtonLanguage::updateLanguage()
{
    languageSuffix = WidgetServices::get().getLanguageImageSuffix();
    applyPictures();
}

void PelButtonLanguage::applyPictures()
{
    const auto clear = juce::Colours::transparentBlack;
    // The final 0 is the alpha threshold for hits: transparent parts of the picture react to the
    // mouse as well.
    setImages (false, true, true,
               loadWidgetImage (normalImageName + languageSuffix), 1.0f, clear,
               loadWidgetImage (overImageName + languageSuffix), 1.0f, clear,
               loadWidgetImage (downImageName + languageSuffix), 1.0f, clear,
               0.0f);
}

PelImageButton::PelImageButton (const juce::String& componentName, const juce::String& text)
    : juce::ImageButton (componentName), tipText (text)
{
}

PelImageButton::~PelImageButton() = default;

void PelImageButton::mouseEnter (const juce::MouseEvent& e)
{
    // The base call can run button callbacks, and one of them may delete this button, so nothing
    // of it is touched afterwards unless the pointer still holds.
    const juce::Component::SafePointer<PelImageButton> self (this);
    juce::Button::mouseEnter (e);
    if (self == nullptr)
        return;

    const auto translated = juce::translate (tipText);
    // An empty translation falls back to the raw hint text.
    WidgetServices::get().showTips (this, translated.isNotEmpty() ? translated : tipText, tipPlacement);
}

PelPlistButton::PelPlistButton() : imageView (std::make_unique<juce::ImageComponent>())
{
    // Lets clicks fall through to the button, whose mouseUp would otherwise not be called.
    imageView->setInterceptsMouseClicks (false, false);
    imageView->setBounds (0, 0, plistButtonSide, plistButtonSide);
    addAndMakeVisible (*imageView);
    setSize (plistButtonSide, plistButtonSide);
}

PelPlistButton::~PelPlistButton() = default;

void PelPlistButton::setImages (juce::Image state0, juce::Image state1, juce::Image state2)
{
    images.clearQuick();
    images.add (state0, state1, state2);
}

// resized() does nothing in this class, so a plain setSize would leave the picture at its old
// size.
void PelPlistButton::setButtonSize (int width, int height)
{
    setSize (width, height);
    imageView->setSize (width, height);
}

void PelPlistButton::setState (juce::int16 index)
{
    if (index < 0 || index >= images.size())
        return;

    state = index;
    imageView->setImage (images.getReference (state));
}

void PelPlistButton::mouseUp (const juce::MouseEvent&)
{
    if (images.isEmpty())
        return;

    // Wraps at the end: with three pictures, state 2 gives 3, which becomes 0.
    const auto next = state + 1;
    state = (juce::int16) (next >= images.size() ? 0 : next);
    imageView->setImage (images.getReference (state));
    // Called last, so a listener that asks getState() gets the new index.
    listeners.call (*this, [this] (Listener& l) { l.plistButtonClicked (this); });
}

PelButton::PelButton (const juce::String& name, const juce::String& tooltip)
    : juce::TextButton (name, tooltip), imageButton (std::make_unique<juce::ImageButton> (juce::String()))
{
    addAndMakeVisible (*imageButton);
}

PelButton::~PelButton() = default;

void PelButton::setDrawMode (int mode)
{
    drawMode = mode;
    // The size has not changed, so the framework would not call this. It lets the child take the
    // button's bounds on entering picture mode.
    resized();
    repaint();
}

void PelButton::resized()
{
    if (drawMode == drawModePicture)
        imageButton->setBounds (getLocalBounds());
}

void PelButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (drawMode != drawModeText)
        return;

    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this,
                             findColour (getToggleState() ? buttonOnColourId : buttonColourId),
                             highlighted, down);
    lf.drawButtonText (g, *this, highlighted, down);
}
