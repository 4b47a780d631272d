#pragma once

#include "app/core/Singleton.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "protocol/UserDataKR916.h"

/** Protocol object of a connected KR916: the shared design with the KR916 description,
    storing into UserDataKR916. */
class PelMidiTransmissionKR916 : public PelMidiTransmissionBase,
                              public Singleton<PelMidiTransmissionKR916>
{
public:
    /** The model's device-state object (created on first use). */
    UserDataBase& getUserData() override { return *Singleton<UserDataKR916>::getInstance(); }

private:
    friend class Singleton<PelMidiTransmissionKR916>;
    PelMidiTransmissionKR916() : PelMidiTransmissionBase (kr916Model()) {}
    ~PelMidiTransmissionKR916() override { detachFromDevice(); }
};
