#pragma once

#include "app/core/Singleton.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "protocol/UserDataKR212.h"

/** Protocol object of a connected KR212: the shared design with the KR212 description,
    storing into UserDataKR212. */
class PelMidiTransmissionKR212 : public PelMidiTransmissionBase,
                              public Singleton<PelMidiTransmissionKR212>
{
public:
    /** The model's device-state object (created on first use). */
    UserDataBase& getUserData() override { return *Singleton<UserDataKR212>::getInstance(); }

private:
    friend class Singleton<PelMidiTransmissionKR212>;
    PelMidiTransmissionKR212() : PelMidiTransmissionBase (kr212Model()) {}
    ~PelMidiTransmissionKR212() override { detachFromDevice(); }
};
