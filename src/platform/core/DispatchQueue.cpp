/*
 * Runs tasks on three kinds of queue: the main queue, whose items the main thread runs in
 * drainMain; serial queues, drained in order by one executor task at a time; and concurrent
 * queues, whose tasks go straight to the shared executor. A serial queue may target another, and
 * every task is queued on the root of its chain, so the chain runs its tasks as one queue. A
 * per-thread stack of held queues lets isCurrent, sync and getSpecific tell which queues the
 * calling thread runs a task for, and lets sync on a held queue run inline instead of waiting on
 * itself. The main thread is woken through the hook given to setMainWakeup, once per drain, or
 * once at the end of a MainWakeBatch.
 */
#include "platform/core/DispatchQueue.h"

#include "platform/core/DispatchTimerTraits.h"
#include "platform/core/Executor.h"
#include "platform/core/Mutex.h"

#include <atomic>
#include <thread>
#include <vector>

namespace vm {

namespace {

// Recorded during static initialization; isMainThread tells the main thread only when that runs on
// it.
const std::thread::id gMainThread = std::this_thread::get_id();

// The queues whose tasks this thread is running, innermost last.
thread_local std::vector<const DispatchQueue*> tHeld;

// Pushes a queue for as long as a task runs and pops it on leaving, also when the task throws.
struct HeldScope {
    explicit HeldScope(const DispatchQueue* q) { tHeld.push_back(q); }
    ~HeldScope() { tHeld.pop_back(); }
    HeldScope(const HeldScope&) = delete;
    HeldScope& operator=(const HeldScope&) = delete;
};

std::mutex gWakeMutex;
std::function<void()> gWake;

// Main-queue tasks run that were not queued by asyncFeed().
std::atomic<std::uint64_t> gMainChanges{0};

// Main-queue wake batches open on this thread, and whether one of their tasks owes the wake.
thread_local int tWakeBatches = 0;
thread_local bool tWakeOwed = false;

// The hook is copied under the lock and called outside it, so a slow hook does not hold up other
// threads queuing main tasks or setting the hook.
void wakeMain() {
    std::function<void()> w;
    {
        std::lock_guard lock(gWakeMutex);
        w = gWake;
    }
    if (w) {
        w();
    }
}

// A serial queue runs at most 64 tasks per executor turn before posting itself again, so one busy
// queue cannot keep the executor's threads from other queues.
constexpr int kTasksPerDrain = 64;

}  // namespace

// A one-shot latch: once opened, every waiter, and any later wait, returns at once.
struct DispatchQueue::SyncGate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;

    void openGate() {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        cv.wait(lock, [this] { return open; });
    }
};

bool isMainThread() { return std::this_thread::get_id() == gMainThread; }

DispatchQueue::DispatchQueue(std::string label, Kind kind, DispatchQueuePtr target)
    : label_(std::move(label)), kind_(kind), target_(std::move(target)) {}

DispatchQueuePtr DispatchQueue::serial(std::string label, DispatchQueuePtr target) {
    if (target && target->kind_ == Kind::Concurrent) {
        target = nullptr;  // a concurrent target would not keep the tasks in order
    }
    return DispatchQueuePtr(new DispatchQueue(std::move(label), Kind::Serial, std::move(target)));
}

DispatchQueuePtr DispatchQueue::main() {
    static const DispatchQueuePtr queue(
        new DispatchQueue("com.velmorasoftware.vmsdr.main-queue", Kind::Main, nullptr));
    return queue;
}

DispatchQueuePtr DispatchQueue::global(Priority priority) {
    static const DispatchQueuePtr normal(
        new DispatchQueue("com.velmorasoftware.vmsdr.global-default", Kind::Concurrent, nullptr));
    static const DispatchQueuePtr low(
        new DispatchQueue("com.velmorasoftware.vmsdr.global-low", Kind::Concurrent, nullptr));
    return priority == Priority::Low ? low : normal;
}

DispatchQueue* DispatchQueue::root() {
    DispatchQueue* q = this;
    while (q->target_) {
        q = q->target_.get();
    }
    return q;
}

const DispatchQueue* DispatchQueue::root() const {
    return const_cast<DispatchQueue*>(this)->root();
}

// True when the thread runs a task of this queue or of a queue aimed at it: a task of A targeting
// B makes both A and B current.
bool DispatchQueue::isCurrent() const {
    if (kind_ == Kind::Main) {
        return isMainThread();
    }
    for (const DispatchQueue* held : tHeld) {
        for (const DispatchQueue* q = held; q; q = q->target_.get()) {
            if (q == this) {
                return true;
            }
        }
    }
    return false;
}

// Compares roots instead: a thread running a task of A holds every queue of A's chain, so a
// sibling C that also targets A's root counts as held.
bool DispatchQueue::heldByThisThread() const {
    const DispatchQueue* r = root();
    if (r->kind_ == Kind::Main) {
        return isMainThread();
    }
    for (const DispatchQueue* held : tHeld) {
        if (held->root() == r) {
            return true;
        }
    }
    return false;
}

void DispatchQueue::async(DispatchTask task) {
    // The item names this queue, not the root, as the one the task runs for, and keeps this queue
    // alive until the task has run.
    root()->enqueue(Item{std::move(task), this, nullptr, shared_from_this()});
}

void DispatchQueue::asyncFeed(DispatchTask task) {
    // Marked as feed, a main-queue task is not counted in gMainChanges when it runs.
    root()->enqueue(Item{std::move(task), this, nullptr, shared_from_this(), true});
}

std::uint64_t DispatchQueue::mainChanges() { return gMainChanges.load(std::memory_order_relaxed); }

// Runs the task at once on the calling thread when the root is an idle serial queue with nothing
// waiting; otherwise it is queued behind the earlier tasks, keeping their order.
void DispatchQueue::asyncOrRunIdle(DispatchTask task) {
    DispatchQueue* r = root();
    if (r->kind_ != Kind::Serial || !r->tryClaim()) {
        async(std::move(task));
        return;
    }
    const DispatchQueuePtr keep = shared_from_this();  // and with it the queues it targets
    {
        HeldScope scope(this);
        task();
        // Released while the queue still counts as held, as drain() does.
        task = nullptr;
    }
    // Gives the queue back, scheduling a drain when tasks arrived while this one ran.
    r->release();
}

bool DispatchQueue::tryClaim() {
    std::lock_guard lock(mutex_);
    if (running_ || !items_.empty()) {
        return false;
    }
    running_ = true;
    return true;
}

void DispatchQueue::enqueue(Item item) {
    switch (kind_) {
        case Kind::Concurrent:
            // Each task is posted on its own, so tasks of one concurrent queue may run side by
            // side.
            detail::Executor::shared().post([item = std::move(item)] {
                HeldScope scope(item.as);
                item.task();
            });
            return;
        case Kind::Main: {
            bool wake = false;
            {
                std::lock_guard lock(mutex_);
                items_.push_back(std::move(item));
                // Only the first task since the last drainMain asks for a wake; drainMain clears
                // wakePending_ again.
                wake = !wakePending_;
                wakePending_ = true;
            }
            // Wakes runMainUntil when it waits for main tasks.
            mainCv_.notify_all();
            // Inside a MainWakeBatch the wake waits for the outermost batch to end, so tasks
            // queued together wake the main thread once.
            if (wake && tWakeBatches > 0) {
                tWakeOwed = true;
            } else if (wake) {
                wakeMain();
            }
            return;
        }
        case Kind::Serial: {
            {
                std::lock_guard lock(mutex_);
                items_.push_back(std::move(item));
                // A queue already running will reach the item; only the item that finds it idle
                // schedules a drain.
                if (running_) {
                    return;
                }
                running_ = true;
            }
            schedule();
            return;
        }
    }
}

void DispatchQueue::schedule() {
    detail::Executor::shared().post([self = shared_from_this()] { self->drain(); });
}

void DispatchQueue::drain() {
    for (int n = 0; n < kTasksPerDrain; ++n) {
        Item item;
        {
            std::lock_guard lock(mutex_);
            if (items_.empty()) {
                running_ = false;
                return;
            }
            item = std::move(items_.front());
            items_.pop_front();
        }
        // A gate item is a sync caller on another thread: running_ stays true and the drain ends,
        // the caller runs its task and release schedules the rest.
        if (item.gate) {
            item.gate->openGate();  // the waiting caller now holds the queue
            return;
        }
        HeldScope scope(item.as);
        item.task();
        // Release what the task captured while the queue still counts as held: a destructor
        // that syncs onto this queue then runs inline instead of waiting for itself.
        item.task = nullptr;
    }
    schedule();  // still held: let other queues' work have a turn
}

void DispatchQueue::release() {
    {
        std::lock_guard lock(mutex_);
        if (items_.empty()) {
            running_ = false;
            return;
        }
    }
    schedule();
}

void DispatchQueue::sync(const std::function<void()>& task) {
    // A concurrent queue has no order to keep, and waiting on a queue this thread already holds
    // would never end, so both run the task inline.
    if (kind_ == Kind::Concurrent || heldByThisThread()) {
        HeldScope scope(this);
        task();
        return;
    }
    // From here on the caller may wait for the queue, whether or not it is busy right now.
    checkNoLockHeld("DispatchQueue::sync", label_);
    const DispatchQueuePtr keep = shared_from_this();  // and with it the queues it targets
    DispatchQueue* r = root();
    if (r->kind_ == Kind::Main) {
        auto done = std::make_shared<SyncGate>();
        // The task is captured by reference, which holds because this call does not return before
        // the gate opens.
        r->enqueue(Item{[&task, done] {
                            task();
                            done->openGate();
                        },
                        this, nullptr, keep});
        if (tWakeOwed) {  // a batch open on this thread would hold the wake until after the wait
            tWakeOwed = false;
            wakeMain();
        }
        done->wait();
        return;
    }
    std::shared_ptr<SyncGate> gate;
    {
        std::lock_guard lock(r->mutex_);
        // An idle root is claimed at once; otherwise a gate item joins the queue behind the
        // waiting tasks and the caller sleeps until drain reaches it.
        if (!r->running_ && r->items_.empty()) {
            r->running_ = true;
        } else {
            gate = std::make_shared<SyncGate>();
            r->items_.push_back(Item{nullptr, this, gate, nullptr});
        }
    }
    if (gate) {
        gate->wait();
    }
    {
        HeldScope scope(this);
        task();
    }
    // The task ran on the calling thread; release hands the queue back to the executor when more
    // items are waiting.
    r->release();
}

void DispatchQueue::after(DispatchClock::duration delay, DispatchTask task) {
    // The timer is kept alive by its own handler until the wait ends; the error code is ignored,
    // so whenever the wait completes the task is queued, on a queue kept alive by self.
    auto timer = std::make_shared<detail::DispatchTimerType>(detail::Executor::shared().io());
    timer->expires_after(delay);
    timer->async_wait([timer, self = shared_from_this(), task = std::move(task)](
                          const std::error_code&) mutable { self->async(std::move(task)); });
}

void DispatchQueue::setSpecific(const void* key, void* value) {
    std::lock_guard lock(specificMutex_);
    // A null value removes the key.
    if (value) {
        specifics_[key] = value;
    } else {
        specifics_.erase(key);
    }
}

// Looks from the innermost held queue out along its targets, so a value set on a target is seen by
// tasks of every queue aimed at it, and a nearer queue's value hides it.
void* DispatchQueue::getSpecific(const void* key) {
    const DispatchQueue* start = nullptr;
    if (!tHeld.empty()) {
        start = tHeld.back();
    } else if (isMainThread()) {
        start = main().get();
    }
    for (const DispatchQueue* q = start; q; q = q->target_.get()) {
        std::lock_guard lock(q->specificMutex_);
        auto it = q->specifics_.find(key);
        if (it != q->specifics_.end()) {
            return it->second;
        }
    }
    return nullptr;
}

// Runs only as many tasks as were waiting when it started, so tasks that queue main tasks do not
// keep it running; wakePending_ is cleared first, so those new tasks ask for a wake of their own.
std::size_t DispatchQueue::drainMain() {
    DispatchQueue* m = main().get();
    std::size_t count = 0;
    {
        std::lock_guard lock(m->mutex_);
        count = m->items_.size();
        m->wakePending_ = false;
    }
    std::size_t ran = 0;
    while (ran < count) {
        Item item;
        {
            std::lock_guard lock(m->mutex_);
            if (m->items_.empty()) {
                break;
            }
            item = std::move(m->items_.front());
            m->items_.pop_front();
        }
        if (!item.feed) {
            gMainChanges.fetch_add(1, std::memory_order_relaxed);
        }
        // Falls back to the main queue when the item names none.
        HeldScope scope(item.as ? item.as : m);
        item.task();
        ++ran;
    }
    return ran;
}

DispatchQueue::MainWakeBatch::MainWakeBatch() { ++tWakeBatches; }

// Batches nest on a thread; only the end of the outermost one sends the owed wake.
DispatchQueue::MainWakeBatch::~MainWakeBatch() {
    if (--tWakeBatches == 0 && tWakeOwed) {
        tWakeOwed = false;
        wakeMain();
    }
}

void DispatchQueue::setMainWakeup(std::function<void()> wake) {
    std::lock_guard lock(gWakeMutex);
    gWake = std::move(wake);
}

// Drains, checks done, and otherwise waits for a new main task at most 10 ms at a time, so a done
// that turns true without one is still seen within about 10 ms; with a 100 ms timeout and no tasks
// that is about ten waits.
bool runMainUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + timeout;
    DispatchQueue* m = DispatchQueue::main().get();
    for (;;) {
        DispatchQueue::drainMain();
        if (done()) {
            return true;
        }
        const auto now = clock::now();
        if (now >= deadline) {
            return false;
        }
        std::unique_lock lock(m->mutex_);
        // The lock is let go when the wait returns, before the next drainMain takes it again.
        m->mainCv_.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(10)),
                              [m] { return !m->items_.empty(); });
    }
}

}  // namespace vm
