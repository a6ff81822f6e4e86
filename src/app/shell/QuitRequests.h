#pragma once
// The ways out besides the Quit menu: SIGTERM, SIGINT (Ctrl+C in the terminal), SIGHUP (the
// terminal closing) and the end of the desktop session call `quit` (the controller's), and so take
// the Quit menu's way (the radio left clean, its session closed, the preferences written). One
// object per process, made on the GUI thread; while it lives these signals no longer end the
// process by themselves.
#include "platform/ui/TerminationSignal.h"

#include <QMetaObject>

#include <functional>

namespace vm {

class QuitRequests {
public:
    explicit QuitRequests(std::function<void()> quit);
    ~QuitRequests();
    QuitRequests(const QuitRequests&) = delete;
    QuitRequests& operator=(const QuitRequests&) = delete;

    // False when the signals could not be taken over (they then end the process as usual).
    bool signalInstalled() const { return signal_.installed(); }

private:
    TerminationSignal signal_;
    QMetaObject::Connection sessionEnd_;
};

}  // namespace vm
