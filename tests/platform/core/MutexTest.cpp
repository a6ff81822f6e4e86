#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSemaphore.h"
#include "platform/core/Mutex.h"
#include "platform/core/WakeThread.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vm {
namespace {

#ifdef VM_LOCK_CHECK

// A wait for another queue or thread, made by a thread that holds `lock`.
struct HeldWait {
    std::string name;
    std::function<void(Mutex& lock)> wait;
    std::string message;  // what the program says as it stops
};

void PrintTo(const HeldWait& wait, std::ostream* out) { *out << wait.name; }

class LockHeldAcrossWait : public ::testing::TestWithParam<HeldWait> {};

// Each wait stops the program whether or not it would have had to wait this time: an idle queue,
// a semaphore already signalled. Which way it goes is the scheduler's choice, so the check may
// not depend on it.
TEST_P(LockHeldAcrossWait, StopsTheProgramNamingTheWait) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Mutex lock;
            GetParam().wait(lock);
        },
        GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, LockHeldAcrossWait,
    ::testing::Values(
        HeldWait{"SyncOntoAnIdleQueue",
                 [](Mutex& lock) {
                     const auto queue = DispatchQueue::serial("lockcheck-idle");
                     std::lock_guard held(lock);
                     queue->sync([] {});
                 },
                 R"(LockCheck:DispatchQueue::sync:waits for \[lockcheck-idle\] while this )"
                 R"(thread holds \[1\] lock)"},
        HeldWait{"SyncFromOneQueuesTaskOntoAnother",
                 [](Mutex& lock) {
                     const auto from = DispatchQueue::serial("lockcheck-from");
                     const auto to = DispatchQueue::serial("lockcheck-to");
                     from->sync([&] {
                         std::unique_lock held(lock);
                         to->sync([] {});
                     });
                 },
                 R"(waits for \[lockcheck-to\])"},
        HeldWait{"SyncOntoTheMainQueueFromAnotherThread",
                 [](Mutex& lock) {
                     std::thread([&] {
                         std::lock_guard held(lock);
                         DispatchQueue::main()->sync([] {});
                     }).join();
                 },
                 R"(waits for \[com.velmorasoftware.vmsdr.main-queue\])"},
        HeldWait{"TwoLocksTakenWithTryLock",
                 [](Mutex& lock) {
                     Mutex other;
                     std::lock_guard held(lock);
                     std::unique_lock alsoHeld(other, std::try_to_lock);
                     DispatchQueue::serial("lockcheck-two")->sync([] {});
                 },
                 R"(holds \[2\] lock)"},
        HeldWait{"SemaphoreAlreadySignalled",
                 [](Mutex& lock) {
                     DispatchSemaphore signalled(1);
                     std::lock_guard held(lock);
                     signalled.wait();
                 },
                 R"(LockCheck:DispatchSemaphore::wait:)"},
        HeldWait{"ThreadJoin",
                 [](Mutex& lock) {
                     WakeThread thread([] {});
                     std::lock_guard held(lock);
                     thread.stop();
                 },
                 R"(LockCheck:WakeThread::stop:)"}),
    [](const auto& test) { return test.param.name; });

// The waits a thread may make with a lock held, and the locks that no longer count.
TEST(LockCheck, AllowsWhatCannotWaitAndCountsOnlyLocksHeld) {
    const auto queue = DispatchQueue::serial("lockcheck-allowed");
    Mutex lock;
    int ran = 0;
    queue->sync([&] {
        std::lock_guard held(lock);
        // On its own queue sync runs the task inline, and a concurrent queue runs it at once.
        queue->sync([&] { ++ran; });
        DispatchQueue::global()->sync([&] { ++ran; });
    });
    {
        // Released by hand, and a try_lock that failed: neither counts.
        std::unique_lock held(lock);
        held.unlock();
        held.lock();
        std::thread([&] { EXPECT_FALSE(lock.try_lock()); }).join();
    }
    queue->sync([&] { ++ran; });
    DispatchSemaphore signalled(1);
    EXPECT_TRUE(signalled.wait());
    EXPECT_EQ(ran, 3);
}

#else

TEST(LockCheck, OffInThisBuild) { GTEST_SKIP() << "built without VM_LOCK_CHECK"; }

#endif

}  // namespace
}  // namespace vm
