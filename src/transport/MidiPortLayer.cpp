/*
 * Wraps JUCE's MIDI inputs and outputs in the port interface and decides which kind of layer an
 * engine gets. The installed factories and the simulated model names live in function-local
 * statics behind one mutex; a factory is copied under that mutex and run after it is released.
 * applyCommandLine turns an option into a default factory, and createDefault later runs that
 * factory, so options have to be applied before a layer is created. With no factory installed, the
 * result is the JUCE layer.
 */
#include "transport/MidiPortLayer.h"

#include "transport/SocketMidiPortLayer.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>

#if JUCE_LINUX
 #include <unistd.h>
#endif

namespace juce
{
namespace
{
using LayerFactory = std::function<std::unique_ptr<MidiPortLayer>()>;
using SimulatedFactory = std::function<std::unique_ptr<MidiPortLayer> (const String&)>;

// One mutex guards all three statics below. It is not recursive, so code holding it must not call
// a setter, getSimulatedDeviceNames or a factory that might.
std::mutex& factoryMutex()
{
    static std::mutex m;
    return m;
}

LayerFactory& defaultFactory()
{
    static LayerFactory f;
    return f;
}

SimulatedFactory& simulatedFactory()
{
    static SimulatedFactory f;
    return f;
}

StringArray& simulatedNames()
{
    static StringArray names;
    return names;
}

// Needs a non-null device: openInput builds this only after a successful open, so the methods
// dereference without a check.
class JuceInputPort final : public MidiPortLayer::InputPort
{
public:
    explicit JuceInputPort (std::unique_ptr<MidiInput> in) : input (std::move (in)) {}
    ~JuceInputPort() override { input->stop(); }

    String getIdentifier() const override { return input->getIdentifier(); }
    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<MidiInput> input;
};

class JuceOutputPort final : public MidiPortLayer::OutputPort
{
public:
    explicit JuceOutputPort (std::unique_ptr<MidiOutput> out) : output (std::move (out)) {}

    String getIdentifier() const override { return output->getIdentifier(); }
    void sendMessageNow (const MidiMessage& message) override { output->sendMessageNow (message); }
    void clearAllPendingMessages() override { output->clearAllPendingMessages(); }
    void stopBackgroundThread() override { output->stopBackgroundThread(); }

private:
    std::unique_ptr<MidiOutput> output;
};

/** True when ALSA's sequencer can be opened. Without it JUCE's listing asks ALSA anyway,
    and ALSA writes "open /dev/snd/seq failed" on standard error at every poll of the
    ports: the layer asks only when the device is there and says once that it is not. */
bool sequencerAvailable()
{
   #if JUCE_LINUX
    static constexpr const char* sequencer = "/dev/snd/seq";
    // Shared by all layers in the process; exchange lets exactly one caller see false and print
    // the message.
    static std::atomic<bool> told { false };

    // Tests read and write permission without opening the device, so a poll does not occupy the
    // sequencer.
    if (::access (sequencer, R_OK | W_OK) == 0)
        return true;

    if (! told.exchange (true))
        std::cerr << "No MIDI ports: " << sequencer << " cannot be opened (" << std::strerror (errno) << ")" << std::endl;
    return false;
   #else
    return true;
   #endif
}

class JuceMidiPortLayer final : public MidiPortLayer
{
public:
    Array<MidiDeviceInfo> getAvailableDevices (bool isInput) override
    {
        if (! sequencerAvailable())
            return {};
        return isInput ? MidiInput::getAvailableDevices() : MidiOutput::getAvailableDevices();
    }

    // The callback is handed over by reference and has to outlive the returned port. No message
    // arrives before start() is called on it.
    std::unique_ptr<InputPort> openInput (const String& identifier, MidiInputCallback& callback) override
    {
        if (auto in = MidiInput::openDevice (identifier, &callback))
            return std::make_unique<JuceInputPort> (std::move (in));
        return nullptr;
    }

    std::unique_ptr<OutputPort> openOutput (const String& identifier) override
    {
        if (auto out = MidiOutput::openDevice (identifier))
            return std::make_unique<JuceOutputPort> (std::move (out));
        return nullptr;
    }
};
} // namespace

void MidiPortLayer::setDeviceChangeCallback (std::function<void (int)> callback)
{
    const std::lock_guard<std::mutex> guard (callbackMutex);
    deviceChangeCallback = std::move (callback);
}

// Calls a copy outside the lock, so the callback may itself install another one without
// deadlocking. A call that has already taken its copy still runs the old function after a
// replacement.
void MidiPortLayer::announceDeviceChange (int event)
{
    std::function<void (int)> callback;

    {
        const std::lock_guard<std::mutex> guard (callbackMutex);
        callback = deviceChangeCallback;
    }

    if (callback)
        callback (event);
}

std::unique_ptr<MidiPortLayer> MidiPortLayer::createJuceLayer()
{
    return std::make_unique<JuceMidiPortLayer>();
}

std::unique_ptr<MidiPortLayer> MidiPortLayer::createDefault()
{
    LayerFactory factory;

    {
        const std::lock_guard<std::mutex> guard (factoryMutex());
        factory = defaultFactory();
    }

    // A factory that returns null counts as none: control falls through to the JUCE layer.
    if (factory)
        if (auto layer = factory())
            return layer;

    return createJuceLayer();
}

void MidiPortLayer::setDefaultFactory (std::function<std::unique_ptr<MidiPortLayer>()> factory)
{
    const std::lock_guard<std::mutex> guard (factoryMutex());
    defaultFactory() = std::move (factory);
}

void MidiPortLayer::setSimulatedDeviceFactory (std::function<std::unique_ptr<MidiPortLayer> (const String&)> factory)
{
    const std::lock_guard<std::mutex> guard (factoryMutex());
    simulatedFactory() = std::move (factory);
}

void MidiPortLayer::setSimulatedDeviceNames (const StringArray& names)
{
    const std::lock_guard<std::mutex> guard (factoryMutex());
    simulatedNames() = names;
}

StringArray MidiPortLayer::getSimulatedDeviceNames()
{
    const std::lock_guard<std::mutex> guard (factoryMutex());
    return simulatedNames();
}

// Reads the arguments from left to right and ignores those it does not know. Both options set the
// same default factory, so the last one wins. An error returns at once and leaves what an earlier
// option installed.
bool MidiPortLayer::applyCommandLine (const StringArray& arguments, String& error)
{
    static constexpr const char* socketOption = "--midi-socket";
    static constexpr const char* simulatedOption = "--simulated-device";

    // Accepts "--midi-socket /tmp/a" and "--midi-socket=/tmp/a". In the first form index moves
    // from 0 to 1, so the caller's loop goes on at 2 and does not read the value as an option. In
    // the second, everything after the first "=" is the value, further "=" signs included.
    auto valueOf = [&] (const String& option, int& index, String& value) -> bool
    {
        const auto& arg = arguments[index];

        if (arg == option)
        {
            if (index + 1 >= arguments.size() || arguments[index + 1].isEmpty())
            {
                error = option + " needs a value";
                return false;
            }

            value = arguments[++index];
            return true;
        }

        value = arg.fromFirstOccurrenceOf ("=", false, false);
        if (value.isEmpty())
        {
            error = option + " needs a value";
            return false;
        }
        return true;
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& arg = arguments[i];
        String value;

        // The "=" is part of the prefix test, so a longer word that merely begins with the option
        // name is not matched.
        if (arg == socketOption || arg.startsWith (String (socketOption) + "="))
        {
            if (! valueOf (socketOption, i, value))
                return false;

            const String path = value;
            setDefaultFactory ([path] { return std::make_unique<SocketMidiPortLayer> (path); });
            continue;
        }

        if (arg == simulatedOption || arg.startsWith (String (simulatedOption) + "="))
        {
            if (! valueOf (simulatedOption, i, value))
                return false;

            SimulatedFactory factory;
            {
                const std::lock_guard<std::mutex> guard (factoryMutex());
                factory = simulatedFactory();
            }

            if (! factory)
            {
                error = "this build has no simulated device";
                return false;
            }

            // Builds a layer and discards it straight away, only to learn whether the name is
            // known. The factory therefore has to bear being called more than once for a model.
            if (factory (value) == nullptr)
            {
                error = "no simulated device named " + value.quoted();
                if (const auto names = getSimulatedDeviceNames(); ! names.isEmpty())
                    error << "; the simulated devices are " << names.joinIntoString (", ");
                return false;
            }

            const String model = value;
            // Captures the factory by value, so a later setSimulatedDeviceFactory does not alter
            // the layer chosen here.
            setDefaultFactory ([factory, model] { return factory (model); });
            continue;
        }
    }

    return true;
}
} // namespace juce
