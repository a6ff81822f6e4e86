// What the controller's windows do as a session opens and ends (the rooms follow it themselves):
// the radio's notice of a changed client list heard while it is open; as it
// ends, the other panadapter windows hide and every panadapter binding is cancelled, so a new
// connection binds each key once; once it has ended, the controls that need a radio are off and
// the main window says where things stand, with no band in its title or on its buttons.
#include "app/shell/AppDelegate.h"
#include "app/shell/PanadapterWindows.h"

#include "app/panels/PanadapterController.h"
#include "app/shell/KnownRadios.h"
#include "app/windows/PanadapterWindow.h"
#include "platform/core/Log.h"

namespace vm {

void AppDelegate::sessionOpened() { showStationState(); }

// Nothing of the radio stays on screen: the window says where things stand, its title and the
// band buttons name no band. Discovery no longer holds the radio, unless the program waits for it.
void AppDelegate::sessionClosed() {
    adjustSessionControls();
    showStationState();
    adjustPanTabTitles();
    adjustHudTitle();
    rooms_.knownRadios->keepInDiscovery();
}

}  // namespace vm
