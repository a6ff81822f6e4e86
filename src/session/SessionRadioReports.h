#pragma once
// The open radio's answers to profile loads and saves and its transverter reports, told to the
// session's rooms (`profileAnswered`, `xvtrAdded`, `xvtrRemoved`): the radio's layer posts each
// answer with its result ("RadioGlobalProfileLoaded" ... "RadioMicProfileSaved") and each
// transverter line with the record it made ("xvtrAdded", also for one out of use). Answers of
// another radio's session are left alone. Heard on the main queue while it lives. Main thread.
#include "platform/core/NotificationObservers.h"

#include <memory>

namespace vm {

class ClientSession;

class SessionRadioReports {
public:
    explicit SessionRadioReports(std::weak_ptr<ClientSession> session);
    SessionRadioReports(const SessionRadioReports&) = delete;
    SessionRadioReports& operator=(const SessionRadioReports&) = delete;

private:
    const std::weak_ptr<ClientSession> session_;
    NotificationObservers reports_;
};

}  // namespace vm
