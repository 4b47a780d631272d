/*
 * Gives the widgets one access point to the language, the device type, the MIDI engine and the
 * built-in pictures. Callers go through get(), which returns the object last passed to install()
 * or a plain WidgetServices, so a virtual call lands either in an override or in the defaults
 * below. The picture helpers stand apart from that object: setupLanguageToggle uses
 * loadWidgetImage to size a toggle from its off picture.
 */
#include "widgets/WidgetServices.h"

#include "widgets/PelToggle.h"

#include "app/LanguageManager.h"
#include "app/core/ModelerConfig.h"
#include "transport/PelMidi.h"

#include "BinaryData.h"

#include <atomic>

namespace
{
WidgetServices& fallbackServices() noexcept
{
    // Built on the first call, so get() has an object to return however early it is called.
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
    // One load serves both the test and the dereference, so an install (nullptr) in between cannot
    // turn the result null.
    if (auto* s = installedServices().load())
        return *s;
    return fallbackServices();
}

void WidgetServices::install (WidgetServices* services) noexcept
{
    installedServices().store (services);
}

juce::String WidgetServices::getLanguageImageSuffix()
{
    // Goes through the virtual getLanguage(), so an override of the language alone changes the
    // suffix too.
    return LanguageManager::getImageSuffix (getLanguage());
}

int WidgetServices::getLanguage() { return LanguageManager::getInstance()->getLanguage(); }

int WidgetServices::getDeviceType() { return ModelerConfig::getInstance()->getDeviceType(); }

void WidgetServices::sendControlChange (int channel, int controller, int value, bool wake, int holdMs, bool coalesce)
{
    // Without a hub there is no open port, and the engine would drop the change anyway.
    if (auto* hub = PelMidi::getInstanceWithoutCreating())
        if (hub->engine != nullptr)
            hub->engine->sendControlChange (channel, controller, value, wake, holdMs, coalesce);
}

void WidgetServices::addLabels (juce::Component* panel) { LanguageManager::getInstance()->addLabels (panel); }

void WidgetServices::removeLabels (juce::Component* panel)
{
    // Panels may outlive the language manager at shutdown.
    if (auto* languages = LanguageManager::getInstanceWithoutCreating())
        languages->removeLabels (panel);
}

juce::Image loadWidgetImage (const juce::String& resourceName)
{
    if (resourceName.isEmpty())
        return {};

    // Resources are looked up with underscores: "off.png" becomes "off_png".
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
    // Loaded here only to measure it; the toggle itself is given the names. A picture that is not
    // found measures 0 x 0, and so does the toggle when scale is positive.
    const auto off = loadWidgetImage (offName + languageSuffix);
    toggle->setDrawMode (PelToggle::drawnFromPictures);
    toggle->setImageNames (offName, onName, languageSuffix);
    // A 120 pixel wide picture at scale 2 gives a width of 60; a scale of 0 or less leaves the
    // bounds alone and avoids the division.
    if (scale > 0.0f)
        toggle->setBounds (toggle->getX(), toggle->getY(), (int) ((float) off.getWidth() / scale),
                           (int) ((float) off.getHeight() / scale));
    toggle->setImageScale (scale);
    if (listener != nullptr)
        toggle->addListener (listener);
    // Joining with sendNotification means that a toggle already on switches off the others in its
    // group and their listeners hear of it.
    if (radioGroup != noRadioGroup)
        toggle->setRadioGroupId (radioGroup, juce::sendNotification);
}
