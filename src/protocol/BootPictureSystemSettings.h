#pragma once

#include <cstdint>

/** The boot-picture and dry/wet settings that KR58 and KR58MK2 keep in their system block
    (bytes 5 and 18), as named accessors for a device-state class that derives from
    UserDataBase. */
template <typename State>
class BootPictureSystemSettings
{
public:
    /** System byte 5: 1 when the device boots with the user's picture. */
    void setSystemCustomBootPicture (uint8_t on) { state().setSystemByte (systemBootPicture, on); }
    uint8_t getSystemCustomBootPicture() const { return state().getSystemByte (systemBootPicture); }

    /** System byte 18: dry/wet balance. */
    void setSystemDryWet (uint8_t value) { state().setSystemByte (systemDryWet, value); }
    uint8_t getSystemDryWet() const { return state().getSystemByte (systemDryWet); }

    static constexpr int systemBootPicture = 5;
    static constexpr int systemDryWet = 18;

protected:
    BootPictureSystemSettings() = default;
    ~BootPictureSystemSettings() = default;

private:
    State& state() { return static_cast<State&> (*this); }
    const State& state() const { return static_cast<const State&> (*this); }
};
