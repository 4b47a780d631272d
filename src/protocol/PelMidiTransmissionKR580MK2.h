#pragma once

#include "app/core/Singleton.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "protocol/UserDataKR580MK2.h"

/** Protocol object of a connected KR580MK2: the shared design with the KR580MK2 description,
    storing into UserDataKR580MK2. */
class PelMidiTransmissionKR580MK2 : public PelMidiTransmissionBase,
                              public Singleton<PelMidiTransmissionKR580MK2>
{
public:
    /** The model's device-state object (created on first use). */
    UserDataBase& getUserData() override { return *Singleton<UserDataKR580MK2>::getInstance(); }

private:
    friend class Singleton<PelMidiTransmissionKR580MK2>;
    PelMidiTransmissionKR580MK2() : PelMidiTransmissionBase (kr580mk2Model()) {}
    ~PelMidiTransmissionKR580MK2() override { detachFromDevice(); }
};
