/*
 * Holds the open radio, its connection state, and this client's slices and panadapters, and
 * announces each change to the subscribers through events_. Slices are kept in ascending slice
 * number and pans in arrival order. Every change calls publish() before it announces, so a handler
 * that reads snapshot() already sees the change. Each listed slice has an observer on its active
 * key, kept in activeWatches_; its reports hop to the main queue and reach activeReported. The
 * queries hand slices_, or spans built from pans_, to the lookups functions.
 */
#include "session/ClientSession.h"

#include "platform/core/DispatchQueue.h"

#include "display/Panafall.h"
#include "lookups/BandNames.h"
#include "lookups/PanLookups.h"
#include "lookups/SliceLookups.h"
#include "objects/Slice.h"
#include "platform/core/Log.h"
#include "radio/Radio.h"
#include "radio/RadioInstance.h"
#include "radio/RadioXvtrTnfCommands.h"
#include "radio/Xvtr.h"

#include <algorithm>

namespace vm {

namespace {

// Builds one span per pan, in the order of pans_, so an index the lookups return indexes pans_
// directly. A missing centre or bandwidth becomes 0.
std::vector<lookups::PanSpan> spansOf(const std::vector<std::shared_ptr<Panafall>>& pans) {
    std::vector<lookups::PanSpan> spans;
    spans.reserve(pans.size());
    for (const auto& pan : pans) {
        spans.push_back({pan->center().value_or(0), pan->bandwidth().value_or(0), pan->streamId()});
    }
    return spans;
}

}  // namespace

ClientSession::ClientSession() = default;

// Drops every active-key observer so no slice keeps a watch on this session. Callbacks already
// queued find alive_ expired and do nothing.
ClientSession::~ClientSession() {
    for (const auto& slice : slices_) {
        unwatchActive(*slice);
    }
}

SessionSubscription ClientSession::subscribe(SessionHandlers handlers) const {
    return events_->subscribe(std::move(handlers));
}

void ClientSession::open(std::shared_ptr<Radio> radio) {
    // Opening over an open radio closes it first, so its rooms hear leaving, closing and closed
    // before the new radio is announced opened.
    if (radio_) {
        close();
    }
    radio_ = std::move(radio);
    // Resetting to disconnected makes a later report of connected-as-GUI a real change, so bound
    // is announced for the new radio.
    connectionState_ = kStateDisconnected;
    publish();
    if (radio_) {
        events_->announce(&SessionHandlers::opened, radio_);
    }
}

void ClientSession::leave() {
    if (radio_) {
        events_->announce(&SessionHandlers::leaving, radio_);
    }
}

std::shared_ptr<Radio> ClientSession::close() {
    if (radio_) {
        // Leaving and closing are announced while radio_ is still set, so handlers can still reach
        // the radio. Closed comes only after the lists are emptied and radio_ is cleared.
        leave();
        events_->announce(&SessionHandlers::closing, radio_, true);
    }
    for (const auto& slice : slices_) {
        unwatchActive(*slice);
    }
    slices_.clear();
    pans_.clear();
    // std::exchange hands back the radio and clears radio_ in one step, so the snapshot published
    // next holds no radio.
    std::shared_ptr<Radio> radio = std::exchange(radio_, nullptr);
    publish();
    if (radio) {
        events_->announce(&SessionHandlers::closed, radio);
    }
    return radio;
}

void ClientSession::setConnectionState(int state) {
    // binds is worked out before connectionState_ is overwritten. Only a change into
    // connected-as-GUI with a radio open announces bound, so a repeated report of that state binds
    // once.
    const bool binds = radio_ && state == kStateConnectedAsGui && connectionState_ != state;
    connectionState_ = state;
    publish();
    if (binds) {
        events_->announce(&SessionHandlers::bound, radio_);
    }
}

std::shared_ptr<const ClientSession::Snapshot> ClientSession::snapshot() const {
    std::lock_guard lock(snapshotMutex_);
    return snapshot_;
}

// The new snapshot is built outside the lock and only the pointer swap is guarded. A reader
// holding an older snapshot keeps it alive through its shared_ptr.
void ClientSession::publish() {
    auto next =
        std::make_shared<const Snapshot>(Snapshot{radio_, connectionState_, slices_, pans_});
    std::lock_guard lock(snapshotMutex_);
    snapshot_ = std::move(next);
}

void ClientSession::addSlice(const std::shared_ptr<Slice>& slice) {
    if (!slice) {
        return;
    }
    // A listed slice with the same number is removed first, which announces sliceRemoved for it,
    // so each number is listed at most once.
    removeSlice(slice->thisSliceNumber());
    // upper_bound keeps slices_ ascending. With numbers 0, 2, 3, a new slice 1 is inserted before
    // 2.
    const auto place = std::upper_bound(
        slices_.begin(), slices_.end(), slice->thisSliceNumber(),
        [](int number, const auto& listed) { return number < listed->thisSliceNumber(); });
    slices_.insert(place, slice);
    watchActive(slice);
    publish();
    events_->announce(&SessionHandlers::sliceAdded, slice);
    // A slice that is already active when it is added is announced active here, right after
    // sliceAdded.
    if (slice->sliceActive().value_or(false)) {
        events_->announce(&SessionHandlers::sliceMadeActive, slice);
    }
}

std::shared_ptr<Slice> ClientSession::removeSlice(int number) {
    const auto found = std::find_if(slices_.begin(), slices_.end(), [number](const auto& listed) {
        return listed->thisSliceNumber() == number;
    });
    if (found == slices_.end()) {
        return nullptr;
    }
    const std::shared_ptr<Slice> slice = *found;
    slices_.erase(found);
    // The watch is dropped so its entry, keyed by the slice's address, does not outlive the
    // listing.
    unwatchActive(*slice);
    publish();
    events_->announce(&SessionHandlers::sliceRemoved, slice);
    return slice;
}

void ClientSession::addPan(const std::shared_ptr<Panafall>& pan) {
    if (!pan) {
        return;
    }
    // Every addition first removes a pan with the same stream id, which announces panRemoved. So
    // each id is listed at most once.
    removePan(pan->streamId());
    pans_.push_back(pan);
    publish();
    events_->announce(&SessionHandlers::panAdded, pan);
}

void ClientSession::daxStreamAdded(const std::shared_ptr<DAXAudio>& stream) {
    events_->announce(&SessionHandlers::daxStreamAdded, stream);
}

void ClientSession::daxStreamRemoved(const std::shared_ptr<DAXAudio>& stream) {
    events_->announce(&SessionHandlers::daxStreamRemoved, stream);
}

void ClientSession::profileAnswered(const ProfileAnswer& answer) {
    events_->announce(&SessionHandlers::profileAnswered,
                      std::make_shared<const ProfileAnswer>(answer));
}

void ClientSession::xvtrReported(const std::shared_ptr<Xvtr>& xvtr) {
    // A transverter whose in_use is nonzero is announced added. A zero or missing in_use is
    // announced removed.
    events_->announce(
        xvtr->in_use.value_or(0) != 0 ? &SessionHandlers::xvtrAdded : &SessionHandlers::xvtrRemoved,
        xvtr);
}

void ClientSession::tnfCreated(const std::shared_ptr<TNF>& tnf) {
    events_->announce(&SessionHandlers::tnfCreated, tnf);
}

void ClientSession::guiClientsChanged() {
    // Without an open radio the report is dropped.
    if (radio_) {
        events_->announce(&SessionHandlers::guiClientsChanged, radio_);
    }
}

void ClientSession::pingAnswered() {
    if (radio_) {
        events_->announce(&SessionHandlers::pingAnswered, radio_);
    }
}

std::shared_ptr<Panafall> ClientSession::removePan(const std::string& streamId) {
    // The search runs from the back, so the last listed match is the one taken.
    const auto found = std::find_if(pans_.rbegin(), pans_.rend(), [&](const auto& listed) {
        return listed->streamId() == streamId;
    });
    if (found == pans_.rend()) {
        return nullptr;
    }
    const std::shared_ptr<Panafall> pan = *found;
    // std::next(found).base() is the forward iterator to the found element. found.base() alone
    // would point one past it.
    pans_.erase(std::next(found).base());
    publish();
    events_->announce(&SessionHandlers::panRemoved, pan);
    return pan;
}

// The radio reports "active" on its own threads; the session hears it on the main queue.
void ClientSession::watchActive(const std::shared_ptr<Slice>& slice) {
    // The callback holds only weak pointers. alive_ dies with the session and watched dies with
    // the slice, so a queued callback that runs afterwards does nothing.
    std::weak_ptr<ClientSession*> alive = alive_;
    std::weak_ptr<Slice> watched = slice;
    // The token is stored under the slice's raw address so unwatchActive can find it from a
    // reference.
    activeWatches_[slice.get()] =
        slice->addObserver(slice->sliceActive.key(), [alive, watched](const Change&) {
            // The radio reports on its own threads, so the work is moved onto the main queue,
            // where the session's lists are touched.
            DispatchQueue::main()->async([alive, watched] {
                const auto session = alive.lock();
                const auto reported = watched.lock();
                if (session && reported) {
                    (*session)->activeReported(reported);
                }
            });
        });
}

void ClientSession::unwatchActive(Slice& slice) {
    if (const auto found = activeWatches_.find(&slice); found != activeWatches_.end()) {
        slice.removeObserver(found->second);
        activeWatches_.erase(found);
    }
}

void ClientSession::activeReported(const std::shared_ptr<Slice>& slice) {
    // A slice removed while its report was queued is ignored, as is a report that it went
    // inactive.
    const bool listed = std::find(slices_.begin(), slices_.end(), slice) != slices_.end();
    if (listed && slice->sliceActive().value_or(false)) {
        events_->announce(&SessionHandlers::sliceMadeActive, slice);
    }
}

bool ClientSession::sessionUp() const {
    return radio_ &&
           (connectionState_ == kStateConnected || connectionState_ == kStateConnectedAsGui);
}

bool ClientSession::connectedAsGui() const {
    return radio_ && connectionState_ == kStateConnectedAsGui;
}

std::shared_ptr<RadioInstance> ClientSession::record() const {
    return radio_ ? radio_->radioInstance() : nullptr;
}

bool ClientSession::isRemote() const {
    const auto instance = record();
    return instance && instance->wanRadio.value_or(false);
}

std::shared_ptr<Slice> ClientSession::slice(int number) const {
    return lookups::sliceWithNumber(slices_, number);
}
std::shared_ptr<Slice> ClientSession::activeSlice() const { return lookups::activeVFO(slices_); }
std::shared_ptr<Slice> ClientSession::alternateSlice() const {
    return lookups::alternateVFO(slices_);
}
std::shared_ptr<Slice> ClientSession::transmitSlice() const {
    return lookups::transmitVFO(slices_);
}
std::shared_ptr<Slice> ClientSession::lastSlice() const { return lookups::lastSlice(slices_); }
std::shared_ptr<Slice> ClientSession::closestSlice(double mhz) const {
    return lookups::closestSlice(slices_, mhz);
}

std::shared_ptr<Panafall> ClientSession::panForFrequency(double mhz) const {
    const auto index = lookups::panForFrequency(spansOf(pans_), mhz);
    // The index maps straight back into pans_ because spansOf keeps their order.
    return index ? pans_[*index] : nullptr;
}

std::shared_ptr<Panafall> ClientSession::panWithStreamId(const std::string& streamId) const {
    // An empty id matches nothing, even a pan whose own id is empty.
    const auto index =
        streamId.empty() ? std::nullopt : lookups::streamIdToPan(spansOf(pans_), streamId);
    return index ? pans_[*index] : nullptr;
}

std::shared_ptr<Panafall> ClientSession::panOfSlice(const Slice& slice) const {
    // A slice with no pan gives an empty id and so no pan.
    return panWithStreamId(slice.panForSlice().value_or(""));
}

std::string ClientSession::bandForFrequency(double mhz) const {
    // The lookup asks this callback for a transverter key at a frequency. It answers none without
    // an open radio or a transverter that covers it.
    return lookups::bandStringFromFrequency(mhz, [this](double at) -> std::optional<std::string> {
        const auto xvtr = radio_ ? radio_->xvtrTnf().xvtrForFrequency(at) : nullptr;
        return xvtr ? xvtr->key : std::nullopt;
    });
}

std::string ClientSession::focusedPanBand() const {
    if (!radio_ || !panUnderHud_) {
        return "";
    }
    return bandForFrequency(panUnderHud_->center().value_or(0));
}

std::string ClientSession::panNameForPan(const std::shared_ptr<Panafall>& pan) const {
    if (!pan) {
        return "";
    }
    const std::string band = bandForFrequency(pan->center().value_or(0));
    if (band.empty()) {
        return "";
    }
    // A band starting with X is a transverter band, named by its transverter. Any other band gets
    // M appended, so "20" becomes "20M".
    return band.front() == 'X' ? xvtrNameForXKey(band) : band + "M";
}

std::string ClientSession::panNameForFrequency(double mhz) const {
    return panNameForPan(panForFrequency(mhz));
}

std::string ClientSession::xvtrNameForXKey(const std::string& band) const {
    // The key is everything after the leading X, so a band shorter than two characters has none.
    if (band.size() < 2 || !radio_) {
        return "?";
    }
    const std::shared_ptr<Xvtr> xvtr = radio_->xvtrTnf().xvtrForKey(band.substr(1));
    return xvtr ? xvtrShownName(*xvtr) : "?";
}

bool ClientSession::voxEnabled() const { return radio_ && radio_->voxEnabled().value_or(0) != 0; }

std::shared_ptr<Panafall> streamIdToPan(const ClientSession& session, const std::string& streamId,
                                        bool debug) {
    // An empty id returns before any log line is written.
    if (streamId.empty()) {
        return nullptr;
    }
    auto pan = session.panWithStreamId(streamId);
    if (debug) {
        if (pan) {
            log("streamIdToPan for {} found", streamId);
        } else {
            log("streamIdToPan no Panafalls match {}", streamId);
        }
    }
    return pan;
}

std::string xvtrShownName(const Xvtr& xvtr) {
    const std::string name = xvtr.name.value_or("");
    // An unnamed transverter with key "3" is shown as "X3".
    return name.empty() ? "X" + xvtr.key.value_or("") : name;
}

}  // namespace vm
