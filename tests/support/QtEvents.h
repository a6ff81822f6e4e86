#pragma once
// Runs Qt's events (and with them the main queue) until `done` answers true or the time-out of
// real time has passed; the last answer of `done`. For tests whose work arrives as Qt events
// (network replies, sockets of Qt).
#include <QCoreApplication>

#include <chrono>
#include <functional>

namespace vm::test {

// What a wait for a Qt event allows a loaded machine, in milliseconds (QTest's waits count in
// int); the wait ends as soon as its event comes.
inline constexpr int kQtWaitMs = 30000;

inline bool runQtUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace vm::test
