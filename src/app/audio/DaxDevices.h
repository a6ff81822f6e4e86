#pragma once
// The open radio's DAX channels as devices of the desktop's sound server, while the "DAX audio
// devices" preference is on:
// - for each DAX channel that a slice of this client is set to, the channel's DAX receive stream
//   is asked of the radio and, once the radio made it, published as the source
//   "velmorasdr_dax_rx_N" ("velmoraSDR DAX N"), fed by a DaxReceiveFeed; the source goes, and the
//   stream is removed from the radio, when no slice of ours is on the channel any more, when the
//   preference goes off or when the session ends;
// - one sink, "velmorasdr_dax_tx" ("velmoraSDR DAX TX"): what programs play into it goes to the
//   radio as DAX transmit audio of the transmit slice's channel (that stream's transmit side is
//   switched on), while this client transmits from DAX (DaxTransmitFeed); otherwise it is dropped.
// Both kinds carry 32-bit float stereo at the DAX rate, with a low session priority, so that a
// sound card stays the desktop's default device.
//
// Streams are asked for only while the sound server is there: without it, the status says why and
// nothing else happens. A stream the radio takes away is not asked for again until its channel is
// chosen anew.
//
// Threads: main thread; the server's reports reach it through the main queue.
#include "platform/audio/SoundServer.h"
#include "platform/core/Observable.h"
#include "session/ClientSession.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vm {

class DAXAudio;
class DaxReceiveFeed;
class DaxTransmitFeed;
class Radio;
class Slice;

class DaxDevices : public std::enable_shared_from_this<DaxDevices> {
public:
    using ServerMaker = std::function<std::shared_ptr<SoundServer>()>;
    static constexpr int kSourcePriority = 1;  // priority.session: never the default

    // The devices of the session's radio and slices, followed as the session changes.
    static std::shared_ptr<DaxDevices> create(std::shared_ptr<const ClientSession> session,
                                              ServerMaker makeServer);
    ~DaxDevices();
    DaxDevices(const DaxDevices&) = delete;
    DaxDevices& operator=(const DaxDevices&) = delete;

    // On: joins the sound server; off: every device and stream goes and the server is left.
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    // Called after every change of what the status line shows.
    void setChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }

    // The server's last report; none before its first (or while off).
    std::optional<SoundServerStatus> serverStatus() const { return serverStatus_; }
    bool hasRadio() const { return radio_ != nullptr; }
    // The published devices: the sources by channel, then the sink.
    std::vector<SoundDeviceSpec> devices() const;

    // What tests and the benchmark look at.
    std::shared_ptr<DAXAudio> stream(int channel) const;
    std::shared_ptr<DaxReceiveFeed> receiveFeed(int channel) const;
    std::shared_ptr<DaxTransmitFeed> transmitFeed() const { return transmitFeed_; }

    static SoundDeviceSpec sourceSpec(int channel);
    static SoundDeviceSpec sinkSpec();

private:
    DaxDevices(std::shared_ptr<const ClientSession> session, ServerMaker makeServer);
    // The session's radio when one opens; nullptr when it ends.
    void setRadio(std::shared_ptr<Radio> radio);
    struct Channel {
        std::shared_ptr<DAXAudio> stream;  // none while asked for
        std::shared_ptr<DaxReceiveFeed> feed;
        std::shared_ptr<SoundDevice> source;
        bool gone = false;  // the radio took the stream away
    };

    void scheduleReconcile();
    // Brings the streams and devices in line with the slices, the radio and the server.
    void reconcile();
    void reconcileTransmit(const std::vector<std::shared_ptr<Slice>>& slices);
    void watchSlices(const std::vector<std::shared_ptr<Slice>>& slices);
    void streamCreated(const std::shared_ptr<DAXAudio>& stream);
    void adopt(const std::shared_ptr<DAXAudio>& stream);
    void streamDeleted(const std::shared_ptr<DAXAudio>& stream);
    void closeChannel(int channel);
    // Every device and stream goes (streams removed from the radio when `tellRadio`).
    void dropAll(bool tellRadio);
    void serverReported(const SoundServerStatus& status);
    void announce() const;

    const std::shared_ptr<const ClientSession> session_;
    SessionSubscription sessionEvents_;
    const ServerMaker makeServer_;
    bool enabled_ = false;
    std::shared_ptr<Radio> radio_;
    std::shared_ptr<SoundServer> server_;
    std::optional<SoundServerStatus> serverStatus_;
    std::map<int, Channel> channels_;
    std::map<std::shared_ptr<Slice>, std::vector<Observable::Token>> watchedSlices_;
    std::shared_ptr<DaxTransmitFeed> transmitFeed_;
    std::shared_ptr<SoundDevice> sink_;
    std::weak_ptr<DAXAudio> transmitStream_;
    bool reconcileQueued_ = false;
    std::function<void()> changed_;
};

}  // namespace vm
