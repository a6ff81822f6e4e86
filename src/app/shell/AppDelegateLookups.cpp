// Which panadapter is meant, beyond the session's own lookups: by stream id with its debug lines,
// the one on screen, its band name (with the transverters' names); and the request for a missing
// slice A or B.
#include "app/shell/AppDelegate.h"

#include "app/control/PanLookups.h"
#include "app/panels/PanadapterController.h"
#include "display/Panafall.h"
#include "objects/Slice.h"
#include "platform/core/Log.h"
#include "radio/Radio.h"

namespace vm {

std::shared_ptr<Panafall> AppDelegate::panForThisSlice(const std::shared_ptr<Slice>& slice) const {
    return slice ? session->panOfSlice(*slice) : nullptr;
}

std::shared_ptr<Panafall> AppDelegate::streamIdToPan(const std::string& streamId) const {
    if (streamId.empty()) {
        return nullptr;
    }
    auto pan = session->panWithStreamId(streamId);
    if (debugEnabled()) {
        if (pan) {
            log("streamIdToPan for {} found", streamId);
        } else {
            log("streamIdToPan no Panafalls match {}", streamId);
        }
    }
    return pan;
}

PanadapterController* AppDelegate::panViewFromPanafall(const std::shared_ptr<Panafall>& pan) const {
    const std::string streamId = pan ? pan->streamId() : "";
    if (streamId.empty()) {
        return nullptr;
    }
    for (const auto& panadapter : panadapters) {
        if (panadapter && panadapter->panafall &&
            lookups::sameStreamId(panadapter->panafall->streamId(), streamId)) {
            return panadapter.get();
        }
    }
    return nullptr;
}

std::string AppDelegate::panNameForStreamID(const std::string& streamId) const {
    return session->panNameForPan(streamIdToPan(streamId));
}

bool AppDelegate::needDoroVFO(int vfo) {
    const std::shared_ptr<Radio> radio = session->radio;
    if (!radio) {
        log("needDoroVFO:Missing Radio");
        return true;
    }
    if (vfo != 0 && vfo != 1) {
        return false;
    }
    if (session->slice(vfo)) {
        return false;
    }
    log("needDoroVFO:Missing VFO:{}", vfo);
    // The new slice takes the other one's frequency, antenna and mode when there is one.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    DispatchQueue::main()->async([weak, radio, other = vfo == 0 ? 1 : 0] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (const auto model = self->session->slice(other)) {
            radio->cmdNewSlice(model->sliceFrequency().value_or(""),
                               model->sliceRxAnt().value_or(""), model->sliceMode().value_or(""));
        } else {
            radio->cmdNewSlice();
        }
    });
    return true;
}

}  // namespace vm
