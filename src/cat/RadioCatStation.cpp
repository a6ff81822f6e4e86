/*
 * Implements the station over a ClientSession. Each query takes a fresh snapshot and answers only
 * while the connection reads as connected as a GUI client. The constructor subscribes to the
 * session so the shared keyer hears when a radio binds or leaves, holding the keyer only weakly.
 * makeActive records the slice it asked for, and activeSlice prefers that slice until the radio
 * shows it as the only active one, or shows it gone or inactive.
 */
#include "cat/RadioCatStation.h"

#include "cat/CatKeyer.h"
#include "platform/core/DispatchQueue.h"

#include "lookups/SliceLookups.h"
#include "objects/Slice.h"
#include "objects/SliceSettings.h"
#include "radio/RadioConnection.h"
#include "radio/RadioFacets.h"
#include "radio/RadioState.h"
#include "radio/RadioTransmitSettings.h"
#include "session/ClientSession.h"

#include <algorithm>
#include <vector>

namespace vm {

RadioCatStation::RadioCatStation(std::shared_ptr<const ClientSession> session)
    : session_(std::move(session)) {
    // Held by shared_ptr so the destructor can hand the subscription to a main-queue task.
    sessionEvents_ = std::make_shared<SessionSubscription>(session_->subscribe(
        {.bound =
             [weak = keyer().weak_from_this()](const std::shared_ptr<Radio>& radio) {
                 if (const auto keyer = weak.lock()) {
                     keyer->sessionStarted(facetOf<RadioState>(radio));
                 }
             },
         .leaving =
             [weak = keyer().weak_from_this()](const std::shared_ptr<Radio>& radio) {
                 if (const auto keyer = weak.lock()) {
                     keyer->sessionEnding();
                     // The unkey and the source given back go out from the radio's queue: sent
                     // before what the program removes next.
                     facetOf<RadioState>(radio)->radioRunQueue()->sync([] {});
                 }
             }}));
}

RadioCatStation::~RadioCatStation() {
    // The task takes ownership of the subscription, so the subscription lives until it is
    // cancelled on the main queue, after this object is gone.
    DispatchQueue::main()->async([events = std::move(sessionEvents_)] { events->cancel(); });
}

namespace {

// The session as it is now, when its radio is bound as the GUI client; none otherwise.
std::shared_ptr<const ClientSession::Snapshot> bound(const ClientSession& session) {
    auto now = session.snapshot();
    const auto connection = facetOf<RadioConnection>(now->radio);
    // Any other state, or a radio without a connection facet, reads as unbound, so the queries
    // give nullptr or an empty list.
    const bool up = connection && connection->radioConnectionState() == kStateConnectedAsGui;
    return up ? now : nullptr;
}

std::shared_ptr<Radio> boundRadio(const ClientSession& session) {
    const auto now = bound(session);
    return now ? now->radio : nullptr;
}

std::vector<std::shared_ptr<Slice>> boundSlices(const ClientSession& session) {
    const auto now = bound(session);
    return now ? now->slices : std::vector<std::shared_ptr<Slice>>{};
}

}  // namespace

std::shared_ptr<RadioState> RadioCatStation::radio() const {
    return facetOf<RadioState>(boundRadio(*session_));
}

std::shared_ptr<Slice> RadioCatStation::sliceWithLetter(std::string_view letter) const {
    // The first slice whose title equals the letter wins; untitled slices are skipped.
    for (const auto& slice : boundSlices(*session_)) {
        const Text title = slice->sliceTitle();
        if (title && *title == letter) {
            return slice;
        }
    }
    return nullptr;
}

std::shared_ptr<Slice> RadioCatStation::activeSlice() const {
    const auto slices = boundSlices(*session_);
    const auto readsActive = [](const std::shared_ptr<Slice>& slice) {
        return slice->sliceActive().value_or(false);
    };
    // Guards madeActive_, since any thread may ask.
    const std::lock_guard lock(madeActiveLock_);
    const auto made = madeActive_.lock();
    // The recorded slice is forgotten once it has left the list or no longer reads active; the
    // answer then falls back to lookups::activeVFO.
    if (!made || !readsActive(made) || std::ranges::find(slices, made) == slices.end()) {
        madeActive_.reset();
        return lookups::activeVFO(slices);
    }
    // Suppose A is active and B was made active. While both read active, B is returned. Once only
    // B reads active, the radio agrees, so the record is dropped.
    if (std::ranges::count_if(slices, readsActive) == 1) {
        madeActive_.reset();  // the radio has reported it
    }
    return made;
}

void RadioCatStation::makeActive(const std::shared_ptr<Slice>& slice) {
    // activeSlice takes madeActiveLock_ itself, so this check runs before the lock below is taken.
    if (!slice || slice == activeSlice()) {
        return;
    }
    // Sent even while the slice still reads active from before: the radio has since been told
    // to make another one active.
    slice->set(sliceSetting::sliceActive, Flag(true));
    const std::lock_guard lock(madeActiveLock_);
    madeActive_ = slice;
}

void RadioCatStation::setTransmit(bool on) {
    if (const auto transmit = facetOf<RadioTransmitSettings>(boundRadio(*session_))) {
        // Without a bound radio or its transmit facet, each setter does nothing.
        transmit->setTxState(on ? 1 : 0);
    }
}

void RadioCatStation::setRfPower(int percent) {
    if (const auto transmit = facetOf<RadioTransmitSettings>(boundRadio(*session_))) {
        transmit->setRfPowerLevel(percent);
    }
}

void RadioCatStation::setTransmitFromDax(bool dax) {
    if (const auto transmit = facetOf<RadioTransmitSettings>(boundRadio(*session_))) {
        transmit->setTxDaxEnabled(dax ? 1 : 0);
    }
}

bool RadioCatStation::transmitsFromDax() const {
    const auto radio = this->radio();
    return radio && radio->txDaxEnabled().value_or(0) != 0;
}

}  // namespace vm
