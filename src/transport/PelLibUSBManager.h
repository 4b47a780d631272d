#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

#include "app/core/Singleton.h"

struct libusb_context;

namespace juce
{
/** Tells the MIDI engine that the set of USB devices changed.

    Two sources, both ending in notifyListeners on the message thread:
    - libusb hot-plug callbacks for the recorded vendor/product pairs, run by the libusb
      event loop on the thread "libusb" and handed to the message thread;
    - where hot-plug does not cover the device (no hot-plug support, or no pair recorded),
      a watch of the MIDI device list every second on the message thread.
    Port layers that know their own changes (test tools) call postDeviceChange directly.

    Events: 0 device nodes changed, 1 device arrived, 2 device removed.
    One process-wide instance, created by the engine's constructor and deleted by its
    destructor.
*/
class PelLibUSBManager : public Thread,
                         public Singleton<PelLibUSBManager>
{
public:
    /** Receiver of device changes; the engine is the only one in the program. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Event 0, 1 or 2. Message thread. */
        virtual void usbDeviceChanged (int event) = 0;
    };

    /** Appends a listener. Message thread. */
    void addListener (Listener* listener);

    /** Removes a listener. Message thread. */
    void removeListener (Listener* listener);

    /** Calls usbDeviceChanged (event) of every listener in list order. Message thread. */
    void notifyListeners (int event);

    /** Hands an event to the message thread, where the watcher (if it still exists) calls
        its listeners; on the message thread itself the listeners are called at once.
        Values other than 0, 1 and 2 are ignored. Any thread. */
    static void postDeviceChange (int event);

    /** Records a vendor/product pair and, with hot-plug support, registers its arrival and
        removal callbacks. Returns false when the pair was already recorded. Message thread. */
    bool addUsbDevice (int vendorId, int productId);

    /** Number of recorded vendor/product pairs. */
    int getNumRecordedDevices() const;

    /** Number of registered hot-plug callbacks (two per pair with hot-plug support). */
    int getNumHotplugCallbacks() const;

    /** True when the libusb context exists and reports hot-plug support. */
    bool hasHotplug() const noexcept { return hotplug; }

    /** Gives the watcher the MIDI device list to watch where hot-plug does not cover the
        device; an empty function stops the watch. Message thread. */
    void setDeviceListSource (std::function<StringArray()> source);

    /** True while the device list watch is in effect. */
    bool isWatchingDeviceList() const;

    /** Compares two device lists: -1 no change, 1 only arrivals, 2 only removals, 0 both. */
    static int eventForDeviceListChange (const StringArray& before, const StringArray& after);

    /** Maps a libusb hot-plug event to 1 (arrived) or 2 (left); -1 for anything else. */
    static int eventForHotplug (int libusbEvent) noexcept;

    /** Period of the device list watch. */
    static constexpr int deviceListWatchPeriodMs = 1000;

    /** Runs the libusb event loop while hot-plug is supported; returns at once otherwise. */
    void run() override;

private:
    friend class Singleton<PelLibUSBManager>;
    PelLibUSBManager();
    ~PelLibUSBManager() override;

    struct RecordedDevice
    {
        int vendorId = 0;
        int productId = 0;
        int arrivalHandle = 0;
        int removalHandle = 0;
        bool arrivalRegistered = false;
        bool removalRegistered = false;
    };

    class ListWatch;

    void checkDeviceList();

    libusb_context* context = nullptr;
    bool hotplug = false;

    mutable CriticalSection recordedLock;
    Array<RecordedDevice> recorded;

    Array<Listener*> listeners;

    std::function<StringArray()> deviceListSource;
    StringArray lastDeviceList;
    std::unique_ptr<ListWatch> listWatch;

    JUCE_DECLARE_NON_COPYABLE (PelLibUSBManager)
};
} // namespace juce
