/*
 * Runs a thread that polls a descriptor and an eventfd together, calling the handler with the
 * descriptor's events. The thread ends when the handler answers false, the descriptor is not open,
 * poll fails, or stop() writes the eventfd. start makes the eventfd before the thread; stop writes
 * it, joins, then closes it.
 */
#include "platform/core/ReadableWatcher.h"

#include "platform/core/Mutex.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace vm {

bool ReadableWatcher::start(int fd, Handler handler, const char* name) {
    if (thread_.joinable()) {
        return false;
    }
    // Close-on-exec keeps the descriptor out of child processes; nonblocking keeps the write in
    // stop from waiting.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        return false;
    }
    thread_ = std::thread([this, fd, h = std::move(handler), name]() mutable {
        if (name) {
            ::pthread_setname_np(::pthread_self(), name);
        }
        run(fd, std::move(h));
    });
    return true;
}

void ReadableWatcher::stop() {
    if (!thread_.joinable()) {
        return;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
    checkNoLockHeld("ReadableWatcher::stop", "the watching thread's end");
    thread_.join();
    ::close(wake_);
    wake_ = -1;
}

void ReadableWatcher::run(int fd, Handler handler) {
    for (;;) {
        // poll clears revents each time it returns, and the timeout of -1 waits with no limit.
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // The wake-up is checked first, so after stop the handler is not called even when the
        // descriptor is also ready.
        if (fds[1].revents != 0) {
            return;
        }
        // POLLNVAL means the descriptor is not open, and polling it again would return at once
        // without end.
        if (fds[0].revents & POLLNVAL) {
            return;
        }
        if (fds[0].revents != 0 && !handler(fds[0].revents)) {
            return;
        }
    }
}

}  // namespace vm
