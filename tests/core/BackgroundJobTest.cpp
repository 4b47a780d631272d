#include <gtest/gtest.h>

#include "app/core/BackgroundJob.h"
#include "panels/bootpicture/PictureFile.h"
#include "support/PictureBytes.h"
#include "support/Waits.h"

#include <condition_variable>
#include <mutex>

namespace
{
/** A point a decode is held at: it waits there until the test lets it go or the decode's stop
    is set. */
class Gate
{
public:
    void arriveAndWait (const std::atomic<bool>& stop)
    {
        std::unique_lock<std::mutex> hold (lock);
        arrived = true;
        changed.notify_all();
        // The stop is set without a word to this gate, so it is looked at now and then.
        while (! released && ! stop.load())
            changed.wait_for (hold, std::chrono::milliseconds (1));
    }

    bool hasArrived()
    {
        std::lock_guard<std::mutex> hold (lock);
        return arrived;
    }

    void release()
    {
        std::lock_guard<std::mutex> hold (lock);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool arrived = false, released = false;
};

/** A decode's stop that holds the decode at its first question from the rows on. */
class HeldStop final : public bootpicture::DecodeStop
{
public:
    HeldStop (const std::atomic<bool>& f, Gate& g, int atQuestion) : flag (f), gate (g), holdAt (atQuestion) {}

    bool asked() const noexcept override
    {
        if (++questions == holdAt)
            gate.arriveAndWait (flag);
        return flag.load();
    }

private:
    const std::atomic<bool>& flag;
    Gate& gate;
    const int holdAt;
    mutable int questions = 0;
};

/** What a job handed back, on which thread. */
struct HandBacks
{
    int count = 0;
    bool onMessageThread = true;
    int width = 0;
};

using Picture = bootpicture::DecodedPicture;

/** A job decoding a sound PNG of 256 x 192, held at its 100th question (inside the rows) until
    the gate lets it go. */
std::unique_ptr<BackgroundJob> decodeJob (const juce::MemoryBlock& png, Gate& gate, HandBacks& handBacks)
{
    return std::make_unique<BackgroundJob> (
        "Picture Decode",
        std::function<Picture (const BackgroundJob::Stop&)> ([&png, &gate] (const BackgroundJob::Stop& stop) {
            const HeldStop held (stop, gate, 100);
            return bootpicture::decodePicture (png.getData(), png.getSize(), &held);
        }),
        std::function<void (Picture)> ([&handBacks] (Picture picture) {
            ++handBacks.count;
            handBacks.onMessageThread = handBacks.onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
            handBacks.width = picture.width;
        }));
}

const juce::MemoryBlock& soundPng()
{
    static const auto png = testsupport::pngOf (256, 192, PNG_FORMAT_RGB);
    return png;
}
} // namespace

TEST (BackgroundJob, DecodeRunsOnItsOwnThreadAndHandsItsPictureBackOnce)
{
    Gate gate;
    HandBacks handBacks;
    auto job = decodeJob (soundPng(), gate, handBacks);
    ASSERT_TRUE (waits::until ([&] { return gate.hasArrived(); }));
    // Held inside the rows, the decode holds no message back.
    EXPECT_EQ (BackgroundJob::threadsRunning(), 1);
    EXPECT_TRUE (waits::messagesRanInTurn (20));
    EXPECT_EQ (handBacks.count, 0);

    gate.release();
    ASSERT_TRUE (waits::until ([&] { return handBacks.count > 0; }));
    EXPECT_TRUE (handBacks.onMessageThread);
    EXPECT_EQ (handBacks.width, 256);
    ASSERT_TRUE (waits::until ([] { return BackgroundJob::threadsRunning() == 0; }));
    ASSERT_TRUE (waits::postedMessagesRan());
    EXPECT_EQ (handBacks.count, 1);
}

TEST (BackgroundJob, DroppedDecodeHandsNothingBackAndItsThreadEnds)
{
    // As the page drops a decode: another pick in its place, a drop, the page's end.
    struct Case
    {
        const char* name;
        void (*drop) (std::unique_ptr<BackgroundJob>& job, Gate& next, HandBacks& nextHandBacks);
        bool startsAnother;
    };
    const Case cases[] = {
        { "a second job in its place",
          [] (std::unique_ptr<BackgroundJob>& job, Gate& next, HandBacks& nextHandBacks) {
              job = decodeJob (soundPng(), next, nextHandBacks);
          },
          true },
        { "a drop", [] (std::unique_ptr<BackgroundJob>& job, Gate&, HandBacks&) { job->drop(); }, false },
        { "its owner's end", [] (std::unique_ptr<BackgroundJob>& job, Gate&, HandBacks&) { job.reset(); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Gate gate, nextGate;
        HandBacks handBacks, nextHandBacks;
        auto job = decodeJob (soundPng(), gate, handBacks);
        ASSERT_TRUE (waits::until ([&] { return gate.hasArrived(); }));

        // Never let go by the test: the stop alone ends the held decode.
        c.drop (job, nextGate, nextHandBacks);
        if (c.startsAnother)
        {
            ASSERT_TRUE (waits::until ([&] { return nextGate.hasArrived(); }));
            EXPECT_TRUE (waits::until ([] { return BackgroundJob::threadsRunning() == 1; })) << "the first thread goes on";
            nextGate.release();
            ASSERT_TRUE (waits::until ([&] { return nextHandBacks.count > 0; }));
            EXPECT_EQ (nextHandBacks.width, 256);
        }
        ASSERT_TRUE (waits::until ([] { return BackgroundJob::threadsRunning() == 0; }));
        ASSERT_TRUE (waits::postedMessagesRan());
        EXPECT_EQ (handBacks.count, 0);
        EXPECT_EQ (nextHandBacks.count, c.startsAnother ? 1 : 0);
        job.reset();
    }
}

TEST (BackgroundJob, WaitingForAllStopsEveryDecodeAndJoinsItsThread)
{
    // The program's end: a job still held is stopped and its thread joined before it returns.
    Gate gate;
    HandBacks handBacks;
    auto job = decodeJob (soundPng(), gate, handBacks);
    ASSERT_TRUE (waits::until ([&] { return gate.hasArrived(); }));
    BackgroundJob::waitForAll();
    EXPECT_EQ (BackgroundJob::threadsRunning(), 0);
    ASSERT_TRUE (waits::postedMessagesRan());
    EXPECT_EQ (handBacks.count, 0);
}
