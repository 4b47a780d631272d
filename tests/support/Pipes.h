#pragma once

// Named pipes as a user may pick one: fed a file's bytes at once or slowly, then closed, held
// open or followed by bytes without end; or never opened by any writer. And a watch for tests
// that hold such a pipe: if the window stops answering (it waits for the pipe), or a hold that
// must end by itself has not ended in time (a thread waits in the pipe's opening or read), the
// pipe lets go, so the test fails instead of hanging.

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <csignal>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport
{
/** A named pipe in the temporary folder, removed with this; its name is this process's own, so
    test programs running side by side never share one. */
class NamedPipe
{
public:
    explicit NamedPipe (const juce::String& name)
        : file (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("marovista-pipes")
                    .getChildFile (juce::String ((int) ::getpid()) + "-" + name))
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        made = ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    ~NamedPipe() { file.deleteFile(); }

    bool isReady() const { return made; }
    const juce::File& getFile() const { return file; }

private:
    const juce::File file;
    bool made = false;

    JUCE_DECLARE_NON_COPYABLE (NamedPipe)
};

/** A named pipe and its writer: once a reader has opened it, the writer writes the bytes (in
    pieces with a pause of a millisecond between them, when `piece` is given), then does what
    `then` says. It ends once the reader has gone (a reader that stops reading closes its end),
    when told to close, or with this. */
class FedPipe
{
public:
    enum class Then
    {
        close,        ///< the writer closes its end: the reader sees the end
        holdOpen,     ///< the writer keeps its end open and writes nothing more
        zerosForever, ///< zero bytes without end
        junkForever,  ///< bytes of no meaning without end
        repeatForever ///< the bytes `repeated` over and over without end
    };

    FedPipe (const juce::String& name, juce::MemoryBlock bytesToWrite, Then thenDo, size_t pieceBytes = 0,
             juce::MemoryBlock repeatedBytes = {})
        : pipe (name), bytes (std::move (bytesToWrite)), then (thenDo), piece (pieceBytes), repeated (std::move (repeatedBytes))
    {
        if (pipe.isReady())
            writer = std::thread ([this] { write(); });
    }

    ~FedPipe()
    {
        close();
        if (writer.joinable())
            writer.join();
    }

    bool isReady() const { return pipe.isReady(); }
    const juce::File& getFile() const { return pipe.getFile(); }

    /** The writer closes its end, whatever it was doing. */
    void close()
    {
        std::lock_guard<std::mutex> hold (lock);
        closing = true;
        changed.notify_all();
    }

    /** Whether a reader opened the pipe, and how much the writer wrote. */
    bool wasOpened() const { return opened.load(); }
    uint64_t bytesWritten() const { return written.load(); }

private:
    bool closingOrWaited (int ms)
    {
        std::unique_lock<std::mutex> hold (lock);
        return changed.wait_for (hold, std::chrono::milliseconds (ms), [this] { return closing; });
    }

    /** Writes all of the bytes, waiting while the reader has not taken what came before; false
        once the reader has gone or the writer is told to close. */
    bool writeAll (int end, const uint8_t* data, size_t count)
    {
        while (count > 0)
        {
            const auto n = ::write (end, data, count);
            if (n > 0)
            {
                data += n;
                count -= (size_t) n;
                written += (uint64_t) n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false; // the reader has gone
            pollfd room { end, POLLOUT, 0 };
            (void) ::poll (&room, 1, 10);
            if (closingOrWaited (0))
                return false;
        }
        return true;
    }

    void write()
    {
        // A write after the reader has gone fails, and its signal is blocked here.
        sigset_t pipeSignal;
        sigemptyset (&pipeSignal);
        sigaddset (&pipeSignal, SIGPIPE);
        pthread_sigmask (SIG_BLOCK, &pipeSignal, nullptr);

        // Without a reader, an opening for writing that does not wait fails: tried until one
        // comes. Told to close first, it still comes and goes once, for a reader whose opening
        // waits for a writer.
        const auto path = getFile().getFullPathName();
        int end = -1;
        while ((end = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK)) < 0)
            if (errno != ENXIO)
                return;
            else if (closingOrWaited (1))
            {
                if ((end = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK)) >= 0)
                    ::close (end);
                return;
            }
        opened = true;

        const auto* data = static_cast<const uint8_t*> (bytes.getData());
        bool going = true;
        for (size_t at = 0; going && at < bytes.getSize();)
        {
            const size_t n = piece > 0 ? std::min (piece, bytes.getSize() - at) : bytes.getSize() - at;
            going = writeAll (end, data + at, n);
            at += n;
            if (going && piece > 0 && at < bytes.getSize())
                going = ! closingOrWaited (1);
        }
        if (going && then == Then::holdOpen)
            (void) closingOrWaited (24 * 3600 * 1000);
        if (going && (then == Then::zerosForever || then == Then::junkForever || then == Then::repeatForever))
        {
            std::vector<uint8_t> block (65536);
            if (then == Then::repeatForever)
            {
                // Whole repetitions only, so the stream never breaks one.
                const auto* unit = static_cast<const uint8_t*> (repeated.getData());
                block.clear();
                while (! repeated.isEmpty() && block.size() < 65536)
                    block.insert (block.end(), unit, unit + repeated.getSize());
                going = ! block.empty();
            }
            juce::Random random (85);
            while (going)
            {
                if (then == Then::junkForever)
                    for (auto& b : block)
                        b = (uint8_t) random.nextInt (256);
                going = writeAll (end, block.data(), block.size());
            }
        }
        ::close (end);
    }

    NamedPipe pipe;
    const juce::MemoryBlock bytes;
    const Then then;
    const size_t piece;
    const juce::MemoryBlock repeated;
    std::mutex lock;
    std::condition_variable changed;
    bool closing = false;
    std::atomic<bool> opened { false };
    std::atomic<uint64_t> written { 0 };
    std::thread writer;

    JUCE_DECLARE_NON_COPYABLE (FedPipe)
};

/** Watches the message thread while a test holds something the window might wait for: a message
    is posted, and once it is handled, the next; when one has gone unanswered for
    mostUnansweredMs, the watch gives up, calls `release` (which lets go of what the window may be
    waiting for) and says it fired. The message thread only goes unanswered that long when it
    waits for something, so the test fails within seconds of the fault instead of hanging.

    Given `mostWatchedMs` (mostHeldMs, say), it also gives up once it has watched that long,
    whatever the message thread does: for a hold that another thread must end by itself (a
    decode's read, which its stop ends within a wait step), so a thread left waiting in a read
    that never returns is let go too, and the test program can end. */
class MessageThreadWatch
{
public:
    static constexpr int mostUnansweredMs = 10000;

    /** Far above the holds it bounds (their whole tests took at most 0.43 s on two loaded cores,
        2.6 s under ThreadSanitizer), and short enough that a fault fails its test within 15 s. */
    static constexpr int mostHeldMs = 10000;

    explicit MessageThreadWatch (std::function<void()> releaseOnGivingUp, int mostWatchedMs = 0)
        : release (std::move (releaseOnGivingUp)), watchedFor (mostWatchedMs)
    {
        watcher = std::thread ([this] { watch(); });
    }

    ~MessageThreadWatch() { stop(); }

    /** Watches no more. */
    void stop()
    {
        {
            std::lock_guard<std::mutex> hold (state->lock);
            state->stopped = true;
            state->changed.notify_all();
        }
        if (watcher.joinable())
            watcher.join();
    }

    bool fired() const { return gaveUp.load(); }

private:
    struct State
    {
        std::mutex lock;
        std::condition_variable changed;
        bool stopped = false;
        int answered = 0;
    };

    void watch()
    {
        using Clock = std::chrono::steady_clock;
        constexpr int pauseMs = 20;
        const auto end = watchedFor > 0 ? Clock::now() + std::chrono::milliseconds (watchedFor) : Clock::time_point::max();
        const auto soonest = [end] (int ms) { return std::min (end, Clock::now() + std::chrono::milliseconds (ms)); };
        for (int posted = 1;; ++posted)
        {
            // Shared: a message answered after the watch has gone still finds its state.
            auto shared = state;
            juce::MessageManager::callAsync ([shared, posted] {
                std::lock_guard<std::mutex> hold (shared->lock);
                shared->answered = posted;
                shared->changed.notify_all();
            });
            std::unique_lock<std::mutex> hold (state->lock);
            const bool answered = state->changed.wait_until (hold, soonest (mostUnansweredMs), [&] {
                return state->stopped || state->answered >= posted;
            });
            if (answered && ! state->stopped)
                (void) state->changed.wait_until (hold, soonest (pauseMs), [&] { return state->stopped; });
            if (state->stopped)
                return;
            if (! answered || Clock::now() >= end)
            {
                gaveUp = true;
                hold.unlock();
                release();
                return;
            }
        }
    }

    std::function<void()> release;
    const int watchedFor;
    std::shared_ptr<State> state = std::make_shared<State>();
    std::atomic<bool> gaveUp { false };
    std::thread watcher;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadWatch)
};

/** A writer comes to the named pipe and goes at once: an opening that waits for one returns,
    and a read then sees the end. */
inline void letReadersOfAPipeGo (const juce::File& pipe)
{
    // Opened for both sides, this opening never waits.
    const int end = ::open (pipe.getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK);
    if (end >= 0)
        ::close (end);
}

/** A named pipe nobody opens for writing, watched for mostHeldMs: if anything waits in its
    opening (which waits for a writer) or its reading longer than the watch allows (the window,
    or a decode's thread its stop does not reach), a writer comes and closes at once, so the
    opening returns and the reader sees the end. */
class PipeWithoutWriter
{
public:
    explicit PipeWithoutWriter (const juce::String& name)
        : pipe (name), watch ([this] { letReadersOfAPipeGo (pipe.getFile()); }, MessageThreadWatch::mostHeldMs)
    {
    }

    ~PipeWithoutWriter() { watch.stop(); }

    bool isReady() const { return pipe.isReady(); }
    const juce::File& getFile() const { return pipe.getFile(); }

    /** Whether something waited for the pipe and the watch had to let it go. */
    bool wentByItself() const { return watch.fired(); }

    void stopWatching() { watch.stop(); }

private:
    NamedPipe pipe;
    MessageThreadWatch watch;
};
} // namespace testsupport
