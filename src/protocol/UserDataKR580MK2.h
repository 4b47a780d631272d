#pragma once

#include "app/core/Singleton.h"
#include "protocol/MicSystemSettings.h"
#include "protocol/UserDataBase.h"

/** Device state of a connected KR580MK2: the shared design with the KR580MK2 description
    (72 presets of three 126-byte scene parts, 36 user presets), the microphone and AUX IN
    settings, the expression-pedal target shared by every scene and the edit mark. */
class UserDataKR580MK2 : public UserDataBase,
                         public MicSystemSettings<UserDataKR580MK2>,
                         public Singleton<UserDataKR580MK2>
{
public:
    /** Part byte 125, the module the expression pedal drives, written to every scene (with
        byte 124, the rest of the pedal group); posts 24 after 1 ms. */
    void setCurrentPresetPedalModule (uint8_t module)
    {
        {
            const juce::ScopedLock sl (getLock());
            setCurrentPartByte (getModel().layout.pedalModule, module);
        }
        syncPresetGroup (presetlayout::SYNC_SCENE_PEDAL);
    }

    uint8_t getCurrentPresetPedalModule() const { return getCurrentPartByte (getModel().layout.pedalModule); }

    /** The edit mark: true when the current preset differs from the stored copy of the
        current preset number. A number with no stored copy (beyond the presets) reads as
        not edited. */
    bool isCurrentPresetModified() const
    {
        const juce::ScopedLock sl (getLock());
        const auto stored = getPresetCopy (getCurrentPresetIndex());
        return ! stored.empty() && stored != getCurrentPresetCopy();
    }

private:
    friend class Singleton<UserDataKR580MK2>;
    UserDataKR580MK2() : UserDataBase (kr580mk2Model()) {}
};
