/*
 * Walks the session's slices and sends a mute command only to a slice whose mute state differs
 * from the wanted one.
 */
#include "app/control/SliceMuting.h"

#include "objects/Slice.h"
#include "session/ClientSession.h"

namespace vm {

void muteAllButActive(const ClientSession& session, bool mute) {
    for (const auto& slice : session.slices()) {
        const bool muted = slice->sliceMuteEnabled().value_or(false);
        const bool wanted = mute && !slice->sliceActive().value_or(false);
        if (muted != wanted) {
            slice->setSliceMuteEnabled(wanted);
        }
    }
}

}  // namespace vm
