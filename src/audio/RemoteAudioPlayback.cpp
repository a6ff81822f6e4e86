#include "audio/RemoteAudioPlayback.h"

#include "audio/PcmSplice.h"
#include "platform/audio/AudioUnit.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace vm {

namespace {

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

RemoteAudioPlayback::RemoteAudioPlayback(Private, bool compressed)
    : compressed_(compressed),
      bytesPerFrame_(format(compressed).mBytesPerFrame),
      cushionBytes_(std::uint32_t(format(compressed).mSampleRate * kCushionSeconds) *
                    bytesPerFrame_),
      latencyCapBytes_(std::int32_t(format(compressed).mSampleRate * kLatencyCapSeconds) *
                           std::int32_t(bytesPerFrame_) +
                       1),
      spliceFrames_(std::uint32_t(format(compressed).mSampleRate * kSpliceSeconds)),
      keptAfterShort_(std::int64_t(format(compressed).mSampleRate * kKeptAfterShortSeconds)),
      trim_(format(compressed).mSampleRate),
      concealment_(sampleKind(compressed), 2, format(compressed).mSampleRate, spliceFrames_) {}

std::shared_ptr<RemoteAudioPlayback> RemoteAudioPlayback::create(bool compressed) {
    auto playback = std::make_shared<RemoteAudioPlayback>(Private{}, compressed);
    playback->decoder_ = std::make_shared<OpusCodecDecoder>(24000, 2);
    Error error;
    if (!playback->decoder_->setupDecoderWithError(&error)) {
        log("Error setting up Opus Decoder - {}", error.description);
    }
    playback->ringReady_ = RingBufferInit(&playback->ring_, kRingLength);
    if (!playback->ringReady_) {
        log("Error allocating output buffer");
        return nullptr;
    }
    return playback;
}

RemoteAudioPlayback::~RemoteAudioPlayback() {
    if (ringReady_) {
        RingBufferCleanup(&ring_);
    }
}

PcmSampleKind RemoteAudioPlayback::sampleKind(bool compressed) {
    return compressed ? PcmSampleKind::Int16 : PcmSampleKind::BigEndianFloat32;
}

AudioStreamBasicDescription RemoteAudioPlayback::format(bool compressed) {
    AudioStreamBasicDescription format;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFramesPerPacket = 1;
    format.mChannelsPerFrame = 2;
    if (compressed) {
        format.mSampleRate = 24000;
        format.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
        format.mBitsPerChannel = 16;
    } else {
        format.mSampleRate = 48000;
        format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsBigEndian;
        format.mBitsPerChannel = 32;
    }
    format.mBytesPerFrame = format.mBitsPerChannel / 8 * 2;
    format.mBytesPerPacket = format.mBytesPerFrame;
    return format;
}

void RemoteAudioPlayback::decodeAndWrite(const Bytes& packet) {
    decoder_->decodePacketSync(packet, [this](const Bytes& pcm, int frames, const Error* error) {
        if (error) {
            log("Error decoding packet - {}", error->description);
        } else if (pcm.empty() || frames == 0) {
            log("pcmData is NULL or numDecodedSamples is zero");
        } else {
            write(pcm.data(), static_cast<std::uint32_t>(pcm.size()));
        }
    });
}

void RemoteAudioPlayback::write(const char* bytes, std::uint32_t length) {
    logCounts();
    std::uint32_t available = 0;
    void* head = RingBufferHead(&ring_, &available);
    if (!head || available < length) {
        // Counted once per emptying: until the render side has emptied the ring, later blocks are
        // dropped with it.
        if (!ring_.clearRequested.load()) {
            log("Error copying output PCM into Ring buffer - insufficent space");
            overRuns_.fetch_add(1);
            RingBufferRequestClear(&ring_);
        }
        return;
    }
    const std::int64_t after = std::int64_t(ring_.fillCount.load()) + length;
    if (after >=
        latencyCapBytes_ + std::int64_t(largestPullBytes_.load(std::memory_order_relaxed))) {
        lateDrops_.fetch_add(1);
        return;
    }
    std::memcpy(head, bytes, length);
    ringWaits_.written(framesWritten_, steadyNanoseconds());
    framesWritten_ += length / bytesPerFrame_;
    RingBufferProduce(&ring_, length);
    bytesWritten_.fetch_add(length);
}

void RemoteAudioPlayback::logCounts() {
    const std::uint64_t under = underRuns_.load();
    const std::uint64_t over = overRuns_.load();
    const std::uint64_t late = lateDrops_.load();
    const std::uint64_t events = under + over + late;
    if (events == loggedEvents_ || !countsLog_.due()) {
        return;
    }
    loggedEvents_ = events;
    log("RemoteAudioPlayback:underRuns:[{}] overRuns:[{}] lateDrops:[{}] framesTrimmed:[{}]", under,
        over, late, framesTrimmed_.load());
}

void RemoteAudioPlayback::consume(std::uint32_t bytes) {
    RingBufferConsume(&ring_, bytes);
    framesTaken_ += bytes / bytesPerFrame_;
}

void RemoteAudioPlayback::play(char* out, std::uint32_t frames, std::int64_t heldFrames) {
    std::uint32_t held = 0;
    const auto* tail = static_cast<const char*>(RingBufferTail(&ring_, &held));
    const std::uint32_t allowance = frames >= spliceFrames_ && !concealment_.active()
                                        ? trim_.cutAllowance(heldFrames, frames)
                                        : 0;
    if (tail && allowance > 0) {
        const std::uint32_t cut = spliceOutFrames(sampleKind(compressed_), 2, tail, frames,
                                                  trim_.leastCut(), allowance, spliceFrames_, out);
        consume((frames + cut) * bytesPerFrame_);
        trim_.cut(cut);
        framesTrimmed_.fetch_add(cut);
        concealment_.played(out, frames);
        return;
    }
    const std::uint32_t n = tail ? std::min(frames, held / bytesPerFrame_) : 0;
    if (n > 0) {
        std::memcpy(out, tail, std::size_t(n) * bytesPerFrame_);
        consume(n * bytesPerFrame_);
        // The repetition's frames are delay: up to 10 ms of it stays as margin for the jitter
        // (until the trim's memory lets it go), the rest, a stall's, is taken out at once. After
        // the ring had stopped, the backlog that came at once is owed instead (below).
        const std::uint32_t repeated = concealment_.resume(out, n);
        if (!std::exchange(restarted_, false)) {
            trim_.owe(std::int64_t(repeated) - keptAfterShort_);
        }
        concealment_.played(out, n);
    }
    if (n < frames) {
        // Short: the audio goes on as a repetition of itself until the late packets come.
        if (!concealment_.active()) {
            underRuns_.fetch_add(1);
        }
        if (!concealment_.conceal(out + std::size_t(n) * bytesPerFrame_, frames - n)) {
            playing_ = false;  // the ring has stopped: wait for the cushion again
        }
    }
}

OSStatus RemoteAudioPlayback::outputShouldFillAudioBufferList(AudioOutput& /*output*/,
                                                              AudioBufferList* bufferList,
                                                              std::uint32_t /*frames*/,
                                                              const AudioTimeStamp& /*timestamp*/) {
    const std::int64_t started = steadyNanoseconds();
    // What the ring held when it is emptied counts as taken (what the producer adds meanwhile
    // may be missed: the waits measured after an emptying may then be a packet off).
    const std::int32_t heldBeforeClear = ring_.fillCount.load();
    if (RingBufferClearIfRequested(&ring_)) {
        framesTaken_ += std::uint64_t(std::max(0, heldBeforeClear)) / bytesPerFrame_;
        playing_ = false;
        startFresh_ = true;
        trim_.restart();
        concealment_.reset();
    }
    // The ring's format is interleaved: one buffer. Any further buffer stays silent.
    for (std::uint32_t b = 1; b < bufferList->mNumberBuffers; ++b) {
        AudioBuffer& extra = audioBuffers(bufferList)[b];
        if (extra.mData) {
            std::memset(extra.mData, 0, extra.mDataByteSize);
        }
    }
    AudioBuffer& buffer = audioBuffers(bufferList)[0];
    auto* out = static_cast<char*>(buffer.mData);
    const std::uint32_t pull = bufferList->mNumberBuffers > 0 && out ? buffer.mDataByteSize : 0;
    if (pull == 0) {
        return 0;
    }
    render(out, pull);
    ringWaits_.rendered(framesTaken_, started);
    return 0;
}

void RemoteAudioPlayback::render(char* out, std::uint32_t pull) {
    if (pull > largestPullBytes_.load(std::memory_order_relaxed)) {
        largestPullBytes_.store(pull, std::memory_order_relaxed);
    }
    std::int64_t fill = std::max(0, ring_.fillCount.load());
    if (!playing_) {
        playing_ = fill >= std::int64_t(cushionBytes_) + pull;
        if (!playing_) {
            std::memset(out, 0, pull);
            return;
        }
        // What the ring showed before it stopped says nothing of the jitter from now on; what
        // came at once beyond the render and the cushion (the packets a stall held back) is
        // delay, cut out as fast as the trim cuts.
        trim_.restart();
        if (startFresh_) {
            // Nothing of this audio has been heard yet: what piled up before the first render
            // beyond the render and the cushion is delay for nothing, and goes.
            startFresh_ = false;
            const std::int64_t skip =
                (fill - cushionBytes_ - pull) / bytesPerFrame_ * bytesPerFrame_;
            if (skip > 0) {
                consume(std::uint32_t(skip));
                framesTrimmed_.fetch_add(std::uint64_t(skip / bytesPerFrame_));
                fill -= skip;
            }
        } else {
            trim_.owe((fill - cushionBytes_ - pull) / bytesPerFrame_);
            restarted_ = true;
        }
    }
    const std::uint32_t frames = pull / bytesPerFrame_;
    const std::int64_t heldFrames = fill / bytesPerFrame_;
    trim_.observe(heldFrames, frames);
    play(out, frames, heldFrames);
    // A request that is not whole frames: the odd bytes stay silent.
    if (pull > frames * bytesPerFrame_) {
        std::memset(out + frames * bytesPerFrame_, 0, pull - frames * bytesPerFrame_);
    }
}

}  // namespace vm
