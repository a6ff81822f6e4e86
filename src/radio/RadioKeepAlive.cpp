// The keep-alive: a "ping" every second; a warning after 5 s without a ping reply, state 7 (timed
// out) after 30 s. The connection itself stays open; the app controller ends the session.
#include "radio/RadioKeepAlive.h"

#include "platform/core/Log.h"
#include "radio/RadioCommandChannel.h"
#include "radio/RadioConnection.h"
#include "radio/RadioEvents.h"

#include <chrono>

namespace vm {

void RadioKeepAlive::startPingTimer() {
    stopPingTimer();
    // Until the first reply the elapsed time counts from here, so a new session is not timed out
    // before its first ping could be answered.
    pingBase_ = DispatchClock::now();
    auto timer = DispatchSource::makeTimer(state_.radioRunQueue());
    timer->setEventHandler([session = session_, this] {
        if (const auto alive = session.lock()) {
            pingTimerFired();
        }
    });
    timer->setTimer(DispatchClock::duration::zero(), std::chrono::seconds(1),
                    std::chrono::milliseconds(100));
    own_.pingTimer.store(timer);
    timer->resume();
}

void RadioKeepAlive::stopPingTimer() {
    if (const DispatchSourcePtr timer = own_.pingTimer()) {
        timer->cancel();
        own_.pingTimer.store(nullptr);
    }
}

void RadioKeepAlive::pingTimerFired() {
    if (!own_.pingTimer()) {
        return;  // a tick queued before the timer was stopped
    }
    const auto last = own_.lastPingRxtime().value_or(pingBase_);
    const double elapsed = Seconds(DispatchClock::now() - last).count();
    if (elapsed > kPingWarning) {
        log("Radio:pingTimerFired:Warning: {} last seen {:0.2f} seconds ago",
            state_.radioNameForLog(), elapsed);
    }
    if (elapsed <= kPingTimeout) {
        commands_.commandToRadio("ping", replyTo<&RadioKeepAlive::pingResponseCallback>(*this));
        return;
    }
    log("Radio:pingTimerFired:Timeout: {} last seen {:0.2f} seconds ago, sending radioTimedOut "
        "radio "
        "connection state change",
        state_.radioNameForLog(), elapsed);
    connection_.setConnectionState(kStateTimedOut);
    stopPingTimer();
}

// Any reply counts, whatever its code. The time is in place at once for the next tick; observers
// hear of it on the main queue. The answer is told on this queue.
void RadioKeepAlive::pingResponseCallback(const std::string& /*response*/) {
    own_.lastPingRxtime.store(DispatchClock::now());
    DispatchQueue::main()->async(
        [self = session_.lock(), this] { own_.lastPingRxtime.announce(); });
    events_.pingAnswered.tell();
}

}  // namespace vm
