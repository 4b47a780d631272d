#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/core/SharedTypes.h"

class PelToggleLanguage;

/** What a self-sending widget needs of one model's device-state object.

    The patch level, send/return, harmonist, compressor, volume and equaliser widgets store
    their values in the connected model's device state and read it back; this is the slice of
    the device-state classes they use, so the widgets can be tested without the protocol layer.
    Called on the message thread only.
*/
class WidgetModelState
{
public:
    virtual ~WidgetModelState() = default;

    /** The controller number held at an entry of the model's MIDI controller table; 0 for an
        entry past the end of the table. */
    virtual juce::uint8 getControllerAt (int entry) = 0;

    /** The controller of a module parameter (module 101: the module switch of parameter). */
    virtual juce::uint8 getMidiCCNumber (int module, juce::uint8 parameter) = 0;

    /** The current preset's value of the parameter a controller drives. */
    virtual juce::uint8 getCurrentPresetValueByMidiCC (juce::uint8 controller, bool raw) = 0;

    /** Stores a value in the current preset at every place the controller drives; posts
        notification 32 for parameter bytes. Sends nothing. On the TVB-550 this is the
        parameter store (the TVB-550's parameter ids are its controller numbers). */
    virtual void setCurrentPresetMidiCCValue (juce::uint8 controller, juce::uint8 value) = 0;

    /** Stores the master volume of the current preset. Sends nothing. */
    virtual void setMasterVolume (juce::uint8 volume) = 0;
};

/** What the widgets ask of the rest of the program.

    The widgets reach the value bubble, the language, the connected model, the device-state
    objects and the MIDI engine through this one seam, so each widget can be tested with a
    recording stand-in. The defaults are the program's own services: the language comes
    from LanguageManager, the connected model from ModelerConfig, control changes go to the
    engine of the PelMidi hub (dropped while there is none). Two things are plugged in by
    the application: CommonCode installs an implementation whose showTips shows the value
    bubble (the default shows nothing), and getModelState hands out the device-state
    objects (the default has none, so nothing is stored). The language-following widgets
    register with LanguageManager and the live displays with the notification bus
    directly.

    Every call is made on the message thread.
*/
class WidgetServices
{
public:
    virtual ~WidgetServices() = default;

    /** Shows the one value bubble next to owner, on the side given by a
        juce::BubbleComponent placement flag (1 above, 2 below, 4 left, 8 right). Texts ""
        and "nan" show nothing. This is the bubble hook: CommonCode::showTips. */
    virtual void showTips (juce::Component* owner, const juce::String& text, int placement) {}

    /** The picture ending of the current language followed by "_png" ("_png" for English
        and Thai, "_CN_png" for simplified Chinese, ...). */
    virtual juce::String getLanguageImageSuffix();

    /** The current LanguageId (1 English). */
    virtual int getLanguage();

    /** The connected model's DeviceType, DEVICE_TYPE_NONE before a device is matched. */
    virtual int getDeviceType();

    /** The device-state object of a model, or nullptr when there is none for that type. */
    virtual WidgetModelState* getModelState (int deviceType) { return nullptr; }

    /** Queues a control change on the MIDI engine; dropped when the ports are closed. */
    virtual void sendControlChange (int channel, int controller, int value, bool wake, int holdMs, bool coalesce);

    /** Label registry: registers every direct child label of panel that has a component
        name (its language key) and gives it its text and font for the current language;
        removeLabels takes them off again. */
    virtual void addLabels (juce::Component* panel);
    virtual void removeLabels (juce::Component* panel);

    /** The installed implementation, or a do-nothing one. Never null. */
    static WidgetServices& get() noexcept;

    /** Installs (or with nullptr removes) the implementation; the caller keeps ownership and
        removes it before deleting it. */
    static void install (WidgetServices* services) noexcept;
};

/** Prepares a language-following two-picture toggle: draw mode 2, the pictures
    offName + languageSuffix and onName + languageSuffix, size = the off picture / scale
    (position kept), scale kept for language changes, listener added when not null, radio
    group joined when not -1. */
void setupLanguageToggle (PelToggleLanguage* toggle, const juce::String& offName, const juce::String& onName,
                          const juce::String& languageSuffix, int radioGroup, juce::Button::Listener* listener,
                          float scale);

/** Loads a built-in picture by resource name ("." in a file name may be given as "."
    or "_"), decoded once through the image cache; a null image for an unknown name. */
juce::Image loadWidgetImage (const juce::String& resourceName);
