#pragma once

#include "app/core/ModelDevice.h"

/** The application shell's adapter of the TVB-550: every call goes to UserData and
    PelMidiTransmission. Message thread, except where ModelDevice says otherwise. */
class Tvb550ModelDevice : public ModelDevice
{
public:
    /** Controller that carries the master volume from the device. */
    static constexpr int masterVolumeController = 64;

    int getDeviceType() const override;
    bool rebuildState (const juce::String& inputPortName) override;
    void startReadOut (const juce::String& inputPortName, juce::PEL_MIDI_IO::Completion onCurrentPreset) override;
    bool importAllPresets (const juce::File& file) override;
    int getCurrentPresetBpm() override;
    void setTempo (int bpm) override;
    juce::String getCurrentPresetName() override;
    void setPresetName (const juce::String& name) override;
    int getCurrentPresetBank() override;
    int getMasterVolume() override;
    int getSavedLanguage() override;
    ControlChange takeControlChange (int controller, int value) override;
    juce::String getParameterTip (int parameterId) override;

    /** The process-wide adapter. */
    static Tvb550ModelDevice& instance();

    /** Shutdown: deletes the protocol object if it exists. */
    static void deleteProtocolObject();

    /** Shutdown: deletes the device-state object if it exists. */
    static void deleteStateObject();

    /** Shutdown, after every model's state: deletes the packet builder if it exists. */
    static void deleteHelpers();
};
