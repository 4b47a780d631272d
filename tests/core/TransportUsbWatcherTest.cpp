// USB change watcher: event mapping, hand-off to the message thread, recorded pairs and
// the device list watch.

#include <gtest/gtest.h>

#include <libusb.h>

#include "support/Waits.h"
#include "transport/PelLibUSBManager.h"

#include <atomic>
#include <memory>
#include <thread>

using juce::PelLibUSBManager;

namespace
{
// Keeps the event codes in order of arrival. The flag is overwritten on each call, so it tells the
// thread of the latest event.
struct UsbProbe : PelLibUSBManager::Listener
{
    void usbDeviceChanged (int event) override
    {
        events.push_back (event);
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    std::vector<int> events;
    bool onMessageThread = false;
};

class TransportUsbWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (waits::postedMessagesRan());   // events still on their way from earlier tests
        watcher = PelLibUSBManager::getInstance();
        watcher->addListener (&probe);
    }
    // The probe is never removed as a listener, so the watcher has to go here, before the
    // fixture's members are destroyed. One test has already deleted the instance by then, which
    // makes this a second call.
    void TearDown() override { PelLibUSBManager::deleteInstance(); }

    PelLibUSBManager* watcher = nullptr;
    UsbProbe probe;
};
} // namespace

TEST (TransportUsbEventMappingTest, HotplugEventsMapToArrivalAndRemoval)
{
    // The two libusb constants are the bits 1 and 2, so 3 is both at once. Expecting -1 for it
    // means the value is compared whole and not tested bit by bit.
    const std::vector<std::pair<int, int>> table {
        { LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, 1 },
        { LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, 2 },
        { 0, -1 },
        { 3, -1 },
    };

    for (const auto& [libusbEvent, event] : table)
        EXPECT_EQ (PelLibUSBManager::eventForHotplug (libusbEvent), event) << libusbEvent;
}

TEST (TransportUsbEventMappingTest, DeviceListChangesMapToEvents)
{
    const juce::StringArray none, a { "in a" }, ab { "in a", "in b" }, c { "in c" };

    struct Case
    {
        juce::StringArray before, after;
        int event;
    };

    // A longer list gives 1, a shorter one 2, and equal lengths with other contents 0: "in a"
    // replaced by "in c" is neither an arrival nor a removal.
    const std::vector<Case> table {
        { none, none, -1 }, { a, a, -1 }, { a, ab, 1 }, { ab, a, 2 }, { a, c, 0 }, { none, a, 1 }, { a, none, 2 },
    };

    for (const auto& c : table)
        EXPECT_EQ (PelLibUSBManager::eventForDeviceListChange (c.before, c.after), c.event)
            << c.before.joinIntoString (",") << " -> " << c.after.joinIntoString (",");
}

TEST_F (TransportUsbWatcherTest, PostedEventsReachListenersOnTheMessageThreadAndOthersNone)
{
    std::thread other ([]
                       {
                           for (const int event : { 0, 1, 2, 3, -1, 0x8000 })
                               PelLibUSBManager::postDeviceChange (event);
                       });
    other.join();

    // Three events are the least to wait for. Draining the queue afterwards gives a wrongly
    // accepted 3, -1 or 0x8000 time to show up before the exact comparison.
    ASSERT_TRUE (waits::until ([&] { return probe.events.size() >= 3; }));
    ASSERT_TRUE (waits::postedMessagesRan());
    EXPECT_EQ (probe.events, (std::vector<int> { 0, 1, 2 }));
    EXPECT_TRUE (probe.onMessageThread);
}

TEST_F (TransportUsbWatcherTest, EventPostedOnTheMessageThreadArrivesAtOnce)
{
    // No wait follows, because on this thread the listener has to be called before the post
    // returns.
    PelLibUSBManager::postDeviceChange (2);
    EXPECT_EQ (probe.events, (std::vector<int> { 2 }));
}

TEST_F (TransportUsbWatcherTest, EventPostedAfterTheWatcherIsGoneIsDropped)
{
    // Posting from another thread leaves the event queued, and join() does not run the message
    // loop. The watcher is therefore deleted while the event is still pending.
    std::thread other ([] { PelLibUSBManager::postDeviceChange (1); });
    other.join();
    PelLibUSBManager::deleteInstance();
    ASSERT_TRUE (waits::postedMessagesRan());
    EXPECT_TRUE (probe.events.empty());
}

TEST_F (TransportUsbWatcherTest, SamePairRecordedTwiceKeepsOneEntry)
{
    EXPECT_TRUE (watcher->addUsbDevice (0x1234, 0x0001));
    EXPECT_FALSE (watcher->addUsbDevice (0x1234, 0x0001));
    EXPECT_TRUE (watcher->addUsbDevice (0x1234, 0x0002));
    EXPECT_EQ (watcher->getNumRecordedDevices(), 2);
    // Two callbacks are expected for each distinct pair, so two pairs give 4. Registering the
    // duplicate again would give 6.
    EXPECT_EQ (watcher->getNumHotplugCallbacks(), watcher->hasHotplug() ? 4 : 0);
}

TEST_F (TransportUsbWatcherTest, DeviceListWatchReportsChangesWhereHotplugDoesNotCover)
{
    std::mutex m;
    juce::StringArray list { "in a" };
    watcher->setDeviceListSource ([&]
                                  {
                                      const std::lock_guard<std::mutex> g (m);
                                      return list;
                                  });
    EXPECT_TRUE (watcher->isWatchingDeviceList());

    {
        // The inner scope releases the lock before the wait below, since the source takes the same
        // mutex each time it is asked for the list.
        const std::lock_guard<std::mutex> g (m);
        list.add ("in b");
    }

    ASSERT_TRUE (waits::until ([&] { return ! probe.events.empty(); }));
    // The next look at the unchanged list reports nothing.
    ASSERT_TRUE (waits::timersRan (PelLibUSBManager::deviceListWatchPeriodMs));
    EXPECT_EQ (probe.events, (std::vector<int> { 1 }));

    // Once hot-plug covers the recorded devices, the list watch stands down, so one
    // change is not reported twice.
    if (watcher->hasHotplug())
    {
        watcher->addUsbDevice (0x1234, 0x0001);
        EXPECT_FALSE (watcher->isWatchingDeviceList());
    }

    // The source refers to this test's local mutex and list, which are gone before TearDown
    // deletes the watcher, so it has to be unset here.
    watcher->setDeviceListSource (nullptr);
    EXPECT_FALSE (watcher->isWatchingDeviceList());
}
