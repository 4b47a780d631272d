#pragma once

#include <juce_core/juce_core.h>

#include "transport/PEL_MIDI_IO.h"

/** The calls the application shell (main window, top window, CommonCode) makes into the
    device-state and protocol objects of one model.

    Each model with protocol and state objects in this build has one adapter; the shell
    asks findModelDevice for the connected model's and does nothing for a model without
    one. An adapter keeps no state: every call goes to the model's singletons, which are
    created on first use, so the shell calls an adapter only for the connected model.

    Message thread, except where a member says otherwise.
*/
class ModelDevice
{
public:
    virtual ~ModelDevice() = default;

    /** The model's DeviceType. */
    virtual int getDeviceType() const = 0;

    /** First step of identifying a device of this model: rebuilds the device state (the
        preset store, the impulse-response entries) for the port. False when that failed;
        the identification then stops. */
    virtual bool rebuildState (const juce::String& inputPortName) = 0;

    /** Second step, after the catalogue was set to the model: attaches the protocol object
        to the MIDI hub and queues the model's start-up requests, the current preset last,
        whose arrival calls onCurrentPreset (status 2 when complete) on the MIDI input
        thread. */
    virtual void startReadOut (const juce::String& inputPortName, juce::PEL_MIDI_IO::Completion onCurrentPreset) = 0;

    /** Reads a file holding every preset and starts sending them to the device. False when
        the file could not be read; nothing was sent then and the caller tells the user. A
        file the model's own checks refuse (with their own message) counts as handled. */
    virtual bool importAllPresets (const juce::File& file) = 0;

    /** The current preset's tempo in BPM. */
    virtual int getCurrentPresetBpm() = 0;

    /** Stores a tempo (already in the model's range) in the current preset and sends it the
        way the model takes it. */
    virtual void setTempo (int bpm) = 0;

    /** The current preset's name. */
    virtual juce::String getCurrentPresetName() = 0;

    /** Stores a name (already filtered and cut for the model) as the current preset's and,
        on models that take it at once, sends it. */
    virtual void setPresetName (const juce::String& name) = 0;

    /** 1 when the current preset is a user preset, 2 when it is a factory preset. */
    virtual int getCurrentPresetBank() = 0;

    /** The master volume the toolbar shows, or -1 when the model's toolbar shows none. */
    virtual int getMasterVolume() { return -1; }

    /** The interface language saved in the device's application preferences: a LanguageId,
        or anything else (0xFF) when none was chosen. */
    virtual int getSavedLanguage() = 0;

    /** What an incoming control change means for the toolbar. */
    enum class ControlChange
    {
        none,           ///< nothing for the toolbar
        masterVolume,   ///< the master volume: stored; the toolbar shows the value
        tempo           ///< the tempo controller: the toolbar re-reads the tempo
    };

    /** Looks at a control change the device sent (controller, value); a master volume is
        stored in the device state. */
    virtual ControlChange takeControlChange (int controller, int value) = 0;

    /** The value bubble's text of an effect parameter: the controller number on the KR
        family, the parameter id on the TVB-550. */
    virtual juce::String getParameterTip (int controllerOrParameterId) = 0;
};

/** The adapter of a model, or nullptr for a device type no model has. */
ModelDevice* findModelDevice (int deviceType);

/** Puts a stand-in in place of a model's adapter (tests); nullptr removes it. The caller keeps
    ownership. Message thread. */
void setModelDeviceOverride (int deviceType, ModelDevice* device);

/** Shutdown: deletes the protocol objects that exist, in the order TVB-550, KR58, KR58MK2,
    KR916, KR212, KR580MK2 (each detaches itself from the MIDI hub). Creates none. */
void deleteModelProtocolObjects();

/** Shutdown: deletes the device-state objects that exist, same order, then the model
    helpers (the TVB-550's impulse-response packet builder). Creates none. */
void deleteModelStateObjects();
