/*
 * Moves captured microphone slices from the capture callback into a ring, then from the ring into
 * the sound file on the writer thread, adding each channel's sum of squares on the way.
 * appendCapture only enqueues and wakes the writer; writerRound logs drops and drains the ring
 * under fileMutex_ through writeHeld, which setSourceFormat and stop also call so that nothing
 * held is lost. record clears the ring and the meter sums before it sets recording_, and
 * finishLocked closes the file and clears recording_ whenever a recording stops, fails or reaches
 * the hour. updateMeters turns the sums into dB and resets them.
 */
#include "audio/VoiceRecorder.h"

#include "localaudio/AudioUtilities.h"
#include "localaudio/RingBufferAudioBufferList.h"
#include "localaudio/SoundFileFormat.h"
#include "platform/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vm {

namespace {

// Room for a few seconds of captured slices while the writer waits for the disk.
constexpr std::uint32_t kRingLength = 1u << 22;
// Frames taken from the ring per write.
constexpr std::uint32_t kWriteChunk = 4096;

}  // namespace

VoiceRecorder::VoiceRecorder() {
    // RingBufferInit's result gates every use of the ring: when it fails, appendCapture and
    // writeHeld return at once, so no audio reaches a file.
    ringReady_ = RingBufferInit(&ring_, kRingLength);
    if (!ringReady_) {
        log("Error allocating recording buffer");
    }
}

VoiceRecorder::~VoiceRecorder() {
    // stop writes what is held and finishes the file before the writer thread is stopped, and the
    // thread is stopped before the ring it reads is freed.
    stop();
    thread_.stop();
    if (ringReady_) {
        RingBufferCleanup(&ring_);
    }
}

void VoiceRecorder::setSourceFormat(const AudioStreamBasicDescription& format) {
    std::lock_guard lock(fileMutex_);
    // Held frames are dequeued with the old sourceFormat_ and layout_, so they must be written
    // before either changes.
    writeHeld();
    sourceFormat_ = format;
    // When pcmLayout can't describe a format, layoutValid_ stays false: writeHeld then does
    // nothing, and record refuses to start.
    layoutValid_ = pcmLayout(format, &layout_);
    if (layoutValid_) {
        scratch_.allocate(layout_, kWriteChunk);
        samples_.resize(kWriteChunk);
    } else {
        scratch_.clear();
    }
    if (file_) {
        file_->setClientFormat(format);
    }
}

bool VoiceRecorder::record(const std::string& path, Error* error) {
    std::lock_guard lock(fileMutex_);
    if (file_) {
        // The previous file is finished without writing what the ring holds; those frames are
        // discarded just below.
        finishLocked();
    }
    if (!layoutValid_) {
        if (error) {
            *error = Error{"VoiceRecorder", kAudioFormatUnsupportedError,
                           "There is no microphone audio to record"};
        }
        return false;
    }
    const AudioStreamBasicDescription fileFormat =
        AudioUtilities::m4aFormatWithNumberOfChannels(kChannels, float(kSampleRate));
    file_ = FileRecorder::recorderWithURL(path, sourceFormat_, fileFormat, kAudioFileM4AType, {},
                                          error);
    if (!file_) {
        return false;
    }
    // Whatever a stopped capture left behind is not part of this recording.
    if (ringReady_) {
        // Peeking and then dequeuing into a null list discards every held frame, so the new file
        // starts with audio appended after this call.
        std::uint32_t frames = RingBufferPeekFrames(&ring_, sourceFormat_);
        RingBufferDequeueBufferListFrames(&ring_, &frames, nullptr, sourceFormat_);
    }
    std::fill(std::begin(sumSquares_), std::end(sumSquares_), 0.0);
    std::fill(std::begin(averagePower_), std::end(averagePower_), kSilence);
    measuredFrames_ = 0;
    // recording_ is set last, after the file exists and the sums are cleared, so appendCapture
    // starts filling the ring only once the file is ready.
    recording_.store(true);
    return true;
}

bool VoiceRecorder::stop() {
    std::lock_guard lock(fileMutex_);
    if (!file_) {
        return false;
    }
    // Clearing recording_ first stops appendCapture from adding slices while the held frames are
    // written out.
    recording_.store(false);
    writeHeld();
    finishLocked();
    return true;
}

// A recorder that failed (while writing, or while completing the file) has removed its file.
void VoiceRecorder::finishLocked() {
    recording_.store(false);
    // The file is closed before its failure is read, so an error while completing the file is
    // reported too.
    file_->closeAudioFile();
    const std::optional<Error> failure = file_->failure();
    file_.reset();
    if (failure) {
        log("audioRecorderEncodeErrorDidOccur:[{}{}{}]", failure->description,
            failure->failureReason.empty() ? "" : " ", failure->failureReason);
    }
    log("audioRecorderDidFinishRecording:successfully:[{}]", failure ? 0 : 1);
}

double VoiceRecorder::currentTime() const {
    std::lock_guard lock(fileMutex_);
    return file_ ? file_->currentTime() : 0;
}

void VoiceRecorder::appendCapture(const AudioBufferList* list, std::uint32_t frames) {
    if (!recording_.load() || !ringReady_) {
        return;
    }
    // A full ring drops the whole slice and only counts it, keeping this path free of locks and
    // logging.
    if (!RingBufferCopyAudioBufferList(&ring_, list, frames, sourceFormat_)) {
        drops_.note(frames);  // the writer thread logs it
    }
    thread_.wake();
}

void VoiceRecorder::waitUntilWritten() { thread_.waitUntilIdle(); }

void VoiceRecorder::writerRound() {
    if (const auto dropped = drops_.take()) {
        log("recordFile:Insufficient space in recording buffer bufferSize:{}", *dropped);
    }
    std::lock_guard lock(fileMutex_);
    writeHeld();
}

// Takes what the ring holds in pieces: each piece adds to the meters' sums and goes to the file,
// up to the hour's limit, where the recording ends by itself.
void VoiceRecorder::writeHeld() {
    if (!ringReady_ || !layoutValid_) {
        return;
    }
    // The limit is in source-format frames: 3600 s at 48000 Hz gives 172800000.
    const auto limit = std::int64_t(kMaximumDuration * sourceFormat_.mSampleRate);
    while (true) {
        // Each piece is at most kWriteChunk frames, the size that setSourceFormat gave the scratch
        // list and samples_.
        std::uint32_t frames = std::min(RingBufferPeekFrames(&ring_, sourceFormat_), kWriteChunk);
        if (frames == 0) {
            return;
        }
        AudioBufferList* list = scratch_.list(frames);
        RingBufferDequeueBufferListFrames(&ring_, &frames, list, sourceFormat_);
        // Without a file (none started, or one finished earlier in this loop), dequeued frames are
        // dropped, and the loop still drains the ring until it is empty.
        if (!file_ || frames == 0) {
            continue;
        }
        // This clamps the last piece to the hour: with 100 frames left before the limit, a
        // 4096-frame piece is cut to 100 and the rest of it is dropped.
        frames = std::uint32_t(std::min<std::int64_t>(frames, limit - file_->frameIndex()));
        const std::uint32_t stride = layout_.interleaved ? layout_.channels : 1;
        // Each of the two meter channels reads one source channel, and a mono source feeds both
        // through the clamp to layout_.channels - 1. Interleaved data is read from buffer 0 at the
        // channel's offset, stepping over every channel; planar data is read from the channel's
        // own buffer with a stride of 1.
        for (std::uint32_t c = 0; c < kChannels; ++c) {
            const std::uint32_t channel = std::min(c, layout_.channels - 1);
            const std::uint32_t buffer = layout_.interleaved ? 0 : channel;
            const std::uint32_t offset = layout_.interleaved ? channel : 0;
            decodeSamples(layout_,
                          static_cast<const std::uint8_t*>(audioBuffers(list)[buffer].mData) +
                              std::size_t(offset) * layout_.bytesPerSample,
                          std::size_t(stride) * layout_.bytesPerSample, samples_.data(), 1, frames);
            for (std::uint32_t f = 0; f < frames; ++f) {
                sumSquares_[c] += double(samples_[f]) * samples_[f];
            }
        }
        measuredFrames_ += frames;
        file_->appendDataFromBufferList(list, frames);
        // A failed append or the reached limit finishes the file here; later pieces are drained
        // and dropped by the continue above.
        if (file_->failure() || file_->frameIndex() >= limit) {
            finishLocked();
        }
    }
}

void VoiceRecorder::updateMeters() {
    std::lock_guard lock(fileMutex_);
    // With no frames since the last call, the previous levels stay rather than dropping to
    // silence.
    if (measuredFrames_ == 0) {
        return;
    }
    for (std::uint32_t c = 0; c < kChannels; ++c) {
        const double meanSquare = sumSquares_[c] / double(measuredFrames_);
        // Ten times log10 of the mean square gives the power in dB: a mean square of 1 gives 0 dB,
        // 0.01 gives -20 dB, and pure zeros give kSilence.
        averagePower_[c] = meanSquare > 0 ? float(10 * std::log10(meanSquare)) : kSilence;
        sumSquares_[c] = 0;
    }
    measuredFrames_ = 0;
}

float VoiceRecorder::averagePowerForChannel(std::uint32_t channel) const {
    std::lock_guard lock(fileMutex_);
    return channel < kChannels ? averagePower_[channel] : kSilence;
}

double VoiceRecorder::powerIndicatorLevel(double averagePower) {
    if (averagePower < -80) {
        return 0;
    }
    if (averagePower >= 0) {
        return 8;
    }
    // Between -80 and 0 dB, the dB value becomes an amplitude, 10^(dB/20), and the square root
    // spreads it over the meter: -20 dB gives 8·sqrt((0.1 − 0.0001)·1.0001) ≈ 2.53.
    return 8 * std::sqrt((std::pow(10.0, 0.05 * averagePower) - 0.0001) * 1.0001);
}

std::string VoiceRecorder::elapsedText(double seconds) {
    // Negative times count as zero, and rounding is to the nearest second: 59.6 s shows 01:00.
    // Minutes don't wrap, so an hour shows 60:00.
    const auto whole = std::int64_t(std::llround(std::max(0.0, seconds)));
    return fmt::format("{:02d}:{:02d}", whole / 60, whole % 60);
}

}  // namespace vm
