#pragma once

#include "app/core/Singleton.h"
#include "protocol/BootPictureSystemSettings.h"
#include "protocol/UserDataBase.h"

/** Device state of a connected KR58: the shared design with the KR58 description. */
class UserDataKR58 : public UserDataBase,
                     public BootPictureSystemSettings<UserDataKR58>,
                     public Singleton<UserDataKR58>
{
private:
    friend class Singleton<UserDataKR58>;
    UserDataKR58() : UserDataBase (kr58Model()) {}
};
