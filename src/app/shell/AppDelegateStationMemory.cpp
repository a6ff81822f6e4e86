// What the rooms of station memory need of the controller: the band stacks the tuning controls
// read, and the band-stack editor.
#include "app/shell/AppDelegate.h"

#include "app/memory/BandStackController.h"

namespace vm {

BandStacks& AppDelegate::bandStackStore() { return bandStackController->bandStacks; }

void AppDelegate::editBandStack(const std::string& band) {
    bandStackController->editBandStack(band);
}

void AppDelegate::saveActiveInBandStack() { bandStackController->saveActiveInBandStack(); }

}  // namespace vm
