#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>
#include <mutex>

namespace juce
{
/** The only way the MIDI engine reaches MIDI ports: list devices, open an input with a
    callback, open an output, send now, drop pending messages, close (by deleting a port).

    The default layer is JUCE's MidiInput / MidiOutput. Test tools put other layers behind
    the same interface (the simulated device, the socket form), so the engine runs
    unchanged against them.

    Threads: listing and opening are called on the message thread; OutputPort calls on the
    engine's send thread (under its queue lock) or the message thread; input callbacks
    arrive on the layer's own input thread, never inside an OutputPort call.
*/
class MidiPortLayer
{
public:
    /** An open input. Deleting it stops it first. */
    class InputPort
    {
    public:
        virtual ~InputPort() = default;

        /** The identifier it was opened with. */
        virtual String getIdentifier() const = 0;

        /** Starts delivering incoming messages to the callback given to openInput. */
        virtual void start() = 0;

        /** Stops delivering; when it returns no callback is running or will run. */
        virtual void stop() = 0;
    };

    /** An open output. Deleting it closes it. */
    class OutputPort
    {
    public:
        virtual ~OutputPort() = default;

        /** The identifier it was opened with. */
        virtual String getIdentifier() const = 0;

        /** Sends at once; must not call back into the engine. */
        virtual void sendMessageNow (const MidiMessage& message) = 0;

        /** Drops messages scheduled for later sending, if the port keeps any. */
        virtual void clearAllPendingMessages() {}

        /** Stops a background sender, if the port has one. */
        virtual void stopBackgroundThread() {}
    };

    virtual ~MidiPortLayer() = default;

    /** Inputs or outputs in the system's order. Message thread. */
    virtual Array<MidiDeviceInfo> getAvailableDevices (bool isInput) = 0;

    /** Opens an input that will call `callback` from the input thread; null on failure.
        The `source` argument of the callback may be null for ports that are not JUCE's. */
    virtual std::unique_ptr<InputPort> openInput (const String& identifier, MidiInputCallback& callback) = 0;

    /** Opens an output; null on failure. */
    virtual std::unique_ptr<OutputPort> openOutput (const String& identifier) = 0;

    /** True when the layer reports its own port changes through announceDeviceChange, so
        nobody needs to watch its device list. */
    virtual bool announcesDeviceChanges() const { return false; }

    /** Who hears announceDeviceChange (the engine installs a hand-off to the USB watcher).
        The function may be called from any thread. */
    void setDeviceChangeCallback (std::function<void (int event)> callback);

    /** Event numbers of device changes, as the USB watcher reports them. */
    enum DeviceChangeEvent
    {
        deviceNodesChanged = 0,
        deviceArrived = 1,
        deviceRemoved = 2
    };

    //==============================================================================
    /** The layer the program's engine uses: JUCE's unless a test tool was installed with
        setDefaultFactory (for example by applyCommandLine). */
    static std::unique_ptr<MidiPortLayer> createDefault();

    /** JUCE's own MIDI ports. */
    static std::unique_ptr<MidiPortLayer> createJuceLayer();

    /** Replaces the default layer for engines created afterwards; an empty function
        restores JUCE's. Call before the engine is created. */
    static void setDefaultFactory (std::function<std::unique_ptr<MidiPortLayer>()> factory);

    /** Lets a build that contains the simulated device offer it on the command line:
        the factory makes a layer for a model name such as "KR58". */
    static void setSimulatedDeviceFactory (std::function<std::unique_ptr<MidiPortLayer> (const String& model)> factory);

    /** The model names the simulated-device factory knows, for the help text and the error
        on an unknown name (empty when this build has none). */
    static void setSimulatedDeviceNames (const StringArray& names);
    static StringArray getSimulatedDeviceNames();

    /** Reads the test-tool options of the program's command line and installs the matching
        default layer:
            --midi-socket PATH        the socket form (a device played by another program)
            --simulated-device MODEL  the simulated device, when this build has one
        Returns false and sets `error` for a malformed or unavailable option; with neither
        option the default stays JUCE's and the result is true. Message thread, before the
        engine exists. */
    static bool applyCommandLine (const StringArray& arguments, String& error);

protected:
    /** Tells the engine (through the installed callback) that ports appeared or vanished. Any thread. */
    void announceDeviceChange (int event);

private:
    std::mutex callbackMutex;
    std::function<void (int)> deviceChangeCallback;
};
} // namespace juce
