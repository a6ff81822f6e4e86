#pragma once
// The session's keep-alive: a "ping" every second on `radioRunQueue`; a warning after 5 s without
// a ping reply, state 7 (timed out) after 30 s. The timer is the session's `pingTimer`, the last
// reply's time its `lastPingRxtime`; each reply is told as `pingAnswered` (RadioEvents).
#include "platform/core/DispatchClock.h"
#include "radio/RadioState.h"

#include <memory>
#include <string>

namespace vm {

class Radio;
class RadioCommandChannel;
class RadioConnection;
struct RadioEvents;

class RadioKeepAlive {
public:
    static constexpr double kPingWarning = 5.0;
    static constexpr double kPingTimeout = 30.0;

    // `session`: the Radio, weakly, set once it exists; the timer's ticks hold it so.
    // `own`: the part of the state it alone writes.
    RadioKeepAlive(const RadioState& state, RadioKeepAliveState& own, RadioCommandChannel& commands,
                   RadioConnection& connection, RadioEvents& events,
                   const std::weak_ptr<Radio>& session)
        : state_(state),
          own_(own),
          commands_(commands),
          connection_(connection),
          events_(events),
          session_(session) {}

    void startPingTimer();
    void stopPingTimer();
    void pingTimerFired();
    // The reply to "ping": any code counts.
    void pingResponseCallback(const std::string& response);

private:
    const RadioState& state_;
    RadioKeepAliveState& own_;
    RadioCommandChannel& commands_;
    RadioConnection& connection_;
    RadioEvents& events_;
    const std::weak_ptr<Radio>& session_;
    // Base of the elapsed time until the first ping reply: when the timer started.
    DispatchClock::time_point pingBase_{};
};

}  // namespace vm
