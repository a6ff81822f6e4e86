#pragma once
// A DAX channel's audio on its way from the radio's stream to the sound server's source of that
// channel. The stream hands each packet's frames over once, on its run queue, into a ring; the
// server takes a period at a time on its real-time thread. The ring is held at a steady fill (the
// period the server asks for plus a cushion) by the rate at which the server takes the frames,
// which a delay-locked loop on the fill sets: the radio's clock and the server's may drift apart
// for hours without a gap or a dropped packet.
//
// The source plays silence until the ring first holds the wanted fill. When the server pauses the
// source's stream and takes frames again (a program linking or leaving, the graph set up anew),
// the source plays on from where it was if the ring holds no more than the headroom over the fill:
// the pause is kept as delay, as a stall's is, and the programs already recording hear nothing of
// it. After a longer pause (nobody recorded the source, so nothing took frames) it starts from the
// newest frames that make the fill. A packet that finds the ring full is dropped (counted); a
// period that finds it short plays what there is and silence after it (counted), and the cushion
// grows by a step (up to a limit) before the source waits for the fill again: packets that come
// late on a busy machine find room, and are played when they come, none dropped. A step goes again
// after kCushionRelaxSeconds without a short period, the delay it held given up as an excess.
//
// The server's graph stalls or falls behind and runs on without asking for the source (it passes
// over cycles): the recorders lose that time, since they record the cycle before and the cycle
// after it back to back. The radio's frames of that time would stay in the ring as delay, and
// every stall would add its own. Where the recorders lose the time, the source gives up as many of
// the radio's frames: in the period that follows, they are left out where the audio best matches
// itself within kMatchSeconds of that count, blended over kSpliceSeconds (PcmSplice.h), so a tone
// carries on without a step or a click and the delay is back where it was. What the match leaves
// (less than half the window, either way) is carried to the next time. Frames owed that have not
// come (late packets) are cut when they come, or forgiven after kOwedSeconds. A pause of the
// stream played on is given up the same way, and so is any fill that stayed more than
// kExcessSeconds over the target through a window of kExcessWindowSeconds (its least fill there):
// packets that came late and then all at once, a stall the server did not report, a shorter
// period of the server.
//
// The rate control absorbs everything else that moves the fill: the clocks' drift, packets lost,
// a longer period. Nothing is dropped from the ring or played twice for it. Only a fill more than
// kHeadroomSeconds over the target (the server took nothing for longer than that without saying
// so) is brought back to the target at once, in the period that finds it: the last resort, its
// frames skipped counted and logged by the next packet's thread.
//
// Where frames go is counted at each stage: packets dropped at a full ring, short periods, frames
// skipped beyond the headroom (the feed's own); the server's stalls, the time its graph ran on
// without asking for the source, the periods it asked for where no recorder would hear them and was
// not given, and the times it paused and restarted the stream (what the sound server did, as its
// stream reports it).
//
// Threads: streamReceive on the stream's run queue, render, restarted, cyclesMissed and
// periodWithheld on the server's threads, the figures from any thread.
#include "audio/AudioStreamHandlers.h"
#include "localaudio/RingBuffer.h"
#include "platform/audio/FillRateControl.h"
#include "platform/audio/SoundServer.h"

#include <atomic>
#include <cstdint>
#include <limits>

namespace vm {

class DaxReceiveFeed : public DaxAudioStreamHandler, public SoundSourceFeed {
public:
    static constexpr std::uint32_t kChannels = 2;
    static constexpr double kCushionSeconds = 0.040;
    static constexpr double kCushionStepSeconds = 0.020;
    static constexpr double kLargestCushionSeconds = 0.200;
    // A step of the cushion goes again after this long without a short period.
    static constexpr double kCushionRelaxSeconds = 30;
    static constexpr double kHeadroomSeconds = 0.300;
    static constexpr double kRingSeconds = 1.0;
    // The frames given up for a stall are cut where the audio matches itself within this window
    // around their count (every tone above 100 Hz repeats within it), blended over the splice.
    static constexpr double kMatchSeconds = 0.010;
    static constexpr double kSpliceSeconds = 0.002;
    static constexpr double kOwedSeconds = 1.0;
    static constexpr double kExcessSeconds = 0.010;
    static constexpr double kExcessWindowSeconds = 1.0;

    explicit DaxReceiveFeed(std::uint32_t sampleRate);
    ~DaxReceiveFeed() override;
    DaxReceiveFeed(const DaxReceiveFeed&) = delete;
    DaxReceiveFeed& operator=(const DaxReceiveFeed&) = delete;

    void streamReceive(const StreamFrame& frame) override;
    double render(float* out, std::uint32_t frames) override;
    void restarted() override {
        restarts_.fetch_add(1);
        restart_.store(true);
    }
    void cyclesMissed(double seconds) override;
    void periodWithheld() override { withheld_.fetch_add(1); }

    std::uint32_t sampleRate() const { return sampleRate_; }
    // Frames held now.
    std::uint32_t fillFrames() const;
    // The fill the ring is held at (the last period asked for plus the cushion); 0 before any.
    // The cushion starts at kCushionSeconds.
    std::uint32_t targetFrames() const { return target_.load(); }
    // The fill the last period found (what the rate control holds at the target).
    std::uint32_t periodFillFrames() const { return periodFill_.load(); }
    double rate() const { return rate_.load(); }
    std::uint64_t framesReceived() const { return received_.load(); }
    std::uint64_t framesPlayed() const { return played_.load(); }
    std::uint64_t droppedPackets() const { return dropped_.load(); }
    std::uint64_t shortPeriods() const { return short_.load(); }
    // Frames skipped because the fill went beyond the headroom, and how many times.
    std::uint64_t framesSkipped() const { return skipped_.load(); }
    std::uint64_t skips() const { return skips_.load(); }
    // Frames given up where the server's graph passed over cycles, and in how many cuts.
    std::uint64_t framesCut() const { return cut_.load(); }
    std::uint64_t cuts() const { return cuts_.load(); }
    // How many times the server's graph ran on without asking for the source, and the source's
    // frames in the time it passed over.
    std::uint64_t serverStalls() const { return stalls_.load(); }
    std::uint64_t serverFramesMissed() const { return missed_.load(); }
    // Periods the server asked for and was not given (a cycle asked for twice, or the later
    // calls of a burst as the graph catches up): the graph kept the period it had.
    std::uint64_t periodsWithheld() const { return withheld_.load(); }
    // Times the server took frames again after a pause of the source's stream.
    std::uint64_t restarts() const { return restarts_.load(); }

private:
    // Writes the period with the delay owed left out, when it is there to give up; answers how
    // many frames were left out (0: nothing written). Before it, the fill is watched for excess.
    std::uint32_t giveUpDelay(float* out, const char* tail, std::uint32_t held,
                              std::uint32_t frames, std::uint32_t target);
    void watchExcess(std::uint32_t held, std::uint32_t frames, std::uint32_t target);
    // A step of the cushion goes once kCushionRelaxSeconds have passed without a short period.
    void relaxCushion(std::uint32_t frames);

    const std::uint32_t sampleRate_;
    std::uint32_t cushion_;        // the consumer's
    std::int64_t sinceShort_ = 0;  // frames played since the cushion last grew or relaxed
    RingBuffer ring_;
    bool ready_ = false;
    FillRateControl control_;  // the consumer's alone, like playing_
    bool playing_ = false;
    bool restarting_ = true;    // the next start takes the newest frames, the rate control anew
    std::int64_t owed_ = 0;     // frames the graph passed over, still to give up
    std::int64_t owedFor_ = 0;  // frames played since
    // The least fill over the target in this window, and the window's frames so far.
    std::int64_t leastOver_ = std::numeric_limits<std::int64_t>::max();
    std::int64_t excessWindow_ = 0;
    std::atomic<bool> restart_{true};
    std::atomic<std::uint32_t> target_{0};
    std::atomic<std::uint32_t> periodFill_{0};
    std::atomic<double> rate_{1.0};
    std::atomic<std::uint64_t> received_{0};
    std::atomic<std::uint64_t> played_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<std::uint64_t> short_{0};
    std::atomic<std::uint64_t> skipped_{0};
    std::atomic<std::uint64_t> skips_{0};
    std::atomic<std::uint64_t> cut_{0};
    std::atomic<std::uint64_t> cuts_{0};
    std::atomic<std::uint64_t> stalls_{0};
    std::atomic<std::uint64_t> missed_{0};
    std::atomic<std::uint64_t> withheld_{0};
    std::atomic<std::uint64_t> restarts_{0};
    std::uint64_t skipsLogged_ = 0;  // the producer's
};

}  // namespace vm
