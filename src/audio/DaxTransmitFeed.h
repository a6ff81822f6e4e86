#pragma once
// What programs play into the sound server's DAX transmit sink, on its way to the radio: handed
// to the DAX stream of the transmit slice's channel (which sends it as DAX transmit packets) only
// while this client transmits DAX audio: the radio's transmit source is DAX, and this program
// keyed it (its transmit button or a CAT PTT, both the radio's `txState`) or the radio reports
// itself keyed for this client (its interlock state and "tx_client_handle"). Otherwise what is
// played is dropped. The feed opens as the key is set (the observers run where the value is
// stored), so a transmission starts with the block played after it. It closes as this program
// unkeys, before the unkey's command is queued: a block being handed on then is sent whole first,
// and none follows. The radio's interlock, which reports the unkey a little later, does not open
// it again meanwhile (when the source comes back to DAX right after a microphone PTT, say): only a
// keyed interlock reported after it has been seen unkeyed does.
//
// Nothing but audio leaves: a sample that is not finite goes as silence and every other is held
// within full scale (+-1.0), with a log line at most once a second while it has to.
//
// Threads: capture on the sound server's thread; the rest from any thread.
#include "platform/audio/SoundServer.h"
#include "platform/core/DispatchClock.h"
#include "platform/core/Mutex.h"
#include "platform/core/Observable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vm {

class DAXAudio;
class Radio;

class DaxTransmitFeed : public SoundSinkFeed, public std::enable_shared_from_this<DaxTransmitFeed> {
public:
    ~DaxTransmitFeed() override;

    void setStream(std::shared_ptr<DAXAudio> stream);
    std::shared_ptr<DAXAudio> stream() const;
    // The session whose transmit state opens the feed; nullptr when it ends (the feed closes).
    void setRadio(const std::shared_ptr<Radio>& radio);
    // This client transmits DAX audio now.
    bool isOpen() const { return open_.load(); }

    void capture(const float* in, std::uint32_t frames) override;

    // Frames handed to a stream so far, and samples made silence or held at full scale.
    std::uint64_t framesSent() const { return sent_.load(); }
    std::uint64_t samplesRepaired() const { return repaired_.load(); }

private:
    // Reads the radio's transmit state anew and opens or closes the feed.
    void follow();
    // Copies `samples` into `out`, repaired; counts what it had to repair.
    void repair(const float* in, float* out, std::uint32_t samples);
    // The log line, at most once a second.
    void report();

    mutable Mutex mutex_;
    // Held while a block is handed on, and by follow() as it closes the feed (after mutex_).
    Mutex sending_;
    std::weak_ptr<DAXAudio> stream_;
    std::weak_ptr<Radio> radio_;
    std::vector<Observable::Token> watches_;
    std::atomic<bool> open_{false};
    // Under mutex_: the key as follow() last read it, and whether this program unkeyed since the
    // interlock was last seen unkeyed.
    bool keyedHere_ = false;
    bool unkeyedHere_ = false;
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<std::uint64_t> repaired_{0};
    // The capture thread's own: what was repaired since the last log line, and when that was.
    std::uint64_t notFinite_ = 0;
    std::uint64_t outOfRange_ = 0;
    std::optional<DispatchClock::time_point> lastReport_;
};

}  // namespace vm
