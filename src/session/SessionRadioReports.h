#pragma once
// The open radio's reports told to the session's rooms: its answers to profile loads and saves
// (`profileAnswered`), its transverter reports (`xvtrAdded`, `xvtrRemoved`), its new notch filters
// (`tnfCreated`), the changes of its GUI clients (`guiClientsChanged`) and its answers to the
// keep-alive pings (`pingAnswered`). It listens to the events (RadioEvents) of the radio it is
// given and hears them on the main queue while it lives; they reach the rooms while that radio is
// the session's. Main thread.
#include "platform/core/Event.h"

#include <memory>
#include <vector>

namespace vm {

class ClientSession;
class Radio;

class SessionRadioReports {
public:
    SessionRadioReports(std::weak_ptr<ClientSession> session, const std::shared_ptr<Radio>& radio);
    SessionRadioReports(const SessionRadioReports&) = delete;
    SessionRadioReports& operator=(const SessionRadioReports&) = delete;

private:
    const std::weak_ptr<ClientSession> session_;
    std::vector<EventSubscription> reports_;
};

}  // namespace vm
