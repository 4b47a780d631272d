#pragma once

#include <cstdint>

/** The microphone and AUX IN settings that KR212 and KR580MK2 keep in their system block
    (bytes 20, 4, 5 and 6), as named accessors for a device-state class that derives from
    UserDataBase. */
template <typename State>
class MicSystemSettings
{
public:
    /** Microphone volume (system byte 20). */
    void setSystemMicVolume (uint8_t value) { state().setSystemByte (systemMicVolume, value); }
    uint8_t getSystemMicVolume() const { return state().getSystemByte (systemMicVolume); }

    /** Microphone noise-gate threshold (system byte 4). */
    void setSystemMicGateThreshold (uint8_t value) { state().setSystemByte (systemMicGateThreshold, value); }
    uint8_t getSystemMicGateThreshold() const { return state().getSystemByte (systemMicGateThreshold); }

    /** Microphone noise-gate decay (system byte 5). */
    void setSystemMicGateDecay (uint8_t value) { state().setSystemByte (systemMicGateDecay, value); }
    uint8_t getSystemMicGateDecay() const { return state().getSystemByte (systemMicGateDecay); }

    /** AUX IN volume (system byte 6). */
    void setSystemAuxInVolume (uint8_t value) { state().setSystemByte (systemAuxInVolume, value); }
    uint8_t getSystemAuxInVolume() const { return state().getSystemByte (systemAuxInVolume); }

    static constexpr int systemMicVolume = 20;
    static constexpr int systemMicGateThreshold = 4;
    static constexpr int systemMicGateDecay = 5;
    static constexpr int systemAuxInVolume = 6;

protected:
    MicSystemSettings() = default;
    ~MicSystemSettings() = default;

private:
    State& state() { return static_cast<State&> (*this); }
    const State& state() const { return static_cast<const State&> (*this); }
};
