#pragma once
// When the radio's host received what the client sent it: the kernel's time of arrival of each
// TCP segment into the radio's namespace whose bytes hold a given text (a command, "|ping"),
// taken from a packet socket there. The times are the kernel's, stamped as each packet came in,
// so they stay true however late a busy test process gets to read them: the client's timing is
// judged as a radio on its own machine would meet it.
#include "support/sim/RadioNamespace.h"
#include "support/sim/SimSocket.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vm::sim {

class ArrivalCapture {
public:
    using Clock = std::chrono::system_clock;  // the kernel stamps packets in real time

    // nullptr, with the reason in `whyNot`, where no packet socket can be opened (no CAP_NET_RAW).
    static std::unique_ptr<ArrivalCapture> start(const RadioNamespace& where, std::string text,
                                                 std::string* whyNot);
    ~ArrivalCapture();
    ArrivalCapture(const ArrivalCapture&) = delete;
    ArrivalCapture& operator=(const ArrivalCapture&) = delete;

    std::vector<Clock::time_point> arrivals() const;

private:
    ArrivalCapture(std::string text, Fd packets, Fd wake);
    void run();

    const std::string text_;
    Fd packets_;
    Fd wake_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> arrivals_;
    std::thread thread_;
};

}  // namespace vm::sim
