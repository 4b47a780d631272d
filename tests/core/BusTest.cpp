// Notification bus: registration, removal and addition during a post, payloads.

#include <gtest/gtest.h>

#include "transport/PelMessageManager.h"

#include <functional>
#include <vector>

using juce::PelMessageManager;
using juce::PelMessageManagerListener;

namespace
{
/** Records what it receives and can run an action inside its callback. */
struct Probe : PelMessageManagerListener
{
    // With a null order the probe keeps only its own record and its tag goes unused. Probes given
    // the same vector write one shared log of who was called when, so that vector must outlive
    // them.
    explicit Probe (std::vector<int>* order = nullptr, int tag = 0) : order (order), tag (tag) {}

    void handleNotification (int id, void* data, int size) override
    {
        ids.push_back (id);
        if (order != nullptr)
            order->push_back (tag);
        // The payload is read as an int only when its size is exactly that of an int. Otherwise
        // lastInt keeps its earlier value.
        if (data != nullptr && size == (int) sizeof (int))
            lastInt = *static_cast<int*> (data);
        // The action runs last, so this call is already logged when the action removes a listener
        // or posts again. The orders expected below rest on that.
        if (onCall)
            onCall();
    }

    void handleNotification (juce::String message, void* data, int size) override
    {
        texts.add (message);
        lastSize = size;
        // The bytes are copied because the data belongs to the poster. A message without a payload
        // leaves lastBytes as it was, while lastSize is set each time.
        if (data != nullptr && size > 0)
            lastBytes.assign (static_cast<juce::uint8*> (data), static_cast<juce::uint8*> (data) + size);
        message = "changed by the listener";   // its own copy
    }

    std::vector<int>* order;
    int tag;
    std::vector<int> ids;
    juce::StringArray texts;
    int lastInt = 0;
    int lastSize = -1;
    std::vector<juce::uint8> lastBytes;
    std::function<void()> onCall;
};

// The bus is a singleton, so it is deleted on both sides of each test to keep registrations from
// leaking into the next one. The probes are locals of the test body and are gone by the time
// TearDown runs, so nothing may be posted there.
class BusTest : public ::testing::Test
{
protected:
    void SetUp() override { PelMessageManager::deleteInstance(); }
    void TearDown() override { PelMessageManager::deleteInstance(); }

    // Creates the bus on first use after a deletion. Ask for it anew each time: a kept reference
    // would dangle after deleteInstance.
    PelMessageManager& bus() { return *PelMessageManager::getInstance(); }
};
} // namespace

TEST_F (BusTest, PostWithNoListenersDoesNothing)
{
    bus().postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
    bus().postNotification (juce::String ("MIDI Device Change"), nullptr, 0);
    EXPECT_EQ (bus().getNumListeners(), 0);
}

TEST_F (BusTest, ListenersAreCalledInRegistrationOrder)
{
    std::vector<int> order;
    Probe a (&order, 1), b (&order, 2), c (&order, 3);
    bus().addListener (&a);
    bus().addListener (&b);
    bus().addListener (&c);

    bus().postNotification (NOTIFY_TEMPO_CHANGED, nullptr, 0);

    EXPECT_EQ (order, (std::vector<int> { 1, 2, 3 }));
}

TEST_F (BusTest, ListenerRegisteredTwiceIsCalledTwiceAndRemovedByOneRemoval)
{
    // One removal takes out both entries: the count drops to 0 and the second post leaves the two
    // recorded ids at two.
    Probe a;
    bus().addListener (&a);
    bus().addListener (&a);

    bus().postNotification (NOTIFY_CPU_LOAD, nullptr, 0);
    EXPECT_EQ (a.ids.size(), 2u);

    bus().removeListener (&a);
    EXPECT_EQ (bus().getNumListeners(), 0);

    bus().postNotification (NOTIFY_CPU_LOAD, nullptr, 0);
    EXPECT_EQ (a.ids.size(), 2u);
}

TEST_F (BusTest, NullListenerIsSkipped)
{
    Probe a;
    // The null goes in first, so the post has to get past it to reach the probe.
    bus().addListener (nullptr);
    bus().addListener (&a);
    bus().postNotification (NOTIFY_SCENE_CHANGED, nullptr, 0);
    EXPECT_EQ (a.ids.size(), 1u);
}

// Removal during a post: the removed listener is not called again, and nobody behind it
// misses the post.
TEST_F (BusTest, RemovalDuringAPostSkipsNobody)
{
    struct Case
    {
        const char* what;
        int remover;              // index of the listener that removes
        int removed;              // index of the listener it removes
        std::vector<int> expected;
    };

    // Each expected order follows from the remover logging itself before it removes. In the self
    // removal, listener 1 leaves and 2 moves into its place, so a loop that simply stepped on
    // would miss 2. An earlier listener has already been called, so all four appear; a later one
    // has not, so it is absent.
    const std::vector<Case> cases {
        { "self removal", 1, 1, { 0, 1, 2, 3 } },
        { "removal of an earlier listener", 2, 0, { 0, 1, 2, 3 } },
        { "removal of a later listener", 1, 3, { 0, 1, 2 } },
        { "removal of the next listener", 1, 2, { 0, 1, 3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // SetUp runs once for the whole test, not once per case. Without this the bus would still
        // hold the probes of the case before, which no longer exist.
        PelMessageManager::deleteInstance();

        std::vector<int> order;
        Probe p0 (&order, 0), p1 (&order, 1), p2 (&order, 2), p3 (&order, 3);
        Probe* probes[] = { &p0, &p1, &p2, &p3 };

        for (auto* p : probes)
            bus().addListener (p);

        bool removedOnce = false;
        // The remover is called again by the second post unless it removed itself, so the flag
        // keeps the removal to the first post.
        probes[c.remover]->onCall = [&]
        {
            if (! removedOnce)
                bus().removeListener (probes[c.removed]);
            removedOnce = true;
        };

        bus().postNotification (NOTIFY_PRESET_LIST_CHANGED, nullptr, 0);
        EXPECT_EQ (order, c.expected);

        // The next post reaches everyone still registered, once.
        order.clear();
        bus().postNotification (NOTIFY_PRESET_LIST_CHANGED, nullptr, 0);

        // The probes still registered, in their old order: a removal must not reorder the others.
        std::vector<int> remaining;
        for (int i = 0; i < 4; ++i)
            if (i != c.removed)
                remaining.push_back (i);
        EXPECT_EQ (order, remaining);
    }
}

TEST_F (BusTest, ListenerAddedDuringAPostReceivesTheRestOfThatPost)
{
    std::vector<int> order;
    Probe a (&order, 1), b (&order, 2), late (&order, 9);
    bus().addListener (&a);
    bus().addListener (&b);

    bool added = false;
    a.onCall = [&]
    {
        if (! added)
            bus().addListener (&late);
        added = true;
    };

    bus().postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
    // The late listener joins at the end while the post is still at the first one, so the same
    // post reaches it after 2.
    EXPECT_EQ (order, (std::vector<int> { 1, 2, 9 }));
}

TEST_F (BusTest, NestedPostRunsToCompletionBeforeTheOuterPostContinues)
{
    std::vector<int> order;
    Probe a (&order, 1), b (&order, 2);
    bus().addListener (&a);
    bus().addListener (&b);

    bool nested = false;
    a.onCall = [&]
    {
        if (! nested)
        {
            // Set before the inner post, because that post calls this same action again. Set
            // afterwards, the nesting would never end.
            nested = true;
            bus().postNotification (NOTIFY_PRESET_LIST_SCROLL, nullptr, 0);
        }
    };

    bus().postNotification (NOTIFY_CURRENT_PRESET_CHANGED, nullptr, 0);
    // Listener 1 logs the outer post and posts again; the inner post logs 1 and 2; only then does
    // the outer one reach 2. Listener b therefore sees the inner id before the outer one.
    EXPECT_EQ (order, (std::vector<int> { 1, 1, 2, 2 }));
    EXPECT_EQ (b.ids, (std::vector<int> { NOTIFY_PRESET_LIST_SCROLL, NOTIFY_CURRENT_PRESET_CHANGED }));
}

TEST_F (BusTest, DeleteInstanceGivesAFreshEmptyBus)
{
    Probe a;
    bus().addListener (&a);
    PelMessageManager::deleteInstance();
    // Deleting does not create a successor. The next call of bus() does, and the new bus knows
    // nothing of the probe.
    EXPECT_EQ (PelMessageManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (bus().getNumListeners(), 0);
}

TEST_F (BusTest, ControllerNotificationCarriesControllerTimes256PlusValue)
{
    Probe a;
    bus().addListener (&a);

    int packed = packControllerValue (7, 100);
    bus().postNotification (NOTIFY_MIDI_CC_RECEIVED, &packed, (int) sizeof (packed));

    // 7 * 256 + 100 = 1892. The probe decodes it only because the size passed is that of an int.
    EXPECT_EQ (a.lastInt, 1892);
}

TEST_F (BusTest, TextNotificationCarriesItsBytesAndEachListenerGetsItsOwnCopy)
{
    Probe a, b;
    bus().addListener (&a);
    bus().addListener (&b);

    juce::uint8 bytes[] = { 1, 1 };
    const juce::String text (NotificationText::midiDeviceChange);
    bus().postNotification (text, bytes, 2);

    // Listener a is called first and overwrites its message parameter. Neither the poster's text
    // nor what b receives may show that change.
    EXPECT_EQ (text, "MIDI Device Change");
    ASSERT_EQ (b.texts.size(), 1);
    EXPECT_EQ (b.texts[0], "MIDI Device Change");
    EXPECT_EQ (b.lastBytes, (std::vector<juce::uint8> { 1, 1 }));
}

TEST_F (BusTest, NotificationIdsKeepTheirNumbers)
{
    // Pins the listed ids to fixed numbers, so inserting or reordering ids in a way that shifts
    // one of them fails here. Ids outside the table are not checked.
    const std::vector<std::pair<int, int>> table {
        { NOTIFY_CONNECTION_STATE, 10 }, { NOTIFY_DEVICE_IDENTIFIED, 11 }, { NOTIFY_PRESET_LIST_SCROLL, 15 },
        { NOTIFY_IR_IMPORTED, 18 }, { NOTIFY_MIDI_CC_RECEIVED, 31 }, { NOTIFY_BOOT_PICTURE_UPLOAD_DONE, 35 },
        { NOTIFY_PEDAL_SETTINGS_CHANGED, 41 }, { NOTIFY_CONNECT_ERROR, 46 }, { NOTIFY_BLACKBOX_LOADED, 50 },
    };

    for (const auto& [id, number] : table)
        EXPECT_EQ (id, number);
}
