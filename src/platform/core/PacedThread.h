#pragma once
// A thread of its own that runs its owner's work at a steady pace while resumed: each round at
// its own time on the machine's clock (start + k intervals), whatever the rounds before took, so
// that the pace never drifts; a round that comes more than an interval late is not made up by a
// burst of rounds (the work reads the clock itself and does what is due). Paused, it sleeps until
// resumed. It asks for real-time priority (platform/core/RealTime.h), and asks again when the
// granter changes, so that a busy machine does not hold it back.
//
// Threads: resume() and pause() from any thread, never from the work; the work on the thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vm {

class PacedThread {
public:
    PacedThread(std::string name, std::chrono::nanoseconds interval, int priority,
                std::function<void()> work);
    // Lets a round under way finish, then ends and joins the thread.
    ~PacedThread();
    PacedThread(const PacedThread&) = delete;
    PacedThread& operator=(const PacedThread&) = delete;

    // Rounds from now on, the first at once.
    void resume();
    // No round begins after this returns; one under way may still finish.
    void pause();
    // The thread runs at real-time priority.
    bool realTime() const { return realTime_.load(); }

private:
    void run();
    void askForRealTime();

    const std::string name_;
    const std::chrono::nanoseconds interval_;
    const int priority_;
    const std::function<void()> work_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool running_ = false;  // under mutex_
    bool stopping_ = false;
    std::uint64_t resumes_ = 0;  // under mutex_: a resume restarts the pace
    std::atomic<bool> realTime_{false};
    std::uint64_t askedAt_ = ~std::uint64_t(0);  // the thread's
    std::thread thread_;                         // last: it starts once the rest is made
};

}  // namespace vm
