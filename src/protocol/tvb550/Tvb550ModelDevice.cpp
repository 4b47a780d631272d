/*
 * Adapts the general ModelDevice interface to one device by forwarding each call to singletons:
 * UserData holds the preset and device state, PelMidiTransmission exchanges messages with the
 * hardware. Getters read the stored state and send nothing. A tempo change goes to both, while a
 * new preset name changes only the stored state. The adapter keeps no data of its own.
 */
#include "protocol/tvb550/Tvb550ModelDevice.h"

#include "app/core/ParameterTips.h"
#include "app/core/SharedTypes.h"
#include "protocol/tvb550/IRPacketBuilder.h"
#include "protocol/tvb550/PelMidiTransmission.h"
#include "protocol/tvb550/UserData.h"

namespace
{
constexpr int nibbleBits = 4;
constexpr int nibbleMask = 15;

/** The equaliser module, whose parameters the bubble shows in decibels while it is edited. */
constexpr int equaliserModule = 4;
constexpr int equaliserOn = 1;
} // namespace

int Tvb550ModelDevice::getDeviceType() const { return DEVICE_TYPE_TVB550; }

bool Tvb550ModelDevice::rebuildState (const juce::String& inputPortName)
{
    return UserData::getInstance()->initPresetData (inputPortName);
}

void Tvb550ModelDevice::startReadOut (const juce::String& inputPortName, juce::PEL_MIDI_IO::Completion onCurrentPreset)
{
    PelMidiTransmission::getInstance()->startUpReadOut (inputPortName, std::move (onCurrentPreset));
}

// The TVB-550's reader shows its own hints for files of another product or version.
bool Tvb550ModelDevice::importAllPresets (const juce::File& file)
{
    PelMidiTransmission::getInstance()->importAllPreset (file);
    // True means the import was handed over, not that it succeeded; the call above returns no
    // result.
    return true;
}

int Tvb550ModelDevice::getCurrentPresetBpm() { return UserData::getInstance()->getCurrentPresetBpm(); }

void Tvb550ModelDevice::setTempo (int bpm)
{
    // Clamping comes before the split because two nibbles carry only 8 bits. A tempo of 120
    // becomes high 7 and low 8, as 7 x 16 + 8 = 120.
    bpm = juce::jlimit (UserData::bpmMinimum, UserData::bpmMaximum, bpm);
    const int high = (bpm >> nibbleBits) & nibbleMask;
    const int low = bpm & nibbleMask;

    // State and device receive the same nibble pair, so both hold the clamped tempo rather than
    // the value passed in.
    UserData::getInstance()->setCurrentPresetBpm (high, low);
    PelMidiTransmission::getInstance()->setBPM (high, low);
}

juce::String Tvb550ModelDevice::getCurrentPresetName() { return UserData::getInstance()->getCurrentPresetName(); }

void Tvb550ModelDevice::setPresetName (const juce::String& name)
{
    // The TVB-550 takes a new name with the next save; nothing is sent now.
    uint8_t encoded[UserData::encodedPresetNameSize] {};
    UserData::encodePresetName (name, encoded);
    UserData::getInstance()->setCurrentPresetName (encoded);
}

int Tvb550ModelDevice::getCurrentPresetBank() { return UserData::getInstance()->getCurrentPresetBank(); }

int Tvb550ModelDevice::getMasterVolume() { return UserData::getInstance()->getMasterVolume(); }

int Tvb550ModelDevice::getSavedLanguage()
{
    auto* state = UserData::getInstance();
    // The lock covers the read of the shared preferences; the value is copied into the return
    // value before the lock is released.
    const juce::ScopedLock sl (state->getLock());
    return state->getAppPreferences()[1];
}

ModelDevice::ControlChange Tvb550ModelDevice::takeControlChange (int controller, int value)
{
    // Any other controller leaves the state untouched, and none tells the caller that nothing was
    // taken here.
    if (controller != masterVolumeController)
        return ControlChange::none;

    UserData::getInstance()->setMasterVolume (value);
    return ControlChange::masterVolume;
}

juce::String Tvb550ModelDevice::getParameterTip (int parameterId)
{
    auto* state = UserData::getInstance();
    // Both conditions are needed: with the equaliser selected but switched off, the flag is false.
    const bool equaliserEdited = state->getSelectedModule() == equaliserModule
                                 && state->getModuleState (equaliserModule) == equaliserOn;
    return ParameterTips::textForTvb550 (state->getParameterValue (parameterId), equaliserEdited);
}

Tvb550ModelDevice& Tvb550ModelDevice::instance()
{
    // Built on the first call and kept until the program ends, so the delete functions below,
    // which remove the singletons, leave this adapter in place.
    static Tvb550ModelDevice adapter;
    return adapter;
}

void Tvb550ModelDevice::deleteProtocolObject()
{
    PelMidiTransmission::deleteInstance();
}

void Tvb550ModelDevice::deleteStateObject()
{
    UserData::deleteInstance();
}

void Tvb550ModelDevice::deleteHelpers()
{
    IRPacketBuilder::deleteInstance();
}
