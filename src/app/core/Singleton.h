#pragma once

#include <atomic>
#include <mutex>

/** One process-wide instance of T, created on first use.

    getInstance() may be called from any thread; creation is serialised. deleteInstance()
    ends the instance (the top window's destructor and tests call it) and must not race
    with users of the instance. T needs a default constructor reachable from Singleton<T>.
*/
template <typename T>
class Singleton
{
public:
    /** The instance, created on first call. */
    static T* getInstance()
    {
        if (auto* existing = instance().load (std::memory_order_acquire))
            return existing;

        std::lock_guard<std::mutex> lock (creationMutex());
        if (auto* existing = instance().load (std::memory_order_relaxed))
            return existing;

        auto* created = new T();
        instance().store (created, std::memory_order_release);
        return created;
    }

    /** The instance if it exists, without creating it. */
    static T* getInstanceWithoutCreating() noexcept { return instance().load (std::memory_order_acquire); }

    /** Deletes the instance if it exists; the next getInstance() creates a new one. */
    static void deleteInstance()
    {
        std::lock_guard<std::mutex> lock (creationMutex());
        delete instance().exchange (nullptr, std::memory_order_acq_rel);
    }

protected:
    Singleton() = default;
    ~Singleton() = default;

private:
    static std::atomic<T*>& instance() noexcept
    {
        static std::atomic<T*> ptr { nullptr };
        return ptr;
    }

    static std::mutex& creationMutex() noexcept
    {
        static std::mutex m;
        return m;
    }
};
