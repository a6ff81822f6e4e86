#include "session/SessionEvents.h"

#include "platform/core/DispatchQueue.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace vm {

SessionSubscription::SessionSubscription(std::weak_ptr<SessionEvents> events, unsigned id)
    : events_(std::move(events)), id_(id) {}

SessionSubscription::SessionSubscription(SessionSubscription&& other) noexcept
    : events_(std::move(other.events_)), id_(std::exchange(other.id_, 0)) {}

SessionSubscription& SessionSubscription::operator=(SessionSubscription&& other) noexcept {
    if (this != &other) {
        cancel();
        events_ = std::move(other.events_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

SessionSubscription::~SessionSubscription() { cancel(); }

void SessionSubscription::cancel() {
    if (const auto events = events_.lock(); events && id_ != 0) {
        events->cancel(id_);
    }
    id_ = 0;
    events_.reset();
}

void SessionEvents::checkThread() {
    assert(isMainThread() && "session events are subscribed and announced on the main thread");
}

SessionSubscription SessionEvents::subscribe(SessionHandlers handlers) {
    checkThread();
    const unsigned id = next_++;
    listeners_.push_back({id, std::move(handlers)});
    return SessionSubscription(weak_from_this(), id);
}

// A cancelled listener is marked, not erased, so that an announcement under way keeps its place.
void SessionEvents::cancel(unsigned id) {
    for (auto& listener : listeners_) {
        if (listener.id == id) {
            listener.id = 0;
            listener.handlers = {};
        }
    }
    if (announcing_ == 0) {
        compact();
    }
}

void SessionEvents::compact() {
    std::erase_if(listeners_, [](const Listener& listener) { return listener.id == 0; });
}

}  // namespace vm
