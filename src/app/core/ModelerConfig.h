#pragma once

#include <juce_core/juce_core.h>

#include "app/core/SharedTypes.h"
#include "app/core/Singleton.h"

/** Which device model is connected and what its effect models are called.

    The name of effect type n of a module is entry n of that module's list; the same names
    key the display configurations. Every list but the microphone list starts with "BYPASS".
    The TVB-550 amplifier and cabinet lists are indexed by the device's own numbers, with
    empty names in between.

    Everything here runs on the message thread.
*/
class ModelerConfig : public Singleton<ModelerConfig>
{
public:
    /** What the catalogue reads of the TVB-550 device state to name its custom cabinets.
        The TVB-550 device-state object installs itself with setPresetSource(). */
    class PresetSource
    {
    public:
        virtual ~PresetSource() = default;

        /** The device's current preset number. */
        virtual int getCurrentPresetIndex() const = 0;

        /** True when the stored short name of the preset is usable. */
        virtual bool isPresetShortNameValid (int presetIndex) const = 0;
    };

    /** Empty lists, no port name, device type -1. */
    ModelerConfig();
    virtual ~ModelerConfig();

    /** Picks the model whose name the port name contains ("PEL KR-580V2", "PEL TVB-550",
        "PEL KR-58 MKII", "PEL KR-58", "PEL KR-916", "PEL KR-212", tested in that order),
        sets the device type and refills every list. A name matching none leaves the lists
        empty and the device type unchanged. Always returns true. */
    bool setDevice (const juce::String& portName);

    /** The connected model (DeviceType), -1 before any device was matched. */
    virtual int getDeviceType();

    /** Overrides the stored device type; any number is kept. */
    virtual void setDeviceType (int type);

    /** The port name last given to setDevice(). */
    const juce::String& getPortName() const noexcept { return portName; }

    /** On a TVB-550, names the last cabinet entry (device number 100) after the current
        preset: "CT Britv 30" for presets 36 and 37, "CT Bogv 30" for 38 and 39, "USER"
        otherwise or when the preset's short name is not valid. Does nothing on other models. */
    void updateCustomCabinetName();

    /** True when the TVB-550's current preset is one of 36 to 39 with a valid short name. */
    bool isCustomCabinet() const;

    /** Installs (or with nullptr removes) the TVB-550 preset source; the caller keeps ownership. */
    void setPresetSource (const PresetSource* source) noexcept { presetSource = source; }

    juce::StringArray wahNames;      ///< wah module (0)
    juce::StringArray cmpNames;      ///< compressor module (1)
    juce::StringArray efxNames;      ///< effect module (2)
    juce::StringArray efxNames2;     ///< effect list shown by a block switched to an effect
    juce::StringArray efxNames3;     ///< third effect list (KR916)
    juce::StringArray ampNames;      ///< amplifier module (3)
    juce::StringArray cabNames;      ///< cabinet module (9), ending with "USER" (and "COLLECTION")
    juce::StringArray micNames;      ///< microphones; entry n is microphone n
    juce::StringArray eqNames;       ///< equaliser module (4)
    juce::StringArray nrNames;       ///< noise-gate module (5)
    juce::StringArray modNames;      ///< modulation module (6)
    juce::StringArray modNames2;     ///< modulation list shown by a block switched to modulation
    juce::StringArray dlyNames;      ///< delay module (7)
    juce::StringArray dlyNames2;     ///< delay list shown by a block switched to a delay
    juce::StringArray rvbNames;      ///< reverb module (8)
    juce::StringArray srNames;       ///< send/return module (KR58, KR58MK2)
    juce::StringArray volNames;      ///< patch-level module
    juce::Array<int> cabNumbers;     ///< KR58/KR58MK2: device cabinet number per cabNames position

private:
    void clearLists();

    juce::String portName;
    int deviceType = DEVICE_TYPE_NONE;
    int listedModel = DEVICE_TYPE_NONE; // model whose lists are loaded now
    const PresetSource* presetSource = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ModelerConfig)
};
