// Remote audio switched on or off: the radio's audio controls offered as it allows, and the CWX
// room's side tone following it (its keyer is bound whenever a radio is open).
#include "app/shell/AppDelegate.h"

#include "app/cwx/CwxController.h"
#include "app/panels/RadioControlsController.h"

namespace vm {

void AppDelegate::remoteAudioSwitched(bool on, const std::shared_ptr<Radio>& radio) {
    if (rooms_.radioControls) {
        rooms_.radioControls->adjustRemoteAudioControls();
    }
    if (rooms_.cwxController) {
        rooms_.cwxController->remoteAudioSwitched(on, radio);
    }
}

}  // namespace vm
