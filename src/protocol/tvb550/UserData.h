#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>

#include "app/core/ModelerConfig.h"
#include "app/core/Singleton.h"
#include "protocol/AppPreferences.h"

/** The TVB-550's device state: the device texts, the 7-byte device-state block, the
    current preset, the 72 stored presets (36 user, 36 factory), which modules the current
    preset holds, the application preferences and the device's two name alphabets.

    Preset layout (103 bytes; the same in the current preset, the store and on the wire):
    0-8 module states, 9 cabinet (0 none, 1-25 built in, 100 user impulse response),
    10 microphone, 11-66 modules 1-8 as a type byte and six parameters each, 67 microphone
    position, 68 name length and 69-86 name codes, 87 impulse-response name length (10 or
    less: the preset holds a user impulse response) and 88-97 its codes, 98 cabinet level,
    99 controller 73, 100-101 tempo nibbles, 102 parameter 74. Parameter ids are the
    device's controller numbers.

    Threads: the protocol object writes the object on the MIDI input thread, panels read and
    change it on the message thread. Every member takes the object's lock (re-entrant), so
    each call is atomic; members returning a pointer into the object return storage that
    lives as long as the object, and callers hold getLock() while using it. Nothing here
    posts on the bus or talks to the device.

    Indexes out of range (module 11 or more, a parameter id without a byte, a preset number
    of 72 or more) are ignored by setters and read as 0, null or an empty text.
*/
class UserData : public Singleton<UserData>,
                 public ModelerConfig::PresetSource
{
public:
    static constexpr int userPresetCount = 36;
    static constexpr int presetCount = 72;
    static constexpr int presetNameLength = 18;
    static constexpr int irNameLength = 10;
    static constexpr int presetNumberThreshold = 40;
    static constexpr int bpmMinimum = 40;
    static constexpr int bpmMaximum = 240;
    static constexpr int parameterMinimum = 0;
    static constexpr int toggleThreshold = 50;
    static constexpr int parameterMaximum = 99;
    static constexpr int noIRNameCount = 20;
    static constexpr int cabinetLevelZero = 20;
    static constexpr int cabinetCount = 26;
    static constexpr int customCabinetValue = 100;

    /** Sizes of the blocks. */
    static constexpr int presetSize = 103;
    static constexpr int deviceStateSize = 7;
    static constexpr int moduleCount = 11;

    /** An encoded preset name (count byte and 18 codes) and impulse-response name (count and 10 codes). */
    static constexpr int encodedPresetNameSize = 1 + presetNameLength;
    static constexpr int encodedIRNameSize = 1 + irNameLength;

    /** Preset byte positions. */
    enum PresetByte : int
    {
        AMP_MODULE = 3,
        CABINET_SELECTION = 9,
        MICROPHONE_SELECTION = 10,
        FIRST_MODULE_GROUP = 11,        ///< module 1's type byte; module m's is 11 + 7 (m - 1)
        MIC_POSITION = 67,
        NAME_COUNT = 68,
        NAME_CODES = 69,
        IR_NAME_COUNT = 87,
        IR_NAME_CODES = 88,
        CABINET_LEVEL = 98,
        CONTROLLER_73 = 99,
        TEMPO_HIGH = 100,
        TEMPO_LOW = 101,
        PARAMETER_74 = 102
    };

    /** Device-state block positions. */
    enum DeviceStateByte : int
    {
        STATE_CURRENT_PRESET = 0,
        STATE_TOGGLE = 1,
        STATE_MASTER_VOLUME = 2,
        STATE_SELECTED_MODULE = 3,
        STATE_ROUTING_MODE = 4,
        STATE_USB_RECORDING = 5,
        STATE_USB_PLAYBACK = 6
    };

    /** Current preset number meaning "none marked". */
    static constexpr int noCurrentPreset = 255;

    /** Module slot state of a module the current preset holds. */
    static constexpr int moduleHeld = 2;

    /** Bytes of one module group in a preset (type byte and six parameters). */
    static constexpr int moduleGroupSize = 7;

    /** Parameter ids (controller numbers) of the module groups and of the extra parameter. */
    static constexpr int firstParameterId = 11;
    static constexpr int lastParameterId = 58;
    static constexpr int parametersPerModule = 6;
    static constexpr int extraParameterId = 74;

    /** The two alphabets, in code order. Preset names use 72 codes; impulse-response names
        use 40 codes plus code 40, which the program writes for "-". */
    static const char* presetNameAlphabet() noexcept;
    static const char* irNameAlphabet() noexcept;
    static constexpr int presetNameCodeCount = 72;
    static constexpr int irNameCodeCount = 41;

    //==============================================================================
    /** Device texts (virtual, the common property pattern of every device-state class). */
    virtual juce::String getDeviceName() const;
    virtual void setDeviceName (juce::String name);
    virtual juce::String getFirmwareVersion() const;
    virtual void setFirmwareVersion (juce::String version);

    /** The object's lock (re-entrant). */
    juce::CriticalSection& getLock() const noexcept { return lock; }

    //==============================================================================
    // Device-state block.

    /** Copies the 7 bytes and sets the bank kind from byte 0. */
    void setDeviceState (const uint8_t* block);

    /** Copy of the block. */
    std::array<uint8_t, deviceStateSize> getDeviceStateBlock() const;

    /** Byte 0 (0-71, 255 none marked); the setter also sets the bank kind. */
    void setCurrentPresetIndex (int index);
    int getCurrentPresetIndex() const override;

    /** 1 while the current preset number is below 36, else 2. */
    int getCurrentPresetBank() const;

    void setDeviceStateByte1 (int value);
    int getDeviceStateByte1() const;
    void setMasterVolume (int value);
    int getMasterVolume() const;
    void setSelectedModule (int module);
    int getSelectedModule() const;
    void setSystemRoutingMode (int mode);
    int getSystemRoutingMode() const;
    void setUsbRecordingLevel (int level);
    int getUsbRecordingLevel() const;
    void setUsbPlaybackLevel (int level);
    int getUsbPlaybackLevel() const;

    //==============================================================================
    // Current preset.

    /** The 103 bytes of the current preset; hold getLock() while using them. */
    uint8_t* getCurrentPreset();

    /** Copy of the current preset. */
    std::array<uint8_t, presetSize> getCurrentPresetCopy() const;

    /** Copies 103 bytes in, marks the modules it holds and renames the custom cabinet. */
    void setCurrentPresetData (const uint8_t* preset);

    /** Preset byte m (modules 0-10); switching the amplifier (3) off also clears the cabinet. */
    void setModuleState (int module, int value);
    int getModuleState (int module) const;

    /** The byte of a parameter id: 11-58 (module groups) or 74. */
    void setParameterValue (int parameterId, int value);
    int getParameterValue (int parameterId) const;

    /** The type byte of a module group, asked with the group's first parameter id; else 0. */
    int getModuleTypeByParameter (int parameterId) const;

    /** Preset byte m of the selected module m when m is 1-8, else 0. */
    int getSelectedModuleType() const;

    void setCurrentPresetCabMicPosition (int position);
    int getCurrentPresetCabMicPosition() const;
    void setCurrentPresetCabLevel (int level);
    int getCurrentPresetCabLevel() const;
    void setCurrentPresetByte99 (int value);

    /** Tempo nibbles as passed; the getter gives high x 16 + low. */
    void setCurrentPresetBpm (int high, int low);
    int getCurrentPresetBpm() const;

    /** Count byte and 18 codes (encodePresetName) to bytes 68-86. */
    void setCurrentPresetName (const uint8_t* encodedName);
    juce::String getCurrentPresetName() const;

    /** Count byte and 10 codes (encodePresetIRName) to bytes 87-97: the impulse-response name. */
    void setCurrentPresetShortName (const uint8_t* encodedName);

    /** The impulse-response name; empty when the preset holds none. */
    juce::String getCurrentPresetShortName() const;

    /** True when the current preset holds a user impulse response (byte 87 at most 10). */
    bool isCurrentPresetShortNameValid() const;

    //==============================================================================
    // Stored presets.

    /** Zeroes the 72 stored presets (a new connection). The port name is not used. True. */
    bool initPresetData (const juce::String& portName);

    /** Stored preset n (103 bytes), null for n outside 0-71; hold getLock() while using it. */
    uint8_t* getPresetData (int n);

    /** Copy of stored preset n; empty for n outside 0-71. */
    std::optional<std::array<uint8_t, presetSize>> getPresetDataCopy (int n) const;

    void setPresetData (int n, const uint8_t* preset);

    /** Makes stored preset n current unless it already is or n is out of range; true when it did. */
    bool selectPreset (int n);

    /** Makes n current, drops the modules the current preset no longer holds and stores it as n. */
    void saveCurrentPreset (int n);

    /** The current preset as saveCurrentPreset would store it (the modules it no longer
        holds dropped), changing nothing. */
    std::array<uint8_t, presetSize> getCurrentPresetAsStored() const;

    void swapPresets (int a, int b);

    /** Copies the current preset's impulse-response name (bytes 87-97) into stored preset n. */
    void copyCurrentPresetIRNameTo (int n);

    /** Factory restore of the user presets: stored preset i - 36 becomes a copy of stored
        preset i for i from 36 to 71, and no preset is marked current. */
    void restoreUserPresetsFromFactory();

    juce::String getPresetName (int n) const;

    /** The impulse-response name of stored preset n: "ir" when its name is empty, empty when
        it holds none or n is out of range. */
    juce::String getPresetIRName (int n) const;

    /** True when stored preset n holds a user impulse response (and for n out of range). */
    bool isPresetShortNameValid (int n) const override;

    /** "1A" .. "9D" for 0-35, the same for 36-71. */
    static juce::String getPresetNumberText (int n);

    //==============================================================================
    // Names.

    /** out[0] = the length (at most 18), out[1..18] the codes of the first 18 characters,
        0 past the end. A character outside the alphabet is written as a space. */
    static void encodePresetName (const juce::String& text, uint8_t* out);

    /** out[0] = the length (at most 10), out[1..10] the codes of the first 10 characters,
        0 past the end. Lower-case letters are written as capitals, "-" as code 40, any
        other character outside the alphabet as a space. */
    static void encodePresetIRName (const juce::String& text, uint8_t* out);

    /** The text of `count` preset-name codes (count clamped to 18); an unknown code reads as a space. */
    static juce::String decodePresetName (int count, const uint8_t* codes);

    /** The text of `count` impulse-response-name codes (count clamped to 10); an unknown code reads as a space. */
    static juce::String decodeIRName (int count, const uint8_t* codes);

    //==============================================================================
    // Module states and preferences.

    void setModuleSlotState (int module, int state);
    int getModuleSlotState (int module) const;

    /** The two preference bytes (knob mode, language); hold getLock() while using them. */
    uint8_t* getAppPreferences();

    /** Writes the two bytes to the settings file; false when nothing could be written. */
    bool saveAppPreferences();

private:
    friend class Singleton<UserData>;
    UserData();
    ~UserData() override;

    static bool isPresetNumber (int n) noexcept { return n >= 0 && n < presetCount; }
    static bool isModule (int m) noexcept { return m >= 0 && m < moduleCount; }
    static int parameterByte (int parameterId) noexcept;

    void markHeldModules();   // lock held
    void refreshCustomCabinetName();

    mutable juce::CriticalSection lock;

    juce::String deviceName;
    juce::String firmwareVersion;
    int bankKind = 1;
    std::array<uint8_t, deviceStateSize> deviceState {};
    std::array<uint8_t, presetSize> currentPreset {};
    std::array<std::array<uint8_t, presetSize>, presetCount> presets {};
    AppPreferences preferences;
    std::array<int, moduleCount> moduleSlotStates {};

    JUCE_DECLARE_NON_COPYABLE (UserData)
};
