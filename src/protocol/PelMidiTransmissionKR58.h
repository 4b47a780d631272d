#pragma once

#include "app/core/Singleton.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "protocol/UserDataKR58.h"

/** Protocol object of a connected KR58: the shared design with the KR58 description,
    storing into UserDataKR58. */
class PelMidiTransmissionKR58 : public PelMidiTransmissionBase,
                              public Singleton<PelMidiTransmissionKR58>
{
public:
    /** The model's device-state object (created on first use). */
    UserDataBase& getUserData() override { return *Singleton<UserDataKR58>::getInstance(); }

private:
    friend class Singleton<PelMidiTransmissionKR58>;
    PelMidiTransmissionKR58() : PelMidiTransmissionBase (kr58Model()) {}
    ~PelMidiTransmissionKR58() override { detachFromDevice(); }
};
