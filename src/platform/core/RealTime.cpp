/*
 * Keeps one process-wide granter as a shared pointer to a const record behind a mutex, so a thread
 * can copy it and call it outside the lock while another thread replaces it. A counter bumped on
 * each install or effective removal lets a refused thread know when to ask again.
 * makeThisThreadRealTime tries the granter first, then SCHED_FIFO directly.
 */
#include "platform/core/RealTime.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace vm::realtime {

namespace {

struct Granter {
    const void* owner = nullptr;
    std::function<bool(int)> grant;
};

// Function-local statics are made on first use, and their initialization is thread-safe.
std::mutex& granterMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const Granter>& current() {
    static std::shared_ptr<const Granter> granter;
    return granter;
}

std::atomic<std::uint64_t>& changes() {
    static std::atomic<std::uint64_t> count{0};
    return count;
}

bool directly(int priority) {
    sched_param parameters{};
    parameters.sched_priority = priority;
    // SCHED_RESET_ON_FORK makes a child forked from this thread start at normal policy; the call
    // fails, leaving the thread unchanged, when the system refuses the priority.
    return pthread_setschedparam(pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &parameters) ==
           0;
}

}  // namespace

bool makeThisThreadRealTime(int priority) {
    std::shared_ptr<const Granter> granter;
    {
        std::lock_guard lock(granterMutex());
        granter = current();
    }
    // Called outside the lock: the granter may ask a service on the bus.
    if (granter && granter->grant && granter->grant(priority)) {
        return true;
    }
    return directly(priority);
}

void setGranter(const void* owner, std::function<bool(int priority)> granter) {
    std::lock_guard lock(granterMutex());
    current() = std::make_shared<const Granter>(Granter{owner, std::move(granter)});
    changes().fetch_add(1);
}

void clearGranter(const void* owner) {
    std::lock_guard lock(granterMutex());
    // Only the installer's own clear removes the granter, so a later owner's granter survives an
    // earlier owner's clear, and the generation changes only when something was removed.
    if (current() && current()->owner == owner) {
        current().reset();
        changes().fetch_add(1);
    }
}

std::uint64_t generation() { return changes().load(); }

}  // namespace vm::realtime
