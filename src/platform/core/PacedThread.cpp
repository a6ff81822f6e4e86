/*
 * Runs the owner's work on a thread of its own at fixed times on the monotonic clock (start, start
 * + interval, start + 2 intervals, …) while resumed, and blocks on the condition variable while
 * paused. The constructor starts the thread after every field is set, and the destructor sets
 * stopping_ under the mutex, wakes the thread and joins it. Each resume bumps a counter; run()
 * compares it with the count it last paced by, restarts the pace from now when they differ, and
 * drops a round whose wake-up finds a pause, a stop or a newer resume. Before each sleep the
 * thread asks for real-time priority if the granter changed.
 */
#include "platform/core/PacedThread.h"

#include "platform/core/Log.h"
#include "platform/core/RealTime.h"

#include <pthread.h>

#include <ctime>
#include <utility>

namespace vm {

namespace {

// Splits a steady_clock time into whole seconds and a nanosecond remainder, the form
// clock_nanosleep takes for an absolute CLOCK_MONOTONIC deadline; 2.75 s since the epoch gives {2,
// 750000000}.
timespec toTimespec(std::chrono::steady_clock::time_point at) {
    const auto since = at.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    return {time_t(seconds.count()),
            long(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())};
}

}  // namespace

PacedThread::PacedThread(std::string name, std::chrono::nanoseconds interval, int priority,
                         std::function<void()> work)
    : name_(std::move(name)),
      interval_(interval),
      priority_(priority),
      work_(std::move(work)),
      thread_([this] { run(); }) {}

// The flag is set under the mutex so the wait's predicate cannot miss it; the thread looks at it
// only between rounds, so join waits for a round under way.
PacedThread::~PacedThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// Bumping resumes_ lets run() see a resume even when a pause and a resume both came while it
// slept, so the first round after it comes at once rather than on the old schedule.
void PacedThread::resume() {
    {
        std::lock_guard lock(mutex_);
        running_ = true;
        ++resumes_;
    }
    changed_.notify_all();
}

// No notify: the thread notices at its wait or when it wakes from its sleep.
void PacedThread::pause() {
    std::lock_guard lock(mutex_);
    running_ = false;
}

// Only the thread calls this, so askedAt_ needs no lock. A thread that was granted stops asking; a
// refused one asks again only after the granter generation changes. askedAt_ starts at all ones,
// so the first call asks and is the only one that logs a refusal.
void PacedThread::askForRealTime() {
    const std::uint64_t generation = realtime::generation();
    if (realTime_.load() || generation == askedAt_) {
        return;
    }
    const bool first = askedAt_ == ~std::uint64_t(0);
    askedAt_ = generation;
    realTime_.store(realtime::makeThisThreadRealTime(priority_));
    if (realTime_.load()) {
        log("PacedThread:{}:real-time priority:[{}]", name_, priority_);
    } else if (first) {
        log("PacedThread:{}:normal priority:[real-time priority not granted]", name_);
    }
}

void PacedThread::run() {
    // Linux thread names hold at most 15 characters, and longer ones are refused, hence the cut.
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    std::uint64_t paced = 0;  // the resume the pace below belongs to
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || running_; });
            if (stopping_) {
                return;
            }
            // A new resume restarts the pace from now, so its first round is not held to times
            // from before the pause.
            if (resumes_ != paced) {
                paced = resumes_;
                next = std::chrono::steady_clock::now();
            }
        }
        askForRealTime();
        const timespec at = toTimespec(next);
        // clock_nanosleep returns its error number rather than setting errno; the deadline is
        // absolute, so retrying after a signal does not lengthen the sleep.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        {
            std::lock_guard lock(mutex_);
            // Skipping to the top of the loop lets the wait block on a pause, return on a stop, or
            // restart the pace after a newer resume.
            if (stopping_ || !running_ || resumes_ != paced) {
                continue;
            }
        }
        work_();
        // The next time comes from the previous scheduled time, not from now, so a slow round does
        // not shift later ones.
        next += interval_;
        // With a 10 ms interval, next at 110 and now at 125, 120 < 125, so the pace restarts at
        // 125; with now at 115 it stays at 110 and the next round runs at once.
        if (const auto now = std::chrono::steady_clock::now(); next + interval_ < now) {
            next = now;  // far behind: the work does what is due; the pace starts again
        }
    }
}

}  // namespace vm
