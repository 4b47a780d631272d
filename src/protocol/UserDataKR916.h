#pragma once

#include "app/core/Singleton.h"
#include "protocol/UserDataBase.h"

/** Device state of a connected KR916: the shared design with the KR916 description (128
    presets of three 140-byte scene parts, 64 user presets, change flags in the head bytes,
    module-on masks per scene). */
class UserDataKR916 : public UserDataBase,
                      public Singleton<UserDataKR916>
{
private:
    friend class Singleton<UserDataKR916>;
    UserDataKR916() : UserDataBase (kr916Model()) {}
};
