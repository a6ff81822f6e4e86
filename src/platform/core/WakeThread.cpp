#include "platform/core/WakeThread.h"

#include "platform/core/Mutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace vm {

namespace {

// The count's own futex, without the spinning of std::atomic::wait (a dozen pauses and four
// sched_yield calls before each sleep): the thread sleeps once per round and the waker makes one
// system call.
std::uint32_t* word(std::atomic<std::uint32_t>& count) {
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free);
    return reinterpret_cast<std::uint32_t*>(&count);
}

// Returns at once when the count is no longer `seen`, else when woken (or spuriously).
void sleepWhile(std::atomic<std::uint32_t>& count, std::uint32_t seen) {
    ::syscall(SYS_futex, word(count), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

void wakeOne(std::atomic<std::uint32_t>& count) {
    ::syscall(SYS_futex, word(count), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace

WakeThread::WakeThread(std::function<void()> work)
    : work_(std::move(work)), thread_([this] { run(); }) {}

WakeThread::~WakeThread() { stop(); }

void WakeThread::wake() {
    woken_.fetch_add(1);
    wakeOne(woken_);
}

void WakeThread::stop() {
    if (!thread_.joinable()) {
        return;
    }
    {
        // Under the lock, so that a waiter either sees it or is already waiting for the notice.
        std::lock_guard lock(idleMutex_);
        stopping_.store(true);
    }
    wake();
    checkNoLockHeld("WakeThread::stop", "the thread's end");
    thread_.join();
    idle_.notify_all();
}

void WakeThread::run() {
    std::uint32_t seen = 0;
    while (true) {
        while (woken_.load() == seen) {
            sleepWhile(woken_, seen);
        }
        if (stopping_.load()) {
            return;
        }
        seen = woken_.load();
        work_();
        {
            std::lock_guard lock(idleMutex_);
            handled_.store(seen);
        }
        idle_.notify_all();
    }
}

void WakeThread::waitUntilIdle() {
    checkNoLockHeld("WakeThread::waitUntilIdle", "the thread's round");
    const std::uint32_t target = woken_.load();
    std::unique_lock lock(idleMutex_);
    // Reached or passed (the counts wrap): wake-ups that come while waiting may be handled in the
    // same round as the one waited for.
    idle_.wait(lock, [&] {
        return static_cast<std::int32_t>(handled_.load() - target) >= 0 || stopping_.load();
    });
}

}  // namespace vm
