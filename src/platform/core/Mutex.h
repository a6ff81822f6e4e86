#pragma once
// The lock our own code takes, and the check that no thread waits for another queue or thread
// while it holds one: the work waited for may need that very lock, and then neither side moves
// (the whole program stops, unable even to quit).
//
// In a build with VM_LOCK_CHECK (on by default: the builds that run the tests, see
// docs/ARCHITECTURE.md), each thread counts the Mutexes it holds, and every wait for another
// queue or thread (DispatchQueue::sync when it does not run inline, a semaphore, a thread's join)
// first calls checkNoLockHeld(), which ends the program with a message naming the wait when the
// count is not zero. Without VM_LOCK_CHECK a Mutex is a std::mutex and the check is nothing.
#include <mutex>
#include <string_view>

namespace vm {

#ifdef VM_LOCK_CHECK

namespace lockcheck {
// The Mutexes this thread holds.
inline constinit thread_local int tHeld = 0;
[[noreturn]] void heldWhileWaiting(std::string_view wait, std::string_view on);
}  // namespace lockcheck

class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() {
        mutex_.lock();
        ++lockcheck::tHeld;
    }
    bool try_lock() {
        if (!mutex_.try_lock()) {
            return false;
        }
        ++lockcheck::tHeld;
        return true;
    }
    void unlock() {
        --lockcheck::tHeld;
        mutex_.unlock();
    }

private:
    std::mutex mutex_;
};

#else

using Mutex = std::mutex;

#endif

// Called where this thread is about to wait for another queue or thread: `wait` names the wait
// ("DispatchQueue::sync"), `on` what it waits for (the queue's label).
inline void checkNoLockHeld([[maybe_unused]] std::string_view wait,
                            [[maybe_unused]] std::string_view on) {
#ifdef VM_LOCK_CHECK
    if (lockcheck::tHeld != 0) {
        lockcheck::heldWhileWaiting(wait, on);
    }
#endif
}

}  // namespace vm
