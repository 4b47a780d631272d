#pragma once

#include "app/core/Singleton.h"
#include "protocol/UserDataBase.h"

/** Device state of a connected KR58: the shared design with the KR58 description. */
class UserDataKR58 : public UserDataBase,
                     public Singleton<UserDataKR58>
{
public:
    /** System byte 5: 1 when the device boots with the user's picture. */
    void setSystemCustomBootPicture (uint8_t on) { setSystemByte (systemBootPicture, on); }
    uint8_t getSystemCustomBootPicture() const { return getSystemByte (systemBootPicture); }

    /** System byte 18: dry/wet balance. */
    void setSystemDryWet (uint8_t value) { setSystemByte (systemDryWet, value); }
    uint8_t getSystemDryWet() const { return getSystemByte (systemDryWet); }

    static constexpr int systemBootPicture = 5;
    static constexpr int systemDryWet = 18;

private:
    friend class Singleton<UserDataKR58>;
    UserDataKR58() : UserDataBase (kr58Model()) {}
};
