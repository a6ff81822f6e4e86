// The panadapter on screen that shows a panafall.
#include "app/shell/AppDelegate.h"

#include "app/panels/PanadapterController.h"
#include "display/Panafall.h"

namespace vm {

PanadapterController* AppDelegate::panViewFromPanafall(const std::shared_ptr<Panafall>& pan) const {
    return panadapterShowing(panadapters, pan);
}

}  // namespace vm
