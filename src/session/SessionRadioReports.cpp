/*
 * Relays the radio's profile, transverter, notch filter, GUI client and ping events to the client
 * session. Each handler is built by `toSession`, which checks that the session still lives and
 * still has this radio before passing the values on. Every subscription delivers on the main queue
 * and is kept in `reports_`, so destroying the object ends them all.
 */
#include "session/SessionRadioReports.h"

#include "platform/core/DispatchQueue.h"
#include "radio/RadioEvents.h"
#include "radio/RadioFacets.h"
#include "session/ClientSession.h"

#include <utility>

namespace vm {

namespace {

// A handler that tells the session what `tell` makes of the event's values, while the session
// lives and `radio` is its radio.
template <class... Args, class Tell>
std::function<void(const Args&...)> toSession(const std::weak_ptr<ClientSession>& weak,
                                              const Radio* radio, Tell tell) {
    return [weak, radio, tell](const Args&... values) {
        // The check uses the radio's raw pointer, so the handlers never keep the radio alive. Once
        // the session has moved to another radio, late events from this one are ignored.
        if (const auto session = weak.lock(); session && session->radio().get() == radio) {
            tell(*session, values...);
        }
    };
}

}  // namespace

SessionRadioReports::SessionRadioReports(std::weak_ptr<ClientSession> listed,
                                         const std::shared_ptr<Radio>& radio)
    : session_(std::move(listed)) {
    // A null radio leaves `reports_` empty.
    if (!radio) {
        return;
    }
    RadioEvents& events = *facetOf<RadioEvents>(radio);
    const Radio* heard = radio.get();
    const DispatchQueuePtr main = DispatchQueue::main();
    reports_.push_back(events.profileAnswered.subscribe(
        toSession<ProfileAnswer>(
            session_, heard,
            [](ClientSession& s, const ProfileAnswer& answer) { s.profileAnswered(answer); }),
        main));
    reports_.push_back(events.xvtrReported.subscribe(
        toSession<std::shared_ptr<Xvtr>>(
            session_, heard,
            [](ClientSession& s, const std::shared_ptr<Xvtr>& xvtr) { s.xvtrReported(xvtr); }),
        main));
    reports_.push_back(events.tnfCreated.subscribe(
        toSession<std::shared_ptr<TNF>>(
            session_, heard,
            [](ClientSession& s, const std::shared_ptr<TNF>& tnf) { s.tnfCreated(tnf); }),
        main));
    // `toSession<>` with no value types matches an event that carries nothing, so `tell` receives
    // only the session.
    reports_.push_back(events.guiClientsChanged.subscribe(
        toSession<>(session_, heard, [](ClientSession& s) { s.guiClientsChanged(); }), main));
    reports_.push_back(events.pingAnswered.subscribe(
        toSession<>(session_, heard, [](ClientSession& s) { s.pingAnswered(); }), main));
}

}  // namespace vm
