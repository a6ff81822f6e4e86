#include "session/SessionEvents.h"

#include "platform/core/DispatchQueue.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace vm {

void SessionEvents::checkThread() {
    assert(isMainThread() && "session events are subscribed and announced on the main thread");
}

SessionSubscription SessionEvents::subscribe(SessionHandlers handlers) {
    checkThread();
    const unsigned id = next_++;
    listeners_.push_back({id, std::move(handlers)});
    return subscription(weak_from_this(), id);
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
