/*
 * Turns USB arrivals and removals into small event codes and delivers them to listeners on the
 * message thread. Changes come from two sources: libusb hot-plug callbacks for recorded
 * vendor/product pairs, served by the "libusb" thread, and a timer that compares successive lists
 * of device names. Both end in notifyListeners, but the list comparison stays silent once a
 * hot-plug callback is registered, so one change is not announced twice. The recorded pairs are
 * guarded by recordedLock.
 */
#include "transport/PelLibUSBManager.h"

#include <libusb.h>

namespace juce
{
namespace
{
constexpr int eventLoopTimeoutUs = 500000;

int LIBUSB_CALL hotplugCallback (libusb_context*, libusb_device*, libusb_hotplug_event event, void*)
{
    // "libusb" thread: the engine's timers belong to the message thread.
    PelLibUSBManager::postDeviceChange (PelLibUSBManager::eventForHotplug (static_cast<int> (event)));
    // Zero keeps the callback registered; libusb drops a callback that returns 1.
    return 0;
}
} // namespace

// Holds a plain reference to its owner, so the owner's destructor deletes it before taking
// anything else apart.
class PelLibUSBManager::ListWatch final : public Timer
{
public:
    explicit ListWatch (PelLibUSBManager& o) : owner (o) {}
    void timerCallback() override { owner.checkDeviceList(); }

private:
    PelLibUSBManager& owner;
};

PelLibUSBManager::PelLibUSBManager() : Thread ("libusb")
{
    if (libusb_init (&context) == LIBUSB_SUCCESS)
        hotplug = libusb_has_capability (LIBUSB_CAP_HAS_HOTPLUG) != 0;
    else
        context = nullptr;

    // Started even without hot-plug support; run then returns at once.
    startThread();
}

// The order matters: callbacks are deregistered while the context still exists, and the context is
// freed only after the thread that handles its events has ended.
PelLibUSBManager::~PelLibUSBManager()
{
    signalThreadShouldExit();

    listWatch.reset();

    {
        const ScopedLock sl (recordedLock);

        for (const auto& d : recorded)
        {
            if (d.arrivalRegistered)
                libusb_hotplug_deregister_callback (context, d.arrivalHandle);
            if (d.removalRegistered)
                libusb_hotplug_deregister_callback (context, d.removalHandle);
        }

        recorded.clear();
    }

    listeners.clear();

    // The interrupt stays pending until the loop next handles events, so it also ends a turn
    // that starts after this; every turn ends within its time-out anyway. Waiting without a
    // limit is safe then, and a thread killed inside libusb would leave its locks held for
    // libusb_exit.
    if (context != nullptr)
        libusb_interrupt_event_handler (context);

    stopThread (-1);

    if (context != nullptr)
        libusb_exit (context);
}

void PelLibUSBManager::run()
{
    if (! hotplug)
        return;

    while (! threadShouldExit())
    {
        timeval tv { 0, eventLoopTimeoutUs };
        libusb_handle_events_timeout_completed (context, &tv, nullptr);
    }
}

void PelLibUSBManager::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void PelLibUSBManager::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void PelLibUSBManager::notifyListeners (int event)
{
    // Index-based: a listener may leave the list from inside its callback.
    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners.getUnchecked (i))
            l->usbDeviceChanged (event);
}

// Codes outside 0 to 2 are dropped, such as the -1 eventForHotplug gives for an unknown event. On
// the message thread listeners run before this returns; from another thread the call is queued,
// and the instance is looked up on delivery because it may be gone by then.
void PelLibUSBManager::postDeviceChange (int event)
{
    if (event < 0 || event > 2)
        return;

    if (MessageManager::existsAndIsCurrentThread())
    {
        if (auto* watcher = getInstanceWithoutCreating())
            watcher->notifyListeners (event);
        return;
    }

    MessageManager::callAsync ([event]
                               {
                                   if (auto* watcher = getInstanceWithoutCreating())
                                       watcher->notifyListeners (event);
                               });
}

// Returns false only for a pair already recorded. True means recorded, not that hot-plug works:
// without support, or when registering fails, the pair is kept with no callbacks.
bool PelLibUSBManager::addUsbDevice (int vendorId, int productId)
{
    const ScopedLock sl (recordedLock);

    for (const auto& d : recorded)
        if (d.vendorId == vendorId && d.productId == productId)
            return false;

    RecordedDevice d;
    d.vendorId = vendorId;
    d.productId = productId;

    if (hotplug)
    {
        libusb_hotplug_callback_handle handle {};

        // With no flags set, devices already plugged in are not reported, only later arrivals.
        if (libusb_hotplug_register_callback (context, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, LIBUSB_HOTPLUG_NO_FLAGS,
                                              vendorId, productId, LIBUSB_HOTPLUG_MATCH_ANY,
                                              hotplugCallback, nullptr, &handle)
            == LIBUSB_SUCCESS)
        {
            // Copied now because the removal registration below writes to the same handle
            // variable.
            d.arrivalHandle = handle;
            d.arrivalRegistered = true;

            if (libusb_hotplug_register_callback (context, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, LIBUSB_HOTPLUG_NO_FLAGS,
                                                  vendorId, productId, LIBUSB_HOTPLUG_MATCH_ANY,
                                                  hotplugCallback, nullptr, &handle)
                == LIBUSB_SUCCESS)
            {
                d.removalHandle = handle;
                d.removalRegistered = true;
            }
        }
    }

    recorded.add (d);
    return true;
}

int PelLibUSBManager::getNumRecordedDevices() const
{
    const ScopedLock sl (recordedLock);
    return recorded.size();
}

int PelLibUSBManager::getNumHotplugCallbacks() const
{
    const ScopedLock sl (recordedLock);
    int n = 0;
    for (const auto& d : recorded)
        n += (d.arrivalRegistered ? 1 : 0) + (d.removalRegistered ? 1 : 0);
    return n;
}

void PelLibUSBManager::setDeviceListSource (std::function<StringArray()> source)
{
    deviceListSource = std::move (source);

    if (! deviceListSource)
    {
        listWatch.reset();
        lastDeviceList.clear();
        return;
    }

    // Taken as the baseline, so devices already present do not count as arrivals at the first
    // check.
    lastDeviceList = deviceListSource();

    if (listWatch == nullptr)
        listWatch = std::make_unique<ListWatch> (*this);

    listWatch->startTimer (deviceListWatchPeriodMs);
}

bool PelLibUSBManager::isWatchingDeviceList() const
{
    if (listWatch == nullptr || ! deviceListSource)
        return false;

    // Hot-plug covers the recorded devices; the list watch covers everything else.
    return ! (hotplug && getNumHotplugCallbacks() > 0);
}

void PelLibUSBManager::checkDeviceList()
{
    if (! deviceListSource)
        return;

    auto current = deviceListSource();
    const auto event = eventForDeviceListChange (lastDeviceList, current);
    // Stored even when no event is sent, and before listeners run, so each change is compared
    // once.
    lastDeviceList = std::move (current);

    if (event >= 0 && isWatchingDeviceList())
        notifyListeners (event);
}

// Compares by name, ignoring order and repeats. From {A, B} to {B, C}, C has arrived and A is
// gone, giving 0; {A} to {A, B} gives 1, the reverse 2, and {A, B} to {B, A} gives -1, no event.
int PelLibUSBManager::eventForDeviceListChange (const StringArray& before, const StringArray& after)
{
    bool arrived = false;
    bool removed = false;

    for (const auto& name : after)
        if (! before.contains (name))
            arrived = true;

    for (const auto& name : before)
        if (! after.contains (name))
            removed = true;

    if (arrived && removed)
        return 0;
    if (arrived)
        return 1;
    if (removed)
        return 2;
    return -1;
}

// Uses the same codes as eventForDeviceListChange, so listeners need not know which source saw the
// change.
int PelLibUSBManager::eventForHotplug (int libusbEvent) noexcept
{
    switch (libusbEvent)
    {
        case LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED: return 1;
        case LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT: return 2;
        default: return -1;
    }
}
} // namespace juce
