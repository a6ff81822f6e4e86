/*
 * Passes requests from outside to the controller's array of panadapter controllers, skipping empty
 * slots and controllers without a pan view; the array is held by reference, not copied. The
 * heartbeat ticks each pan view at once and queues its waterfall's tick 330 ms later on the main
 * queue.
 */
#include "app/shell/PanadapterViews.h"

#include "app/panels/PanadapterController.h"
#include "app/panels/TransmitState.h"
#include "display/Panafall.h"
#include "display/views/PanAdapterView.h"
#include "display/views/WaterFallView.h"
#include "platform/core/DebugSwitch.h"
#include "platform/core/DispatchQueue.h"
#include "session/ClientSession.h"

#include <QPointer>

#include <chrono>

namespace vm {

using namespace std::chrono_literals;

PanadapterViews::PanadapterViews(std::shared_ptr<const ClientSession> session,
                                 std::weak_ptr<const DebugSwitch> debug,
                                 std::weak_ptr<const TransmitState> transmit,
                                 const Panadapters& panadapters)
    : session_(std::move(session)),
      debug_(std::move(debug)),
      transmit_(std::move(transmit)),
      panadapters_(panadapters) {}

void PanadapterViews::centerPan(const std::string& streamId, double mhz) {
    // When the open session has no pan with that stream id, nothing is centred.
    if (const auto pan = streamIdToPan(*session_, streamId, debugOn(debug_))) {
        pan->setCenter(static_cast<float>(mhz));
    }
}

bool PanadapterViews::panadapterDragging() const {
    for (const auto& panadapter : panadapters_) {
        if (panadapter && panadapter->panAdapterView &&
            panadapter->panAdapterView->dragStartMHz() != 0) {
            return true;
        }
    }
    return false;
}

void PanadapterViews::spotsChanged() {
    for (const auto& panadapter : panadapters_) {
        if (panadapter && panadapter->panAdapterView) {
            panadapter->panAdapterView->update();
        }
    }
}

void PanadapterViews::panViewsHeartBeat(bool connected) {
    // The transmit state is read once per beat, so every view in this beat gets the same value; if
    // the transmit state is gone, it counts as not transmitting.
    const auto transmit = transmit_.lock();
    const bool transmitting = transmit && transmit->inTransmit();
    for (std::size_t index = 0; index < panadapters_.size(); ++index) {
        PanadapterController* panadapter = panadapters_[index].get();
        if (!panadapter || !panadapter->panAdapterView) {
            continue;
        }
        panadapter->panAdapterView->heartBeatTimer(int(index), transmitting, connected);
        // The guarded pointer lets a waterfall destroyed during the 330 ms wait be skipped rather
        // than touched.
        QPointer<WaterFallView> waterfall = panadapter->waterFallView;
        DispatchQueue::main()->after(330ms, [waterfall, transmitting, connected] {
            if (waterfall) {
                waterfall->heartBeatTimer(transmitting, connected);
            }
        });
    }
}

}  // namespace vm
