#pragma once

#include "app/core/Singleton.h"
#include "protocol/MicSystemSettings.h"
#include "protocol/UserDataBase.h"

/** Device state of a connected KR212: one 126-byte part per preset, 36 user presets of 72,
    the microphone settings in the system block. */
class UserDataKR212 : public UserDataBase,
                      public MicSystemSettings<UserDataKR212>,
                      public Singleton<UserDataKR212>
{
public:
    /** Part byte 89, the patch-level position (its low nibble when tagged). */
    uint8_t getCurrentPresetChainLayout() const
    {
        const auto v = getCurrentPartByte (getModel().layout.chainLayout);
        return v >= presetlayout::taggedThreshold ? static_cast<uint8_t> (v & presetlayout::valueNibbleMask) : v;
    }

    /** Part byte 125: the module the expression pedal drives. */
    void setCurrentPresetPedalModule (uint8_t module) { setCurrentPartByte (getModel().layout.pedalModule, module); }
    uint8_t getCurrentPresetPedalModule() const { return getCurrentPartByte (getModel().layout.pedalModule); }

private:
    friend class Singleton<UserDataKR212>;
    UserDataKR212() : UserDataBase (kr212Model()) {}
};
