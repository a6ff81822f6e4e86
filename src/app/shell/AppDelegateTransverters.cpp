// The radio's transverter reports handed to the transverter editor.
#include "app/shell/AppDelegate.h"

#include "app/memory/TransverterEditor.h"

namespace vm {

void AppDelegate::xvtrNotification(const Notification& notification) {
    if (transverters) {
        transverters->xvtrNotification(notification);
    }
}

}  // namespace vm
