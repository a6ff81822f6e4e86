/*
 * Turns asio timer expiries and descriptor readiness into event handler calls on a dispatch queue.
 * A descriptor source duplicates the descriptor when it is made, and hands that copy to the shared
 * reactor only when resume() first arms a wait. Each readiness reaches onReady(), which queues (or
 * runs at once) one delivery; that delivery reads data(), calls the handler and then arms the next
 * wait. A timer counts its fires in pendingFires_ and tags each wait with a generation number, so
 * a callback from a replaced or cancelled schedule is dropped. Every flag is read and changed
 * under mutex_, and handlers run outside it.
 */
#include "platform/core/DispatchSource.h"

#include "platform/core/DispatchTimerTraits.h"
#include "platform/core/Executor.h"

#include <asio/posix/stream_descriptor.hpp>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace vm {

namespace detail {
// makeTimer fills only `timer`, and makeDescriptor fills only `unwatched`, which armWait() later
// moves into `descriptor`.
struct DispatchSourceIo {
    std::optional<DispatchTimerType> timer;
    // The source's own duplicate of the descriptor, handed to the reactor the first time the
    // source waits: a source that never waits (a socket's write source while writes go through,
    // a receive source nobody resumes) never wakes the reactor, which watches every descriptor it
    // holds for every event.
    int unwatched = -1;
    std::optional<asio::posix::stream_descriptor> descriptor;
};
}  // namespace detail

namespace {

// Gives a read source's data(): the FIONREAD count, 0 when that count is zero or negative, and 1
// when the ioctl fails.
unsigned long pendingBytes(int fd) {
    int available = 0;
    if (::ioctl(fd, FIONREAD, &available) != 0) {
        return 1;  // not a stream with a byte count (a listening socket): one event
    }
    return available > 0 ? static_cast<unsigned long>(available) : 0;
}

}  // namespace

DispatchSource::DispatchSource(Type type, int fd, DispatchQueuePtr queue)
    : type_(type),
      fd_(fd),
      queue_(std::move(queue)),
      io_(std::make_unique<detail::DispatchSourceIo>()) {}

std::shared_ptr<DispatchSource> DispatchSource::makeTimer(DispatchQueuePtr queue) {
    // Built with new because the constructor is private; it must be owned by a shared_ptr for
    // shared_from_this() and weak_from_this() to work.
    std::shared_ptr<DispatchSource> source(new DispatchSource(Type::Timer, -1, std::move(queue)));
    source->io_->timer.emplace(detail::Executor::shared().io());
    return source;
}

std::shared_ptr<DispatchSource> DispatchSource::makeDescriptor(Type type, int fd,
                                                               DispatchQueuePtr queue) {
    // The source owns this close-on-exec copy, so closing it in cancel() or the destructor leaves
    // the caller's fd open; fd_ keeps the original for pendingBytes().
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return nullptr;
    }
    std::shared_ptr<DispatchSource> source(new DispatchSource(type, fd, std::move(queue)));
    source->io_->unwatched = copy;
    return source;
}

std::shared_ptr<DispatchSource> DispatchSource::makeRead(int fd, DispatchQueuePtr queue) {
    return makeDescriptor(Type::Read, fd, std::move(queue));
}

std::shared_ptr<DispatchSource> DispatchSource::makeWrite(int fd, DispatchQueuePtr queue) {
    return makeDescriptor(Type::Write, fd, std::move(queue));
}

// Closes whichever copy the source still holds, either the one moved into the reactor or the
// duplicate that never waited.
DispatchSource::~DispatchSource() {
    std::error_code ignored;
    if (io_->descriptor) {
        io_->descriptor->close(ignored);
    }
    if (io_->unwatched >= 0) {
        ::close(io_->unwatched);
    }
    if (io_->timer) {
        io_->timer->cancel();
    }
}

void DispatchSource::setEventHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    // Once cancelled, new handlers are refused, so they cannot outlive the cancel task that clears
    // both handlers.
    if (!cancelled_) {
        eventHandler_ = std::move(handler);
    }
}

void DispatchSource::setCancelHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    if (!cancelled_) {
        cancelHandler_ = std::move(handler);
    }
}

bool DispatchSource::isSuspended() const {
    std::lock_guard lock(mutex_);
    return suspended_;
}

bool DispatchSource::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void DispatchSource::suspend() {
    std::lock_guard lock(mutex_);
    suspended_ = true;
}

void DispatchSource::resume() {
    std::lock_guard lock(mutex_);
    // Acts only on a change from suspended to running. A timer then delivers the fires it counted
    // while suspended. A descriptor arms a wait unless one is outstanding or a delivery is queued,
    // since that delivery arms the next wait itself.
    if (cancelled_ || !suspended_) {
        return;
    }
    suspended_ = false;
    if (type_ == Type::Timer) {
        if (pendingFires_ > 0) {
            queueTimerEvent();
        }
    } else if (!waiting_ && !eventQueued_) {
        armWait();
    }
}

void DispatchSource::cancel() {
    std::lock_guard lock(mutex_);
    if (cancelled_) {
        return;
    }
    cancelled_ = true;
    // The generation bump makes any timer callback already on its way fail the check in onTimer().
    ++generation_;
    std::error_code ignored;
    // Closing the descriptor ends an outstanding wait with operation_aborted, which the wait's
    // callback ignores.
    if (io_->descriptor) {
        io_->descriptor->close(ignored);
    }
    if (io_->unwatched >= 0) {
        ::close(io_->unwatched);
        io_->unwatched = -1;
    }
    if (io_->timer) {
        io_->timer->cancel();
    }
    // Queued after any event task already on the queue. It clears both handlers, then calls the
    // cancel handler outside the lock.
    queue_->async([self = shared_from_this()] {
        std::function<void()> onCancel;
        {
            std::lock_guard guard(self->mutex_);
            onCancel = std::move(self->cancelHandler_);
            self->cancelHandler_ = nullptr;
            self->eventHandler_ = nullptr;
        }
        if (onCancel) {
            onCancel();
        }
    });
}

// Descriptor sources --------------------------------------------------------------------------

void DispatchSource::armWait() {
    if (!io_->descriptor) {
        // The first wait moves the duplicate into an asio descriptor; `unwatched` becomes -1 so
        // cancel() and the destructor do not close it twice.
        io_->descriptor.emplace(detail::Executor::shared().io(), io_->unwatched);
        io_->unwatched = -1;
    }
    waiting_ = true;
    const auto what = type_ == Type::Read ? asio::posix::stream_descriptor::wait_read
                                          : asio::posix::stream_descriptor::wait_write;
    // A weak pointer, so an outstanding wait does not keep the source alive.
    io_->descriptor->async_wait(what, [weak = weak_from_this()](const std::error_code& ec) {
        if (ec == asio::error::operation_aborted) {
            return;
        }
        if (auto self = weak.lock()) {
            self->onReady();
        }
    });
}

void DispatchSource::onReady() {
    {
        std::lock_guard lock(mutex_);
        // Cleared before the early return, so that a later resume() sees no wait and arms a new
        // one.
        waiting_ = false;
        if (cancelled_ || suspended_) {
            return;  // resume() looks at the descriptor again
        }
        // Keeps resume() from arming a second wait while this delivery is pending.
        eventQueued_ = true;
    }
    // The reactor's thread delivers the event itself when the queue is free, rather than waking
    // another thread to do it.
    queue_->asyncOrRunIdle([self = shared_from_this()] { self->deliverDescriptorEvent(); });
}

void DispatchSource::deliverDescriptorEvent() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        // Cleared first on every path, so a resume() after a skipped delivery can arm again.
        eventQueued_ = false;
        if (cancelled_) {
            return;
        }
        if (suspended_) {
            return;
        }
        // Measured when the handler is about to run, not when the reactor saw readiness.
        data_ = type_ == Type::Read ? pendingBytes(fd_) : 1;
        handler = eventHandler_;
    }
    if (handler) {
        handler();
    }
    std::lock_guard lock(mutex_);
    // Checked again after the handler ran: the handler may have suspended or cancelled the source,
    // or its own resume() may already have armed a wait.
    if (!cancelled_ && !suspended_ && !waiting_ && !eventQueued_) {
        armWait();
    }
}

// Timers ----------------------------------------------------------------------------------------

void DispatchSource::setTimer(DispatchClock::duration start,
                              std::optional<DispatchClock::duration> interval,
                              DispatchClock::duration /*leeway*/) {
    std::lock_guard lock(mutex_);
    if (cancelled_ || type_ != Type::Timer) {
        return;
    }
    nextFire_ = DispatchClock::now() + start;
    // A zero or negative interval makes a one-shot timer. pendingFires_ is reset, so an event task
    // still queued from the old schedule finds nothing and returns.
    interval_ = interval && interval->count() > 0 ? interval : std::nullopt;
    pendingFires_ = 0;
    armTimer();
}

void DispatchSource::armTimer() {
    // Each arm takes a new generation, and onTimer() ignores callbacks carrying an older one.
    const unsigned long generation = ++generation_;
    io_->timer->expires_at(nextFire_);
    io_->timer->async_wait([weak = weak_from_this(), generation](const std::error_code& ec) {
        if (ec == asio::error::operation_aborted) {
            return;
        }
        if (auto self = weak.lock()) {
            self->onTimer(generation);
        }
    });
}

void DispatchSource::onTimer(unsigned long generation) {
    std::lock_guard lock(mutex_);
    if (cancelled_ || generation != generation_) {
        return;
    }
    // Catches up on missed periods. With an interval of 100 ms, nextFire_ at 1000 ms and the
    // callback at 1250 ms: fires = 1 + 250/100 = 3, and nextFire_ becomes 1300 ms.
    unsigned long fires = 1;
    if (interval_) {
        const auto now = DispatchClock::now();
        if (now > nextFire_) {
            fires += static_cast<unsigned long>((now - nextFire_) / *interval_);
        }
        nextFire_ += *interval_ * static_cast<long>(fires);
        armTimer();
    }
    // A one-shot timer is not armed again and adds exactly one fire.
    pendingFires_ += fires;
    if (!suspended_) {
        queueTimerEvent();
    }
}

void DispatchSource::queueTimerEvent() {
    // At most one delivery task is queued at a time; fires that come before it runs are handed
    // over together through data().
    if (eventQueued_) {
        return;
    }
    eventQueued_ = true;
    queue_->async([self = shared_from_this()] { self->deliverTimerEvent(); });
}

void DispatchSource::deliverTimerEvent() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        eventQueued_ = false;
        if (cancelled_ || suspended_ || pendingFires_ == 0) {
            return;
        }
        // The handler sees every fire since the last delivery; the count then starts again from
        // zero.
        data_ = pendingFires_;
        pendingFires_ = 0;
        handler = eventHandler_;
    }
    if (handler) {
        handler();
    }
}

}  // namespace vm
