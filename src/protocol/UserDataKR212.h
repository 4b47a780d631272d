#pragma once

#include "app/core/Singleton.h"
#include "protocol/UserDataBase.h"

/** Device state of a connected KR212: one 126-byte part per preset, 36 user presets of 72,
    the microphone settings in the system block. */
class UserDataKR212 : public UserDataBase,
                      public Singleton<UserDataKR212>
{
public:
    /** Microphone and AUX IN settings (system bytes 20, 4, 5, 6). */
    void setSystemMicVolume (uint8_t value) { setSystemByte (systemMicVolume, value); }
    uint8_t getSystemMicVolume() const { return getSystemByte (systemMicVolume); }
    void setSystemMicGateThreshold (uint8_t value) { setSystemByte (systemMicGateThreshold, value); }
    uint8_t getSystemMicGateThreshold() const { return getSystemByte (systemMicGateThreshold); }
    void setSystemMicGateDecay (uint8_t value) { setSystemByte (systemMicGateDecay, value); }
    uint8_t getSystemMicGateDecay() const { return getSystemByte (systemMicGateDecay); }
    void setSystemAuxInVolume (uint8_t value) { setSystemByte (systemAuxInVolume, value); }
    uint8_t getSystemAuxInVolume() const { return getSystemByte (systemAuxInVolume); }

    /** Part byte 89, the patch-level position (its low nibble when tagged). */
    uint8_t getCurrentPresetChainLayout() const
    {
        const auto v = getCurrentPartByte (getModel().layout.chainLayout);
        return v >= presetlayout::taggedThreshold ? static_cast<uint8_t> (v & presetlayout::valueNibbleMask) : v;
    }

    /** Part byte 125: the module the expression pedal drives. */
    void setCurrentPresetPedalModule (uint8_t module) { setCurrentPartByte (getModel().layout.pedalModule, module); }
    uint8_t getCurrentPresetPedalModule() const { return getCurrentPartByte (getModel().layout.pedalModule); }

    static constexpr int systemMicVolume = 20;
    static constexpr int systemMicGateThreshold = 4;
    static constexpr int systemMicGateDecay = 5;
    static constexpr int systemAuxInVolume = 6;

private:
    friend class Singleton<UserDataKR212>;
    UserDataKR212() : UserDataBase (kr212Model()) {}
};
