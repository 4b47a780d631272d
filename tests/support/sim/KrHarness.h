#pragma once

/*  A connected simulated KR-family device with the program's protocol object and
    device-state object of its model, for tests and benchmarks.

        sim::KrHarness h (sim::krKr58());
        ASSERT_TRUE (h.connected);
        h.protocol().startUpReadOut (h.portName(), sim::mainWindowCompletion());
        ASSERT_TRUE (h.bus.waitFor (sim::connectedNotification));

    The destructor deletes the model's protocol and state singletons before the engine.
    Message thread only.
*/

#include "app/core/UiServices.h"
#include "demo/KrFamilyProfile.h"
#include "protocol/Bus.h"
#include "protocol/PelMidiTransmissionKR212.h"
#include "protocol/PelMidiTransmissionKR58.h"
#include "protocol/PelMidiTransmissionKR580MK2.h"
#include "protocol/PelMidiTransmissionKR58MK2.h"
#include "protocol/PelMidiTransmissionKR916.h"
#include "support/sim/BusRecorder.h"
#include "support/sim/MainWindowStandIn.h"
#include "support/sim/TestEngine.h"

namespace sim
{
/** One model as tests see it: its profile, its program objects and its start-up counts. */
struct KrModelCase
{
    const char* name;
    std::shared_ptr<KrFamilyProfile> (*makeProfile)();
    PelMidiTransmissionBase* (*protocol)();
    void (*deleteObjects)();
    int startUpRequests; ///< requests up to and including the current preset
};

template <typename Protocol, typename State>
KrModelCase makeCase (const char* name, std::shared_ptr<KrFamilyProfile> (*profile)(), int requests)
{
    return { name, profile, [] () -> PelMidiTransmissionBase* { return Protocol::getInstance(); },
             [] {
                 Protocol::deleteInstance();
                 State::deleteInstance();
             },
             requests };
}

inline KrModelCase krKr58() { return makeCase<PelMidiTransmissionKR58, UserDataKR58> ("KR58", makeKr58Profile, 547); }
inline KrModelCase krKr58Mk2() { return makeCase<PelMidiTransmissionKR58MK2, UserDataKR58MK2> ("KR58MK2", makeKr58Mk2Profile, 539); }
inline KrModelCase krKr212() { return makeCase<PelMidiTransmissionKR212, UserDataKR212> ("KR212", makeKr212Profile, 164); }
inline KrModelCase krKr916() { return makeCase<PelMidiTransmissionKR916, UserDataKR916> ("KR916", makeKr916Profile, 535); }
inline KrModelCase krKr580Mk2() { return makeCase<PelMidiTransmissionKR580MK2, UserDataKR580MK2> ("KR580MK2", makeKr580Mk2Profile, 323); }

/** The engine, one simulated device of the model with test data, a bus recorder. */
class KrHarness
{
public:
    explicit KrHarness (const KrModelCase& c, int seed = 7, bool fill = true,
                        const juce::PEL_MIDI_IO::Timing& timing = shortTiming())
        : modelCase (c), engine (timing)
    {
        modelCase.deleteObjects();
        UiServices::setConnectError (false);

        profilePtr = c.makeProfile();
        if (fill)
        {
            profilePtr->fillTestData (seed);
            // Controllers that differ from their entries show a controller taken for an entry.
            profilePtr->shiftMidiTable (3);
        }
        device = engine.ports().addDevice (profilePtr);
        engine.expectPorts ({ profilePtr->getModel().portName });
        connected = engine.waitConnected();
    }

    ~KrHarness()
    {
        modelCase.deleteObjects();
        UiServices::setConnectError (false);
        waits::check (waits::handOversRan(), "the hand-overs left by the deleted objects ran");
    }

    /** The model's protocol object (created on first use). */
    PelMidiTransmissionBase& protocol() { return *modelCase.protocol(); }

    /** The model's device-state object. */
    UserDataBase& state() { return protocol().getUserData(); }

    /** The device's profile; lock with device->lockState() while the device runs. */
    KrFamilyProfile& profile() { return *profilePtr; }

    /** The port name the device shows. */
    juce::String portName() const { return profilePtr->getModel().portName; }

    /** Runs the start-up read-out and waits for notification 10 with 1. */
    bool runStartUp (int timeoutMs = waits::deadlineMs)
    {
        protocol().startUpReadOut (portName(), mainWindowCompletion());
        return bus.waitFor (connectedNotification, timeoutMs);
    }

    KrModelCase modelCase;
    TestEngine engine;
    std::shared_ptr<KrFamilyProfile> profilePtr;
    std::shared_ptr<SimDevice> device;
    BusRecorder bus;
    bool connected = false;
};
} // namespace sim
