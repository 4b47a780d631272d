#pragma once

#include "app/core/Singleton.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "protocol/UserDataKR58MK2.h"

/** Protocol object of a connected KR58MK2: the shared design with the KR58MK2 description,
    storing into UserDataKR58MK2. */
class PelMidiTransmissionKR58MK2 : public PelMidiTransmissionBase,
                              public Singleton<PelMidiTransmissionKR58MK2>
{
public:
    /** The model's device-state object (created on first use). */
    UserDataBase& getUserData() override { return *Singleton<UserDataKR58MK2>::getInstance(); }

private:
    friend class Singleton<PelMidiTransmissionKR58MK2>;
    PelMidiTransmissionKR58MK2() : PelMidiTransmissionBase (kr58mk2Model()) {}
    ~PelMidiTransmissionKR58MK2() override { detachFromDevice(); }
};
