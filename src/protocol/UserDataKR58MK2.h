#pragma once

#include "app/core/Singleton.h"
#include "protocol/BootPictureSystemSettings.h"
#include "protocol/UserDataBase.h"

/** Device state of a connected KR58MK2: the shared design with the KR58MK2 description. */
class UserDataKR58MK2 : public UserDataBase,
                        public BootPictureSystemSettings<UserDataKR58MK2>,
                        public Singleton<UserDataKR58MK2>
{
private:
    friend class Singleton<UserDataKR58MK2>;
    UserDataKR58MK2() : UserDataBase (kr58mk2Model()) {}
};
