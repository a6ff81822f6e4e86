#pragma once
// Alerts that tell without asking anything the program waits for (a failure, a reset, a newer
// release), shown one at a time: each waits until no alert is open, and of those waiting the one
// of the first turn comes first, so that at a start the alert that says something was lost is not
// hidden behind one that only says a server could not be reached.
#include "platform/ui/Alert.h"

#include <functional>
#include <memory>

namespace vm {

// The order among waiting alerts, the first first.
enum class AlertTurn {
    lost,     // something the operator had is gone or was not kept
    warning,  // something failed or will not be kept
    news,     // what the program learnt (a newer release, a server not reached)
};

// Shows `alert` in its turn and hands its answer to `answered` (when given). Main thread only.
void showInTurn(AlertTurn turn, std::shared_ptr<Alert> alert,
                std::function<void(int)> answered = {});

// How many alerts wait for their turn or are open in it, until each is answered (tests wait for
// none). Main thread only.
int alertsInTurn();

}  // namespace vm
