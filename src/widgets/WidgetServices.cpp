#include "widgets/WidgetServices.h"

#include "widgets/PelToggle.h"

#include "BinaryData.h"

#include <atomic>

namespace
{
WidgetServices& fallbackServices() noexcept
{
    static WidgetServices none;
    return none;
}

std::atomic<WidgetServices*>& installedServices() noexcept
{
    static std::atomic<WidgetServices*> installed { nullptr };
    return installed;
}
} // namespace

WidgetServices& WidgetServices::get() noexcept
{
    if (auto* s = installedServices().load())
        return *s;
    return fallbackServices();
}

void WidgetServices::install (WidgetServices* services) noexcept
{
    installedServices().store (services);
}

juce::Image loadWidgetImage (const juce::String& resourceName)
{
    if (resourceName.isEmpty())
        return {};

    const auto name = resourceName.replaceCharacter ('.', '_');
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};

    return juce::ImageCache::getFromMemory (data, size);
}

void setupLanguageToggle (PelToggleLanguage* toggle, const juce::String& offName, const juce::String& onName,
                          const juce::String& languageSuffix, int radioGroup, juce::Button::Listener* listener,
                          float scale)
{
    if (toggle == nullptr)
        return;

    constexpr int noRadioGroup = -1;
    const auto off = loadWidgetImage (offName + languageSuffix);
    toggle->setDrawMode (PelToggle::drawnFromPictures);
    toggle->setImageNames (offName, onName, languageSuffix);
    if (scale > 0.0f)
        toggle->setBounds (toggle->getX(), toggle->getY(), (int) ((float) off.getWidth() / scale),
                           (int) ((float) off.getHeight() / scale));
    toggle->setImageScale (scale);
    if (listener != nullptr)
        toggle->addListener (listener);
    if (radioGroup != noRadioGroup)
        toggle->setRadioGroupId (radioGroup, juce::sendNotification);
}
