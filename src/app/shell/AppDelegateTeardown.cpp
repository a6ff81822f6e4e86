// What the controller's windows do as a session opens and ends (the rooms follow it themselves):
// the radio's notice of a changed client list heard while it is open; as it
// ends, the other panadapter windows hide and every panadapter binding is cancelled, so a new
// connection binds each key once; once it has ended, the controls that need a radio are off and
// the main window says where things stand, with no band in its title or on its buttons. A
// pending quit is answered once no radio is open.
#include "app/shell/AppDelegate.h"
#include "app/shell/PanadapterWindows.h"

#include "app/panels/PanadapterController.h"
#include "app/windows/PanadapterWindow.h"
#include "platform/core/Log.h"
#include "radio/Radio.h"

namespace vm {

void AppDelegate::sessionOpened() { showStationState(); }

// Nothing of the radio stays on screen: the window says where things stand, its title and the
// band buttons name no band. Discovery no longer holds the radio, unless the program waits for it.
void AppDelegate::sessionClosed() {
    adjustSessionControls();
    showStationState();
    adjustPanTabTitles();
    adjustHudTitle();
    keepRadiosInDiscovery();
}

void AppDelegate::closeDoroSDR() {
    log("closeDoroSDR:quitting:[{}]", int(quitting));
    if (radioFactory && session->radio()) {
        return;
    }
    log("{}", radioFactory ? "closeDoroSDR:No Open Radio" : "closeDoroSDR:already closed");
    if (!quitting) {
        return;
    }
    log("closeDoroSDR:replyToApplicationShouldTerminate");
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    DispatchQueue::main()->async([weak] {
        const auto self = weak.lock();
        if (self && self->replyToApplicationShouldTerminate) {
            std::exchange(self->replyToApplicationShouldTerminate, nullptr)(true);
        }
    });
}

}  // namespace vm
