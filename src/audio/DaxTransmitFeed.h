#pragma once
// What programs play into the sound server's DAX transmit sink, on its way to the radio: handed
// to the DAX stream of the transmit slice's channel (which sends it as DAX transmit packets) only
// while this client transmits DAX audio: the radio's transmit source is DAX, and this program
// keyed it (its transmit button or a CAT PTT, both the radio's `txState`) or the radio reports
// itself keyed for this client (its interlock state and "tx_client_handle"). Otherwise what is
// played is dropped. The feed opens as the key is set (the observers run where the value is
// stored), so a transmission starts with the block played after it. It closes as this program
// unkeys, before the unkey's command is queued: what it still holds is sent at once, and nothing
// follows. The radio's interlock, which reports the unkey a little later, does not open it again
// meanwhile (when the source comes back to DAX right after a microphone PTT, say): only a keyed
// interlock reported after it has been seen unkeyed does.
//
// While open, the frames go through a DaxTransmitBuffer: read on the server's real-time thread,
// sent to the radio a packet at a time at the radio's rate by a sender thread of the feed's own, a
// cushion of a few of the graph's cycles between the two, so that a cycle the graph did not run
// reaches the radio without a gap. The sender keeps its pace on the machine's clock and runs at
// real-time priority where it is granted (PacedThread.h): on a busy machine a thread of the
// dispatch pool waited seconds now and then, and the radio went without. What was read, sent and
// not sent is counted, with the buffer's underruns and the cycles the graph passed over without
// the sink.
//
// Nothing but audio leaves: a sample that is not finite goes as silence and every other is held
// within full scale (+-1.0), with a log line at most once a second while it has to.
//
// Threads: capture and cyclesMissed on the sound server's real-time thread (no lock, no
// allocation); the sending on the feed's sender thread; the rest from any thread.
#include "audio/DaxTransmitBuffer.h"
#include "platform/audio/SoundServer.h"
#include "platform/core/DispatchClock.h"
#include "platform/core/Mutex.h"
#include "platform/core/Observable.h"
#include "platform/core/PacedThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vm {

class DAXAudio;
class RadioState;

class DaxTransmitFeed : public SoundSinkFeed, public std::enable_shared_from_this<DaxTransmitFeed> {
public:
    DaxTransmitFeed();
    ~DaxTransmitFeed() override;

    void setStream(std::shared_ptr<DAXAudio> stream);
    std::shared_ptr<DAXAudio> stream() const;
    // The state of the session whose transmit state opens the feed; nullptr when it ends (the
    // feed closes).
    void setRadio(const std::shared_ptr<RadioState>& radio);
    // This client transmits DAX audio now.
    bool isOpen() const { return open_.load(); }

    void capture(const float* in, std::uint32_t frames, std::uint32_t cycle) override;
    void cyclesMissed(double seconds) override;

    // Frames read from the sink while open, sent to the radio (their packets left), read but
    // never handed on (the buffer full, or read as the feed closed), and handed on but not sent
    // (the stream or its socket did not take them); the buffer's underruns.
    std::uint64_t framesRead() const { return buffer_.framesRead(); }
    std::uint64_t framesSent() const { return buffer_.framesSent(); }
    std::uint64_t framesDropped() const { return buffer_.framesDropped(); }
    std::uint64_t framesNotSent() const { return buffer_.framesNotSent(); }
    std::uint64_t underruns() const { return buffer_.underruns(); }
    // The frames the buffer waits for before sending: its latency.
    std::uint32_t cushionFrames() const { return buffer_.cushionFrames(); }
    // While open: how many times the graph ran on without the sink, and the frames of that time.
    std::uint64_t serverStalls() const { return stalls_.load(); }
    std::uint64_t serverFramesMissed() const { return missed_.load(); }
    // Samples made silence or held at full scale.
    std::uint64_t samplesRepaired() const { return notFinite_.load() + outOfRange_.load(); }
    // The sender runs at real-time priority.
    bool senderRealTime() const { return sender_.realTime(); }

private:
    // Reads the radio's transmit state anew and opens or closes the feed.
    void follow();
    // On the sender thread: hands on what is due.
    void tick();
    // Copies `samples` into `out`, repaired; counts what it had to repair.
    void repair(const float* in, float* out, std::uint32_t samples);
    // The log line, at most once a second.
    void report();

    mutable Mutex mutex_;
    // Held while frames are handed on, and by follow() as it closes the feed (after mutex_).
    Mutex sending_;
    std::weak_ptr<DAXAudio> stream_;
    std::atomic<bool> hasStream_{false};
    std::weak_ptr<RadioState> radio_;
    std::vector<Observable::Token> watches_;
    std::atomic<bool> open_{false};
    // Under mutex_: the key as follow() last read it, and whether this program unkeyed since the
    // interlock was last seen unkeyed.
    bool keyedHere_ = false;
    bool unkeyedHere_ = false;
    DaxTransmitBuffer buffer_;
    std::atomic<std::uint64_t> stalls_{0};
    std::atomic<std::uint64_t> missed_{0};
    std::atomic<std::uint64_t> notFinite_{0};
    std::atomic<std::uint64_t> outOfRange_{0};
    // The sender's: what was logged so far, and when.
    std::uint64_t notFiniteLogged_ = 0;
    std::uint64_t outOfRangeLogged_ = 0;
    std::optional<DispatchClock::time_point> lastReport_;
    // Last: its thread ends before the rest goes.
    PacedThread sender_;
};

}  // namespace vm
