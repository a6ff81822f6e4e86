/*
 * Turns termination signals into calls on the thread that made the object, using a pipe whose
 * write end is global so the signal handler can reach it. The handler writes one byte per signal,
 * and the read end's socket notifier drains up to 16 bytes at a time and calls `onSignal_` once
 * for each. The constructor swaps in the handler only for signals not already ignored, remembering
 * what each had. The destructor puts back only those it replaced, then closes both ends.
 */
#include "platform/ui/TerminationSignal.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

namespace vm {

namespace {

// -1 means no pipe; while it is set, no second object can be set up.
int gWriteEnd = -1;
constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};
// What each signal did before; restored when the watcher goes.
std::array<struct sigaction, kSignals.size()> gBefore{};
std::array<bool, kSignals.size()> gTaken{};

// Restores errno because the interrupted code may be reading it. The write end is non-blocking, so
// when the pipe is full the byte is dropped instead of stalling in the handler.
extern "C" void writeSignalByte(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gWriteEnd, &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignal::TerminationSignal(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal)) {
    int ends[2];
    // A second object, or a failed pipe, leaves `installed_` false and no handler set.
    if (gWriteEnd >= 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    gWriteEnd = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(ends[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        char bytes[16];
        // One call per byte read: three signals arriving before the notifier runs give three
        // calls.
        const ssize_t count = ::read(int(notifier_->socket()), bytes, sizeof bytes);
        for (ssize_t i = 0; i < count; ++i) {
            onSignal_();
        }
    });
    struct sigaction action {};
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    // Restarts system calls the signal interrupts instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        // A signal ignored from the start (nohup's SIGHUP, a background job's SIGINT) stays
        // ignored: whoever started the program asked for that.
        gTaken[i] = ::sigaction(kSignals[i], nullptr, &gBefore[i]) == 0 &&
                    gBefore[i].sa_handler != SIG_IGN &&
                    ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
    installed_ = true;
}

TerminationSignal::~TerminationSignal() {
    if (!installed_) {
        return;
    }
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (std::exchange(gTaken[i], false)) {
            ::sigaction(kSignals[i], &gBefore[i], nullptr);
        }
    }
    // The descriptor is taken before the notifier is deleted, and the notifier goes before the
    // close, so it never watches a closed descriptor.
    const int readEnd = int(notifier_->socket());
    notifier_.reset();
    ::close(readEnd);
    ::close(std::exchange(gWriteEnd, -1));
}

}  // namespace vm
