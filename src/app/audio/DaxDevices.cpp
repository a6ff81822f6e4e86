/*
 * Keeps the sound server's DAX devices in step with the session. Session events, slice observers
 * and server reports all end in reconcile, which works out the wanted channels from the slices,
 * closes the others, asks the radio for missing streams and publishes the sink. A stream becomes a
 * device only once the radio's reply reaches streamCreated and adopt, and streamDeleted marks its
 * channel as gone. State lives in channels_ (one entry per channel from the moment it is asked
 * for), watchedSlices_ and the weak transmitStream_; callbacks capture weak pointers, so a call
 * that arrives after destruction does nothing.
 */
#include "app/audio/DaxDevices.h"

#include "audio/DAXAudio.h"
#include "audio/DaxReceiveFeed.h"
#include "audio/DaxTransmitFeed.h"
#include "objects/Slice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "radio/Radio.h"
#include "session/ClientSession.h"

#include <fmt/format.h>

#include <set>

namespace vm {

std::shared_ptr<DaxDevices> DaxDevices::create(std::shared_ptr<const ClientSession> session,
                                               ServerMaker makeServer) {
    // Plain new, since the constructor is private and make_shared could not reach it.
    std::shared_ptr<DaxDevices> devices(new DaxDevices(std::move(session), std::move(makeServer)));
    std::weak_ptr<DaxDevices> weak = devices;
    // The closures hold only a weak pointer, so the session subscription does not keep the devices
    // alive.
    const auto withRadio = [weak](bool open) {
        return [weak, open](const std::shared_ptr<Radio>& radio) {
            if (const auto self = weak.lock()) {
                self->setRadio(open ? radio : nullptr);
            }
        };
    };
    // Slice additions and removals go through scheduleReconcile, so a burst of them costs one
    // reconcile.
    const auto reconcileLater = [weak](const std::shared_ptr<Slice>&) {
        if (const auto self = weak.lock()) {
            self->scheduleReconcile();
        }
    };
    devices->sessionEvents_ = devices->session_->subscribe({
        .opened = withRadio(true),
        .closing = withRadio(false),
        .sliceAdded = reconcileLater,
        .sliceRemoved = reconcileLater,
        .daxStreamAdded = whileAlive(devices, &DaxDevices::streamCreated),
        .daxStreamRemoved = whileAlive(devices, &DaxDevices::streamDeleted),
    });
    // A session open before the devices were made.
    devices->setRadio(devices->session_->radio());
    return devices;
}

DaxDevices::DaxDevices(std::shared_ptr<const ClientSession> session, ServerMaker makeServer)
    : session_(std::move(session)),
      makeServer_(std::move(makeServer)),
      transmitFeed_(std::make_shared<DaxTransmitFeed>()) {}

DaxDevices::~DaxDevices() {
    // false: the streams are released without being removed from the radio. watchSlices with an
    // empty list then takes this object's observers off every watched slice.
    dropAll(false);
    watchSlices({});
    transmitFeed_->setRadio(nullptr);
}

// For channel 2 this gives the source "velmorasdr_dax_rx_2", shown as "velmoraSDR DAX 2": stereo
// at the DAX rate with the low session priority.
SoundDeviceSpec DaxDevices::sourceSpec(int channel) {
    return {fmt::format("velmorasdr_dax_rx_{}", channel), fmt::format("velmoraSDR DAX {}", channel),
            DAXAudio::kSampleRate, 2, kSourcePriority};
}

SoundDeviceSpec DaxDevices::sinkSpec() {
    return {"velmorasdr_dax_tx", "velmoraSDR DAX TX", DAXAudio::kSampleRate, 2, kSourcePriority};
}

void DaxDevices::setEnabled(bool on) {
    // Setting the same value again returns early, without a reconcile or a call to the listener.
    if (on == enabled_) {
        return;
    }
    enabled_ = on;
    if (on) {
        // makeServer_ may return null; reconcile then stays inactive because it needs server_.
        server_ = makeServer_();
        if (server_) {
            std::weak_ptr<DaxDevices> weak = weak_from_this();
            server_->setStatusListener([weak](const SoundServerStatus& status) {
                // Reports are moved onto the main queue before they touch any state; one that
                // arrives after destruction finds the weak pointer expired and is dropped.
                DispatchQueue::main()->async([weak, status] {
                    if (const auto self = weak.lock()) {
                        self->serverReported(status);
                    }
                });
            });
        }
    } else {
        // true: the session goes on, so the radio is told to remove the streams.
        dropAll(true);
        if (server_) {
            server_->setStatusListener(nullptr);
        }
        server_.reset();
        // Cleared so that serverStatus() reports none while the preference is off.
        serverStatus_.reset();
    }
    reconcile();
}

void DaxDevices::setRadio(std::shared_ptr<Radio> radio) {
    if (radio == radio_) {
        return;
    }
    // The streams of a session that ends go with it; the radio is not asked any more.
    dropAll(false);
    watchSlices({});
    radio_ = std::move(radio);
    // The feed follows the radio's transmit state itself, where it changes.
    transmitFeed_->setRadio(radio_);
    reconcile();
}

void DaxDevices::serverReported(const SoundServerStatus& status) {
    // A report that was queued before the preference went off is ignored.
    if (!enabled_) {
        return;
    }
    serverStatus_ = status;
    reconcile();
}

void DaxDevices::scheduleReconcile() {
    // Many observer changes coalesce into one queued reconcile. The flag is cleared before
    // reconcile runs, so a change made during that run queues another.
    if (reconcileQueued_) {
        return;
    }
    reconcileQueued_ = true;
    DispatchQueue::main()->async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->reconcileQueued_ = false;
            self->reconcile();
        }
    });
}

void DaxDevices::watchSlices(const std::vector<std::shared_ptr<Slice>>& slices) {
    // First pass: observers come off the slices that are no longer listed. erase returns the next
    // iterator.
    for (auto it = watchedSlices_.begin(); it != watchedSlices_.end();) {
        if (std::find(slices.begin(), slices.end(), it->first) == slices.end()) {
            for (const auto token : it->second) {
                it->first->removeObserver(token);
            }
            it = watchedSlices_.erase(it);
        } else {
            ++it;
        }
    }
    std::weak_ptr<DaxDevices> weak = weak_from_this();
    for (const auto& slice : slices) {
        // Slices that are already watched keep their tokens, so they never get duplicate
        // observers.
        if (watchedSlices_.contains(slice)) {
            continue;
        }
        auto& tokens = watchedSlices_[slice];
        for (const char* key : {"sliceDax", "sliceTxEnabled"}) {
            tokens.push_back(slice->addObserver(key, [weak](const Change&) {
                if (const auto self = weak.lock()) {
                    self->scheduleReconcile();
                }
            }));
        }
    }
}

void DaxDevices::reconcile() {
    // Inactive means an empty slice list: every observer is removed and every held channel becomes
    // unwanted.
    const bool serverReady = serverStatus_ && serverStatus_->connected;
    const bool active = enabled_ && radio_ && server_;
    const auto slices = active ? session_->slices() : std::vector<std::shared_ptr<Slice>>();
    watchSlices(slices);
    std::set<int> wanted;
    for (const auto& slice : slices) {
        // An absent channel or channel 0 means the slice has no DAX.
        if (const Integer channel = slice->sliceDax(); channel && *channel > 0) {
            wanted.insert(int(*channel));
        }
    }
    // Collected first, because closeChannel erases from channels_ and erasing inside this loop
    // would break it.
    std::vector<int> unwanted;
    for (const auto& [channel, held] : channels_) {
        if (!wanted.contains(channel)) {
            unwanted.push_back(channel);
        }
    }
    for (const int channel : unwanted) {
        closeChannel(channel);
    }
    // Unwanted channels close whatever the server state, but new requests and the sink wait for a
    // connected server.
    if (active && serverReady) {
        for (const int channel : wanted) {
            if (!channels_.contains(channel)) {
                log("DaxDevices:reconcile:asking for the DAX stream of channel:[{}]", channel);
                // The entry is made before the request, so adopt accepts the reply. An entry
                // marked gone stays while its channel is still wanted, which blocks a second
                // request; only after closeChannel erases it can the channel be asked for again.
                channels_[channel] = Channel{};
                DAXAudio::create(radio_, channel);  // the radio's reply makes the stream
            }
        }
        if (!sink_) {
            // Published once and kept until the object turns inactive or dropAll runs.
            sink_ = server_->publishSink(sinkSpec(), transmitFeed_);
        }
    }
    if (!active) {
        transmitFeed_->setStream(nullptr);
        sink_.reset();
    } else {
        reconcileTransmit(slices);
    }
    announce();
}

void DaxDevices::reconcileTransmit(const std::vector<std::shared_ptr<Slice>>& slices) {
    std::shared_ptr<DAXAudio> stream;
    // If several slices may transmit, the last one in the list whose channel holds a live stream
    // wins. Channel 0 is never a key, so a slice without DAX finds nothing.
    for (const auto& slice : slices) {
        if (slice->sliceTxEnabled().value_or(false)) {
            const Integer channel = slice->sliceDax();
            if (const auto held = channels_.find(int(channel.value_or(0)));
                held != channels_.end() && !held->second.gone) {
                stream = held->second.stream;
            }
        }
    }
    const auto previous = transmitStream_.lock();
    // The transmit side changes only when the stream changes: the old stream is switched off
    // before the new one is switched on.
    if (previous != stream) {
        if (previous) {
            previous->setTransmitEnabled(false);
        }
        if (stream) {
            stream->setTransmitEnabled(true);
        }
        transmitStream_ = stream;
    }
    // Set on every pass, to null when no stream qualifies.
    transmitFeed_->setStream(stream);
}

void DaxDevices::streamCreated(const std::shared_ptr<DAXAudio>& stream) {
    const auto link = stream->radio();
    // Streams of any other radio are ignored; the radios are compared by pointer through
    // RadioLink.
    if (!radio_ || link.get() != static_cast<RadioLink*>(radio_.get())) {
        return;
    }
    adopt(stream);
}

void DaxDevices::adopt(const std::shared_ptr<DAXAudio>& stream) {
    const int channel = stream->daxChannel().value_or(0);
    const auto held = channels_.find(channel);
    // A stream is also closed when no server exists to publish it.
    if (held == channels_.end() || held->second.stream || !server_) {
        // Not asked for (any more), or a second stream of a channel that has one.
        stream->closeStream();
        return;
    }
    Channel& entry = held->second;
    entry.stream = stream;
    entry.feed = std::make_shared<DaxReceiveFeed>(DAXAudio::kSampleRate);
    // The stream gets only a weak pointer to the feed; the entry and the published source hold it.
    stream->setDelegate(std::weak_ptr<DaxAudioStreamHandler>(entry.feed));
    entry.source = server_->publishSource(sourceSpec(channel), entry.feed);
    log("DaxDevices:adopt:channel:[{}] stream:[{}] device:[{}]", channel, stream->streamId(),
        sourceSpec(channel).name);
    // Reconciles again so the transmit side can pick up the new stream and the listener hears of
    // the new source.
    reconcile();
}

void DaxDevices::streamDeleted(const std::shared_ptr<DAXAudio>& stream) {
    for (auto& [channel, held] : channels_) {
        // The entry stays in channels_ with gone set, so reconcile does not ask for this channel
        // again.
        if (held.stream == stream) {
            log("DaxDevices:streamDeleted:the radio removed the DAX stream of channel:[{}]",
                channel);
            held.source.reset();
            held.feed.reset();
            held.stream.reset();
            held.gone = true;
            reconcile();
            return;
        }
    }
}

void DaxDevices::closeChannel(int channel) {
    const auto held = channels_.find(channel);
    if (held == channels_.end()) {
        return;
    }
    // Out of the table first: the session's word of the removal finds nothing of ours.
    const Channel entry = std::move(held->second);
    channels_.erase(held);
    // If this was the transmit stream, the feed lets go of it before the stream is closed.
    if (entry.stream && entry.stream == transmitStream_.lock()) {
        transmitFeed_->setStream(nullptr);
        transmitStream_.reset();
    }
    if (entry.stream) {
        log("DaxDevices:closeChannel:[{}]", channel);
        entry.stream->closeStream();
    }
}

void DaxDevices::dropAll(bool tellRadio) {
    // channels_ is emptied before any stream is closed, so later events find no entry of ours.
    std::map<int, Channel> channels = std::exchange(channels_, {});
    if (tellRadio) {
        for (const auto& [channel, entry] : channels) {
            if (entry.stream) {
                entry.stream->closeStream();
            }
        }
    }
    transmitFeed_->setStream(nullptr);
    transmitStream_.reset();
    sink_.reset();
}

std::vector<SoundDeviceSpec> DaxDevices::devices() const {
    std::vector<SoundDeviceSpec> specs;
    // The map is ordered by channel, so sources come out in ascending channel order. Channels
    // still waiting for the radio, or marked gone, have no source and are left out.
    for (const auto& [channel, held] : channels_) {
        if (held.source) {
            specs.push_back(held.source->spec());
        }
    }
    if (sink_) {
        specs.push_back(sink_->spec());
    }
    return specs;
}

std::shared_ptr<DAXAudio> DaxDevices::stream(int channel) const {
    const auto held = channels_.find(channel);
    // Null for a channel that was never asked for, and also for one still waiting for the radio.
    return held == channels_.end() ? nullptr : held->second.stream;
}

std::shared_ptr<DaxReceiveFeed> DaxDevices::receiveFeed(int channel) const {
    const auto held = channels_.find(channel);
    return held == channels_.end() ? nullptr : held->second.feed;
}

void DaxDevices::announce() const {
    // Without a listener this does nothing.
    if (changed_) {
        changed_();
    }
}

}  // namespace vm
