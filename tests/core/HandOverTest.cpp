// Hand-over of work from the MIDI threads to the message thread: order, and a message loop
// that keeps turning while a device streams faster than the work can be done.

#include <gtest/gtest.h>

#include "protocol/Bus.h"
#include "support/Waits.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
void spinFor (std::chrono::microseconds d)
{
    const auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {}
}

struct Stream
{
    std::atomic<bool> stop { false };
    std::atomic<bool> cappedOut { false };
    std::atomic<int> handed { 0 };
    std::atomic<int> ran { 0 };
    std::vector<int> order;
};
} // namespace

// A long burst (a pedal swept for minutes, a device replaying a dump) is worked off in the
// order it arrived, and in time proportional to its length.
TEST (BusHandOver, ALongBurstFromADeviceThreadRunsInOrder)
{
    auto s = std::make_shared<Stream>();
    constexpr int count = 300000;

    std::thread device ([s] {
        for (int i = 0; i < count; ++i)
            protocolbus::later (protocolbus::handOverMs, [s, i] {
                s->order.push_back (i);
                ++s->ran;
            });
    });
    device.join();

    ASSERT_TRUE (waits::until ([s] { return s->ran == count; })) << s->ran;
    for (int i = 0; i < count; ++i)
        ASSERT_EQ (s->order[(size_t) i], i);
}

// A device streaming controller changes faster than the message thread can handle them must
// not hold the message loop: the window has to keep painting and answering the user.
TEST (BusHandOver, AStreamFasterThanTheMessageThreadLeavesTheLoopTurning)
{
    auto s = std::make_shared<Stream>();
    constexpr int backlog = 400;

    std::thread device ([s] {
        const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! s->stop)
        {
            if (std::chrono::steady_clock::now() > cap)
            {
                s->cappedOut = true;
                break;
            }
            if (s->handed - s->ran < backlog)
            {
                protocolbus::later (protocolbus::handOverMs, [s] {
                    spinFor (std::chrono::microseconds (200));
                    ++s->ran;
                });
                ++s->handed;
            }
            else
            {
                std::this_thread::yield();
            }
        }
    });

    while (s->handed < backlog && ! s->cappedOut)
        std::this_thread::yield();

    const auto before = s->ran.load();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    const auto during = s->ran - before;
    s->stop = true;
    device.join();

    EXPECT_FALSE (s->cappedOut) << "the loop came back only when the stream stopped, after " << during << " tasks";
    EXPECT_TRUE (waits::until ([s] { return s->ran == s->handed; }));
}
