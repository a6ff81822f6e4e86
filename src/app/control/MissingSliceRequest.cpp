/*
 * Asks the radio for a new slice when slice A (0) or B (1) is missing, copying the other slice's
 * frequency, antenna and mode when it exists. needDoroVFO answers at once and posts the command to
 * the main queue.
 */
#include "app/control/MissingSliceRequest.h"

#include "objects/Slice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "radio/RadioFacets.h"
#include "radio/RadioPanSliceCommands.h"
#include "session/ClientSession.h"

namespace vm {

MissingSliceRequest::MissingSliceRequest(std::shared_ptr<const ClientSession> session)
    : session_(std::move(session)) {}

// Answers true when there is no radio or when a slice was requested. It answers false for a vfo
// other than 0 or 1, or for a slice that already exists.
bool MissingSliceRequest::needDoroVFO(int vfo) {
    const std::shared_ptr<Radio> radio = session_->radio();
    if (!radio) {
        log("needDoroVFO:Missing Radio");
        return true;
    }
    if (vfo != 0 && vfo != 1) {
        return false;
    }
    if (session_->slice(vfo)) {
        return false;
    }
    log("needDoroVFO:Missing VFO:{}", vfo);
    // The other slice is looked up when the task runs, not now. A request object destroyed before
    // then sends nothing.
    DispatchQueue::main()->async([weak = weak_from_this(),
                                  commands = facetOf<RadioPanSliceCommands>(radio),
                                  other = vfo == 0 ? 1 : 0] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (const auto model = self->session_->slice(other)) {
            commands->cmdNewSlice(model->sliceFrequency().value_or(""),
                                  model->sliceRxAnt().value_or(""),
                                  model->sliceMode().value_or(""));
        } else {
            commands->cmdNewSlice();
        }
    });
    return true;
}

}  // namespace vm
