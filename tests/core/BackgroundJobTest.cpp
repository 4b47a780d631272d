#include <gtest/gtest.h>

#include "app/core/BackgroundJob.h"
#include "panels/bootpicture/PictureFile.h"
#include "support/PictureBytes.h"
#include "support/Pipes.h"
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

TEST (BackgroundJob, ADropBetweenTheHandBacksPostAndItsRunHandsNothingBack)
{
    // The work ends and posts its hand-back; the job is dropped (or its owner ends) before the
    // message thread comes to it. What is posted must see the drop and leave the job alone.
    struct Case
    {
        const char* name;
        void (*drop) (std::unique_ptr<BackgroundJob>& job);
    };
    const Case cases[] = {
        { "a drop", [] (std::unique_ptr<BackgroundJob>& job) { job->drop(); } },
        { "its owner's end", [] (std::unique_ptr<BackgroundJob>& job) { job.reset(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int handBacks = 0;
        auto job = std::make_unique<BackgroundJob> (
            "Picture Decode", std::function<int (const BackgroundJob::Stop&)> ([] (const BackgroundJob::Stop&) { return 7; }),
            std::function<void (int)> ([&handBacks] (int) { ++handBacks; }));
        // The thread ends once its hand-back is posted; no message is handled meanwhile.
        ASSERT_TRUE (waits::untilWithoutMessages ([] { return BackgroundJob::threadsRunning() == 0; }));
        c.drop (job);
        ASSERT_TRUE (waits::postedMessagesRan());
        EXPECT_EQ (handBacks, 0);
        job.reset();
    }
}

TEST (BackgroundJob, TheProgramsEndDoesNotWaitForAReadThatNeverReturns)
{
    // A decode reading a named pipe whose writer neither writes nor closes, or that no writer
    // ever opens: it waits in its read, or would in its opening. The program's end stops it and
    // returns. Were the opening or the read to wait for good, the watch lets the pipe go after
    // its time (the writer closes, or one comes and goes), so the test fails and the thread ends.
    for (const bool writerComes : { true, false })
    {
        SCOPED_TRACE (writerComes ? "a writer that neither writes nor closes" : "no writer");
        std::unique_ptr<testsupport::FedPipe> held;
        std::unique_ptr<testsupport::NamedPipe> alone;
        juce::File file;
        if (writerComes)
        {
            held = std::make_unique<testsupport::FedPipe> ("held", juce::MemoryBlock(), testsupport::FedPipe::Then::holdOpen);
            file = held->getFile();
        }
        else
        {
            alone = std::make_unique<testsupport::NamedPipe> ("alone");
            file = alone->getFile();
        }
        ASSERT_TRUE (file.exists());

        testsupport::MessageThreadWatch watch (
            [&held, file] {
                if (held != nullptr)
                    held->close();
                else
                    testsupport::letReadersOfAPipeGo (file);
            },
            testsupport::MessageThreadWatch::mostHeldMs);
        // Shared: a test that fails leaves while the thread may still be on its way out.
        auto reading = std::make_shared<std::atomic<bool>> (false);
        int handBacks = 0;
        auto job = std::make_unique<BackgroundJob> (
            "Picture Decode",
            std::function<long (const BackgroundJob::Stop&)> (
                [path = file.getFullPathName().toStdString(), reading] (const BackgroundJob::Stop& stop) {
                    const bootpicture::StopFlag asked (stop);
                    bootpicture::FileSource source (path.c_str(), &asked);
                    *reading = true;
                    uint8_t byte = 0;
                    return source.read (&byte, 1);
                }),
            std::function<void (long)> ([&handBacks] (long) { ++handBacks; }));
        ASSERT_TRUE (waits::until ([&] { return reading->load(); }));
        ASSERT_FALSE (watch.fired()) << "the opening waited for a writer";
        if (held != nullptr)
        {
            ASSERT_TRUE (waits::until ([&] { return held->wasOpened(); }));
        }
        ASSERT_TRUE (waits::messagesRanInTurn (20));
        EXPECT_EQ (BackgroundJob::threadsRunning(), 1);

        BackgroundJob::waitForAll();
        ASSERT_FALSE (watch.fired()) << "the program's end waited for the read";
        watch.stop();
        EXPECT_EQ (BackgroundJob::threadsRunning(), 0);
        ASSERT_TRUE (waits::postedMessagesRan());
        EXPECT_EQ (handBacks, 0);
        job.reset();
    }
}
