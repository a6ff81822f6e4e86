// The band stacks as the radio's controls reach them through the controller.
#include "app/shell/AppDelegate.h"

#include "app/memory/BandStackController.h"

namespace vm {

void AppDelegate::saveActiveInBandStack() { bandStackController->saveActiveInBandStack(); }

}  // namespace vm
