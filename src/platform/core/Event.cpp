/*
 * Keeps an event's listeners as numbered entries, each with an alive flag that it shares with any
 * delivery task queued for it. add() gives out numbers from 1 and returns a subscription that
 * holds the list only weakly. Cancelling or destroying the subscription calls back cancel(id),
 * which clears the flag and removes the entry, so deliveries that check the flag are skipped.
 */
#include "platform/core/Event.h"

#include <algorithm>
#include <utility>

namespace vm {

EventSubscription ListenerList::subscription(std::weak_ptr<ListenerList> list, unsigned id) {
    return EventSubscription(std::move(list), id);
}

EventSubscription::EventSubscription(std::weak_ptr<ListenerList> list, unsigned id)
    : list_(std::move(list)), id_(id) {}

EventSubscription::EventSubscription(EventSubscription&& other) noexcept
    : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0)) {}

EventSubscription& EventSubscription::operator=(EventSubscription&& other) noexcept {
    if (this != &other) {
        // Drops the listener this subscription held before it takes over the other one.
        cancel();
        list_ = std::move(other.list_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

EventSubscription::~EventSubscription() { cancel(); }

void EventSubscription::cancel() {
    // Id 0 marks an empty or moved-from subscription; an expired list leaves nothing to cancel.
    if (const auto list = list_.lock(); list && id_ != 0) {
        list->cancel(id_);
    }
    id_ = 0;
    list_.reset();
}

EventSubscription EventListeners::add(DispatchQueuePtr queue, std::shared_ptr<const void> handler) {
    std::lock_guard lock(mutex_);
    const unsigned id = next_++;
    listeners_.push_back(Listener{id, std::move(queue), std::move(handler),
                                  std::make_shared<std::atomic<bool>>(true)});
    return subscription(weak_from_this(), id);
}

void EventListeners::cancel(unsigned id) {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(listeners_.begin(), listeners_.end(),
                                    [id](const Listener& listener) { return listener.id == id; });
    if (found != listeners_.end()) {
        // Cleared before the erase, because copies taken by listeners() and tasks already queued
        // hold the same flag.
        found->alive->store(false);
        listeners_.erase(found);
    }
}

std::vector<EventListeners::Listener> EventListeners::listeners() const {
    std::lock_guard lock(mutex_);
    return listeners_;
}

}  // namespace vm
