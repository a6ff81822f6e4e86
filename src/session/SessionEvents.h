#pragma once
// What a room hears of the session, each on the main queue as the session changes: a radio opened
// and bound, the program leaving the radio, the session ending and ended, this client's slice
// added, removed or made active, its panadapter added or removed, a DAX receive stream of the open
// radio made or taken away, the open radio's answer to a profile load or save, its transverters and
// new notch filters reported, its GUI clients changed, its answer to a keep-alive ping. A room
// fills the handlers it needs and keeps the subscription as long as it wants to hear them; dropping
// the subscription ends them, also from within a handler.
#include "platform/core/Event.h"
#include "radio/RadioProfileEvents.h"

#include <functional>
#include <memory>
#include <vector>

namespace vm {

class DAXAudio;
class Panafall;
class Radio;
class Slice;
class TNF;
class Xvtr;

struct SessionHandlers {
    // A radio was opened: its session has started (it is not connected yet).
    std::function<void(const std::shared_ptr<Radio>&)> opened{};
    // The radio bound this client as its GUI client: what the session has it do comes next, the
    // saved profiles first.
    std::function<void(const std::shared_ptr<Radio>&)> bound{};
    // The program is about to take from the radio what it gave this client (its slices, pans and
    // streams), as the session ends or the program quits: a room that keyed the transmitter
    // unkeys it now, and has its commands sent before it returns, so that nothing the radio
    // transmits on is removed while it transmits. Heard before `closing`, and also before a quit
    // removes the slices and pans; the radio still answers.
    std::function<void(const std::shared_ptr<Radio>&)> leaving{};
    // The session is ending: the radio still answers and the slices and pans are still listed.
    // Heard in the reverse order of subscription, as what was made last lets go first.
    std::function<void(const std::shared_ptr<Radio>&)> closing{};
    // The session has ended: nothing of it is listed any more and the radio is no longer the
    // session's; its connection closes once every handler has run.
    std::function<void(const std::shared_ptr<Radio>&)> closed{};
    std::function<void(const std::shared_ptr<Slice>&)> sliceAdded{};
    std::function<void(const std::shared_ptr<Slice>&)> sliceRemoved{};
    // The radio reports a slice of this client active.
    std::function<void(const std::shared_ptr<Slice>&)> sliceMadeActive{};
    std::function<void(const std::shared_ptr<Panafall>&)> panAdded{};
    std::function<void(const std::shared_ptr<Panafall>&)> panRemoved{};
    // A DAX receive stream of the open radio, heard once the radio has told its channel.
    std::function<void(const std::shared_ptr<DAXAudio>&)> daxStreamAdded{};
    // A DAX stream of the open radio left the radio's table: the radio took it away, or it was
    // closed (heard within the close).
    std::function<void(const std::shared_ptr<DAXAudio>&)> daxStreamRemoved{};
    // The open radio answered a profile load or save.
    std::function<void(const std::shared_ptr<const ProfileAnswer>&)> profileAnswered{};
    // The radio reported a transverter in use (added or changed: its whole record), or out of use
    // (removed); its list holds the change already.
    std::function<void(const std::shared_ptr<Xvtr>&)> xvtrAdded{};
    std::function<void(const std::shared_ptr<Xvtr>&)> xvtrRemoved{};
    // The radio reported a new notch filter of this client's; its list holds it already.
    std::function<void(const std::shared_ptr<TNF>&)> tnfCreated{};
    // The GUI clients of the open radio changed (only a radio that serves several tells it).
    std::function<void(const std::shared_ptr<Radio>&)> guiClientsChanged{};
    // The open radio answered a keep-alive ping.
    std::function<void(const std::shared_ptr<Radio>&)> pingAnswered{};
};

class SessionEvents;

// A handler that calls `method` of `room` while the room lives: with the event's object, or with
// nothing for a method that takes none. For rooms that subscribe themselves.
template <class Room, class... Args>
auto whileAlive(const std::shared_ptr<Room>& room, void (Room::*method)(Args...)) {
    return [weak = std::weak_ptr<Room>(room), method](const auto& object) {
        if (const auto self = weak.lock()) {
            if constexpr (sizeof...(Args) == 0) {
                (void)object;
                ((*self).*method)();
            } else {
                ((*self).*method)(object);
            }
        }
    };
}

// A room's place among the session's listeners; the handlers are heard until it is dropped.
using SessionSubscription = EventSubscription;

// The listeners, in the order they subscribed. Main thread only (debug builds check it).
class SessionEvents : public ListenerList, public std::enable_shared_from_this<SessionEvents> {
public:
    SessionSubscription subscribe(SessionHandlers handlers);

    // Calls the handler `member` of every listener that has one, in the order they subscribed
    // (`reverse`: the other way round), with `object`. A listener that subscribes while its
    // event is announced hears the next one.
    template <class T>
    void announce(std::function<void(const std::shared_ptr<T>&)> SessionHandlers::*member,
                  const std::shared_ptr<T>& object, bool reverse = false) {
        checkThread();
        const std::size_t count = listeners_.size();
        ++announcing_;
        for (std::size_t n = 0; n < count; ++n) {
            const std::size_t i = reverse ? count - 1 - n : n;
            // A copy: the handler may cancel its own subscription.
            const auto handler = listeners_[i].handlers.*member;
            if (handler && listeners_[i].id != 0) {
                handler(object);
            }
        }
        if (--announcing_ == 0) {
            compact();
        }
    }

private:
    // Debug builds stop when a room subscribes or the session announces off the main thread.
    static void checkThread();
    void cancel(unsigned id) override;
    // Drops the listeners cancelled while events were announced, once none is.
    void compact();

    struct Listener {
        unsigned id;
        SessionHandlers handlers;
    };
    std::vector<Listener> listeners_;
    unsigned next_ = 1;
    int announcing_ = 0;
};

}  // namespace vm
