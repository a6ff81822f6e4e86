#pragma once
// The receive half of one remote-audio stream: the PCM ring between the stream's queue (which
// decodes into it) and the output's render thread (which plays from it), and the Opus decoder.
// One is made per adopted receive stream; a new stream gets a new one once the old output has
// stopped, so nothing the render thread reads is freed under it.
//
// Latency. Packets arrive every 10 ms, each a little early or late, and the device takes a
// period's worth at a time. Playing starts once the ring holds what a render asks for and a
// small cushion; at the first start (and after the ring was emptied) whatever piled up beyond that
// is skipped, since none of it has been heard. From then on RingLatencyTrim holds the ring at one
// render plus the jitter seen, cutting what lies beyond that a few milliseconds at a time where
// the audio matches itself, so the delay never stays at whatever a stall left. A render that
// finds the ring short plays what is there and carries the audio on after it (PcmConcealment),
// counting one under-run; the late packets play when they come, and the trim takes the delay out
// again. Only when the ring stays empty past the concealment's fade does playing stop and wait
// for the cushion. A packet that would take the ring past 125 ms is dropped as late; a block that
// does not fit the ring at all asks for the ring to be emptied (counted in overRuns).
//
// Only the render side empties the ring: a clear is requested and honoured before the next read.
// Every render fills the whole buffer. The counts are logged from the stream's side, at most once
// a second while they move ("RemoteAudioPlayback:..."); the render thread never logs.
#include "audio/OpusCodecDecoder.h"
#include "audio/PcmConcealment.h"
#include "audio/RingLatencyTrim.h"
#include "audio/RingWaitProbe.h"
#include "localaudio/AudioOutputDelegate.h"
#include "localaudio/RingBuffer.h"
#include "platform/core/LogRateLimit.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vm {

class RemoteAudioPlayback : public AudioOutputDataSource {
public:
    static constexpr std::uint32_t kRingLength = 100000;
    // 125 ms of Opus-decoded audio (24000 Hz, 2 × 16 bits): the most the player may lag behind
    // what one render takes. Uncompressed audio has the same 125 ms in its own format.
    static constexpr std::int32_t kLatencyCap = 12001;
    static constexpr double kLatencyCapSeconds = 0.125;
    // How far ahead of the render the ring is filled before playing starts.
    static constexpr double kCushionSeconds = 0.005;
    // The blend over which a cut is made.
    static constexpr double kSpliceSeconds = 0.002;
    // Of the delay a short ring's repetition adds, what stays as margin for the jitter.
    static constexpr double kKeptAfterShortSeconds = 0.01;

    // The ring and the decoder (24000 Hz stereo, made for both formats); nullptr when the ring
    // cannot be made (logged).
    static std::shared_ptr<RemoteAudioPlayback> create(bool compressed);
    ~RemoteAudioPlayback() override;
    RemoteAudioPlayback(const RemoteAudioPlayback&) = delete;
    RemoteAudioPlayback& operator=(const RemoteAudioPlayback&) = delete;

    // The PCM format the ring holds: Opus-decoded 24000 Hz 16-bit stereo, or the radio's
    // uncompressed 48000 Hz big-endian float stereo.
    static AudioStreamBasicDescription format(bool compressed);
    static PcmSampleKind sampleKind(bool compressed);
    bool compressed() const { return compressed_; }

    // Producer (one thread at a time): decodes an Opus packet into the ring.
    void decodeAndWrite(const Bytes& packet);
    // Producer: copies PCM into the ring, or drops it as late or for want of room (see above).
    void write(const char* bytes, std::uint32_t length);

    // Render thread: fills every buffer whole.
    OSStatus outputShouldFillAudioBufferList(AudioOutput& output, AudioBufferList* bufferList,
                                             std::uint32_t frames,
                                             const AudioTimeStamp& timestamp) override;

    std::int32_t fillCount() const { return ring_.fillCount.load(); }
    // Blocks that did not fit the ring, each answered by emptying it.
    std::uint64_t overRuns() const { return overRuns_.load(); }
    // Packets dropped because the ring already held 125 ms.
    std::uint64_t lateDrops() const { return lateDrops_.load(); }
    // PCM bytes that went into the ring.
    std::uint64_t bytesWritten() const { return bytesWritten_.load(); }
    // Times a render found the ring short (each carried on by the concealment).
    std::uint64_t underRuns() const { return underRuns_.load(); }
    // Frames cut out or skipped to bring the delay down.
    std::uint64_t framesTrimmed() const { return framesTrimmed_.load(); }
    // How long each packet's audio waited in the ring before a render began to play it.
    const RingWaitProbe& ringWaits() const { return ringWaits_; }

private:
    struct Private {};

public:
    RemoteAudioPlayback(Private, bool compressed);

private:
    // Plays `frames` frames from the ring into `out`, cutting some when the trim allows.
    void play(char* out, std::uint32_t frames, std::int64_t heldFrames);
    // Render thread: one render of `pull` bytes into `out`.
    void render(char* out, std::uint32_t pull);
    // Render thread: gives up `bytes` of the ring, counting its frames for the wait probe.
    void consume(std::uint32_t bytes);
    void logCounts();

    const bool compressed_;
    const std::uint32_t bytesPerFrame_;
    RingBuffer ring_;
    bool ringReady_ = false;
    std::shared_ptr<OpusCodecDecoder> decoder_;
    std::atomic<std::uint64_t> overRuns_{0};
    std::atomic<std::uint64_t> lateDrops_{0};
    std::atomic<std::uint64_t> underRuns_{0};
    std::atomic<std::uint64_t> bytesWritten_{0};
    std::atomic<std::uint64_t> framesTrimmed_{0};
    const std::uint32_t cushionBytes_;
    // The fill past which a packet is late: 125 ms of the format, plus the largest render seen,
    // so that the fill playing waits for (a render and the cushion) is always below it.
    const std::int32_t latencyCapBytes_;
    const std::uint32_t spliceFrames_;
    const std::int64_t keptAfterShort_;
    std::atomic<std::uint32_t> largestPullBytes_{0};
    RingWaitProbe ringWaits_;
    std::uint64_t framesWritten_ = 0;  // producer only
    // Render thread only.
    std::uint64_t framesTaken_ = 0;
    bool playing_ = false;
    bool startFresh_ = true;
    bool restarted_ = false;  // playing began again after the ring had stopped
    RingLatencyTrim trim_;
    PcmConcealment concealment_;
    // Producer side: the counts last logged.
    LogRateLimit countsLog_{std::chrono::seconds(1)};
    std::uint64_t loggedEvents_ = 0;
};

}  // namespace vm
