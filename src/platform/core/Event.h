#pragma once
// A typed event of one source: the source declares it as a member and tells it with its values;
// a listener subscribes with a handler of those values and hears it while it keeps the
// subscription.
//
//     Event<std::shared_ptr<Slice>> sliceCreated;                  // the source's member
//     EventSubscription heard = radio->events().sliceCreated.subscribe(
//         [](const std::shared_ptr<Slice>& slice) { ... }, DispatchQueue::main());
//     events.sliceCreated.tell(slice);                              // the source
//
// A handler runs on the thread that tells the event, or, when the listener gave a queue, in a task
// on that queue. A handler whose subscription is dropped before its delivery runs is not called,
// also when the task is already queued. Listeners are heard in the order they subscribed. Any
// thread; no lock is held while a handler runs, so a handler may subscribe or drop subscriptions.
#include "platform/core/DispatchQueue.h"
#include "platform/core/Mutex.h"

#include <atomic>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace vm {

class EventSubscription;

// What a subscription cancels: a list of listeners (an event's, the session's), each known by the
// number it was given.
class ListenerList {
public:
    virtual void cancel(unsigned id) = 0;

protected:
    ~ListenerList() = default;
    // The subscription of the listener `id` of `list`.
    static EventSubscription subscription(std::weak_ptr<ListenerList> list, unsigned id);
};

// A listener's place: its handler is heard until the subscription is dropped or cancelled, also
// from within a handler. It may outlive its list (then it holds nothing).
class EventSubscription {
public:
    EventSubscription() = default;
    EventSubscription(EventSubscription&& other) noexcept;
    EventSubscription& operator=(EventSubscription&& other) noexcept;
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;
    ~EventSubscription();

    // Stops the handler now; cancelling twice does nothing.
    void cancel();

private:
    friend class ListenerList;
    EventSubscription(std::weak_ptr<ListenerList> list, unsigned id);
    std::weak_ptr<ListenerList> list_;
    unsigned id_ = 0;
};

// The listeners of one event, of any kind of handler (Event<Args...> knows its kind).
class EventListeners : public ListenerList, public std::enable_shared_from_this<EventListeners> {
public:
    struct Listener {
        unsigned id = 0;
        DispatchQueuePtr queue;
        std::shared_ptr<const void> handler;
        std::shared_ptr<std::atomic<bool>> alive;
    };

    EventSubscription add(DispatchQueuePtr queue, std::shared_ptr<const void> handler);
    void cancel(unsigned id) override;
    // A copy of the listeners, taken under the lock.
    std::vector<Listener> listeners() const;

private:
    mutable Mutex mutex_;
    std::vector<Listener> listeners_;
    unsigned next_ = 1;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(const Args&...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] EventSubscription subscribe(Handler handler, DispatchQueuePtr queue = nullptr) {
        return listeners_->add(std::move(queue),
                               std::make_shared<const Handler>(std::move(handler)));
    }

    void tell(const Args&... args) const {
        for (const EventListeners::Listener& listener : listeners_->listeners()) {
            if (!listener.alive->load()) {
                continue;
            }
            auto handler = std::static_pointer_cast<const Handler>(listener.handler);
            if (!listener.queue) {
                (*handler)(args...);
                continue;
            }
            listener.queue->async([alive = listener.alive, handler = std::move(handler),
                                   values = std::make_tuple(args...)] {
                if (alive->load()) {
                    std::apply(*handler, values);
                }
            });
        }
    }

private:
    const std::shared_ptr<EventListeners> listeners_ = std::make_shared<EventListeners>();
};

}  // namespace vm
