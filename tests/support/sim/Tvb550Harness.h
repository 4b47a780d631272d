#pragma once

/*  A connected simulated TVB-550 with the program's TVB-550 objects, for tests and benchmarks.

        sim::Tvb550Harness h;
        ASSERT_TRUE (h.connected);
        ASSERT_TRUE (h.runStartUp());

    The catalogue is set to the port name as the main window does. The destructor deletes
    the TVB-550 singletons before the engine. Message thread only.
*/

#include <cstring>

#include "app/core/ModelerConfig.h"
#include "app/core/UiServices.h"
#include "demo/Tvb550Profile.h"
#include "protocol/Bus.h"
#include "protocol/tvb550/IRPacketBuilder.h"
#include "protocol/tvb550/PelMidiTransmission.h"
#include "protocol/tvb550/UserData.h"
#include "support/sim/BusRecorder.h"
#include "support/sim/MainWindowStandIn.h"
#include "support/sim/TestEngine.h"

namespace sim
{
/** What the user interface was asked to do (message thread), and the answer of the save dialog. */
class Tvb550RecordingUi : public UiServices
{
public:
    Tvb550RecordingUi() { UiServices::install (this); }
    ~Tvb550RecordingUi() override { UiServices::install (nullptr); }

    void showHints (HintType h) override { calls.add ("hint " + juce::String (static_cast<int> (h))); }
    void showHints (MarovistaCode c) override { calls.add ("error " + juce::String (static_cast<int> (c))); }
    void closeOverlay() override { calls.add ("closeOverlay"); }
    void showPresetProgressPanel (int total, int mode) override
    {
        calls.add ("progress " + juce::String (total) + " " + juce::String (mode));
    }
    void progressAdd() override { ++progressSteps; }
    void showWriteError (const juce::File& file) override { writeErrors.add (file.getFullPathName()); }

    void chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                           std::function<void (const juce::File&)> done) override
    {
        calls.add ("choose " + title);
        proposed = initial;
        askedPatterns = patterns;
        if (done)
            done (answer);
    }

    juce::StringArray calls;
    juce::StringArray writeErrors;
    int progressSteps = 0;
    juce::File answer;       ///< what the save dialog answers (default: cancelled)
    juce::File proposed;     ///< what it was offered
    juce::String askedPatterns;
};

/** The engine, one simulated TVB-550, the program's TVB-550 objects, a bus recorder. */
class Tvb550Harness
{
public:
    explicit Tvb550Harness (int seed = 7, bool fill = true, const juce::PEL_MIDI_IO::Timing& timing = shortTiming())
        : engine (timing)
    {
        deleteObjects();
        UiServices::setConnectError (false);

        profilePtr = std::make_shared<Tvb550Profile>();
        if (fill)
            profilePtr->fillTestData (seed);
        device = engine.ports().addDevice (profilePtr);
        engine.expectPorts ({ profilePtr->getInputPortName() });
        connected = engine.waitConnected();
        ModelerConfig::getInstance()->setDevice (profilePtr->getInputPortName());
    }

    ~Tvb550Harness()
    {
        deleteObjects();
        UiServices::setConnectError (false);
        // No model is connected after this device, as after a disconnection.
        ModelerConfig::getInstance()->setDeviceType (DEVICE_TYPE_NONE);
        waits::check (waits::handOversRan(), "the hand-overs left by the deleted objects ran");
    }

    static void deleteObjects()
    {
        PelMidiTransmission::deleteInstance();
        UserData::deleteInstance();
        IRPacketBuilder::deleteInstance();
    }

    PelMidiTransmission& protocol() { return *PelMidiTransmission::getInstance(); }
    UserData& state() { return *UserData::getInstance(); }
    Tvb550Profile& profile() { return *profilePtr; }

    /** Runs the start-up read-out and waits for notification 10 with 1. */
    bool runStartUp (int timeoutMs = waits::deadlineMs)
    {
        protocol().startUpReadOut (profilePtr->getInputPortName(), mainWindowCompletion());
        return bus.waitFor (connectedNotification, timeoutMs);
    }

    /** Runs the read-out, waits for the queue to drain and forgets the logs. */
    bool startAndSettle()
    {
        if (! connected || ! runStartUp())
            return false;
        const bool drained = engine.sentAndAnswered();
        bus.clear();
        device->clearLogs();
        return drained;
    }

    /** The messages the program sent, a message repeating the one before it counted once. */
    std::vector<std::vector<uint8_t>> sentWithoutResends() const
    {
        std::vector<std::vector<uint8_t>> result;
        for (const auto& r : device->received())
        {
            std::vector<uint8_t> bytes (r.message.getRawData(), r.message.getRawData() + r.message.getRawDataSize());
            if (! result.empty() && result.back() == bytes)
                continue;
            result.push_back (std::move (bytes));
        }
        return result;
    }

    TestEngine engine;
    std::shared_ptr<Tvb550Profile> profilePtr;
    std::shared_ptr<SimDevice> device;
    BusRecorder bus;
    bool connected = false;
};
} // namespace sim
