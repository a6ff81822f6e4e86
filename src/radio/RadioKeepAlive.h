#pragma once
// The session's keep-alive: a "ping" every second on `radioRunQueue`; a warning after 5 s without
// a ping reply, state 7 (timed out) after 30 s. The timer is the session's `pingTimer`, the last
// reply's time its `lastPingRxtime`.
#include "platform/core/DispatchClock.h"
#include "radio/RadioFacet.h"

#include <string>

namespace vm {

class RadioKeepAlive : public RadioFacet {
public:
    static constexpr double kPingWarning = 5.0;
    static constexpr double kPingTimeout = 30.0;

    explicit RadioKeepAlive(Radio& radio) : RadioFacet(radio) {}

    void startPingTimer();
    void stopPingTimer();
    void pingTimerFired();
    // The reply to "ping": any code counts.
    void pingResponseCallback(const std::string& response);

private:
    // Base of the elapsed time until the first ping reply: when the timer started.
    DispatchClock::time_point pingBase_{};
};

}  // namespace vm
