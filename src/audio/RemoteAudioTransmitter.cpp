/*
 * Captured microphone slices go into a ring from the capture thread, and the transmit thread pulls
 * them through the converter (provideInput feeds it), fills one 240-frame stereo packet at a time
 * in `packet_`, measures it and hands its Opus encoding to the send function. setSourceFormat
 * replaces the converter, encoder, scratch buffers and counters under `stateMutex_`, which
 * convertHeld and sendTransmitFrames also hold. clear() marks how many frames had been appended so
 * far, and the next convertHeld discards everything up to that mark by comparing it with
 * `takenFrames_`.
 */
#include "audio/RemoteAudioTransmitter.h"

#include "localaudio/AudioUtilities.h"
#include "localaudio/RingBufferAudioBufferList.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vm {

namespace {

// The input procedure's answer when the ring holds nothing: the converter stops for now.
constexpr OSStatus kNoInputYet = 501;

}  // namespace

// `packet_` holds 240 frames × 2 channels = 480 int16 samples (960 bytes).
RemoteAudioTransmitter::RemoteAudioTransmitter(Send send)
    : send_(std::move(send)), packet_(kFramesPerPacket * 2) {
    // When the ring cannot be made, appendCapture drops every slice and convertHeld returns at
    // once.
    ringReady_ = RingBufferInit(&inputBuffer_, kInputBufferLength);
    if (!ringReady_) {
        log("Error allocating input buffer");
    }
}

RemoteAudioTransmitter::~RemoteAudioTransmitter() {
    // The thread is stopped first so that convertHeld cannot read the ring after it has been
    // cleaned up.
    thread_.stop();
    if (ringReady_) {
        RingBufferCleanup(&inputBuffer_);
    }
}

// 4 bytes per frame (2 channels × 2 bytes); convertHeld builds its packet buffers on these
// figures.
AudioStreamBasicDescription RemoteAudioTransmitter::transmitFormat() {
    AudioStreamBasicDescription format;
    format.mSampleRate = 24000;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    format.mBytesPerPacket = 4;
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = 4;
    format.mChannelsPerFrame = 2;
    format.mBitsPerChannel = 16;
    return format;
}

void RemoteAudioTransmitter::setSourceFormat(const AudioStreamBasicDescription& format) {
    std::lock_guard lock(stateMutex_);
    sourceFormat_ = format;
    // A partial packet in the old format is dropped, and both frame counters restart from zero so
    // the stale mark stays comparable.
    packetFrames_ = 0;
    if (ringReady_) {
        RingBufferClear(&inputBuffer_);  // capture is paused and the thread waits on the mutex
    }
    appendedFrames_.store(0);
    takenFrames_ = 0;
    staleUpTo_.store(kNoMark);
    converter_.reset();
    // If creation fails, `converter_` stays null and convertHeld does nothing until the next
    // format is set.
    const OSStatus status = AudioConverter::create(format, transmitFormat(), &converter_);
    if (!converter_) {
        log("Error creating Audio Converter - {}", status);
    }
    Error error;
    encoder_ = OpusCodecEncoder::encoderForASBD(transmitFormat(), 1, &error);
    if (!encoder_) {
        log("Error setting up Opus encoder - {}", error.description);
    } else {
        encoder_->setBitrate(70000);
        encoder_->setComplexity(1);
        encoder_->setMaxBandwidth(4);
        encoder_->setUseInBandFEC(true);
    }
    // A non-interleaved source has one buffer per channel. Each buffer gets kChunk frames of
    // scratch, so one provideInput call always fits.
    const std::uint32_t buffers =
        AudioUtilities::isInterleaved(format) ? 1 : format.mChannelsPerFrame;
    inputScratch_.assign(std::size_t{AudioConverter::kChunk} * format.mBytesPerFrame * buffers, 0);
    inputList_.assign(audioBufferListSize(buffers), 0);
    scratchBuffers_ = buffers;
}

bool RemoteAudioTransmitter::appendCapture(const AudioBufferList* list, std::uint32_t frames) {
    if (!ringReady_ || !RingBufferCopyAudioBufferList(&inputBuffer_, list, frames, sourceFormat_)) {
        // A rejected slice is not added to `appendedFrames_`, so that count matches what the ring
        // actually holds.
        drops_.note(frames);  // the transmit thread logs it
        thread_.wake();
        return false;
    }
    // Release pairs with the acquire in clear(), so a mark never counts frames that are not yet in
    // the ring.
    appendedFrames_.fetch_add(frames, std::memory_order_release);
    // With kDelayBuffer = 3, the first three slices after restart() only fill the ring; the fourth
    // wakes the thread, which converts all four.
    if (delayBuffer_.load() > 0) {
        delayBuffer_.fetch_sub(1);
        return true;
    }
    thread_.wake();
    return true;
}

void RemoteAudioTransmitter::clear() {
    if (ringReady_) {
        staleUpTo_.store(appendedFrames_.load(std::memory_order_acquire));
        thread_.wake();
    }
}

void RemoteAudioTransmitter::waitUntilIdle() { thread_.waitUntilIdle(); }

// Converts what the ring holds into whole packets; frames short of a packet wait in `packet_`
// for the next round, so nothing the converter produced is lost.
void RemoteAudioTransmitter::convertHeld() {
    // The drop is logged before the lock is taken.
    if (const auto dropped = drops_.take()) {
        log("microphone:Insufficient space in inputBuffer circular buffer bufferSize:{}", *dropped);
    }
    std::lock_guard lock(stateMutex_);
    if (!ringReady_ || !converter_) {
        return;
    }
    // The audio held when capture stopped is dropped, with the packet it was filling; what was
    // captured after it stays.
    if (const std::uint64_t stale = staleUpTo_.exchange(kNoMark); stale != kNoMark) {
        packetFrames_ = 0;
        // Frames are dequeued with no destination, which discards them. The loop stops early if
        // the ring runs empty before reaching the mark.
        while (takenFrames_ < stale) {
            std::uint32_t frames = std::uint32_t(std::min<std::uint64_t>(
                stale - takenFrames_, std::numeric_limits<std::uint32_t>::max()));
            RingBufferDequeueBufferListFrames(&inputBuffer_, &frames, nullptr, sourceFormat_);
            if (frames == 0) {
                break;
            }
            takenFrames_ += frames;
        }
    }
    while (true) {
        // The output points past the frames already in `packet_`. Example: with packetFrames_ =
        // 100, it starts at sample 200 and has room for 140 frames (560 bytes).
        AudioBufferList out{
            1, {{2, (kFramesPerPacket - packetFrames_) * 4, packet_.data() + packetFrames_ * 2}}};
        std::uint32_t count = kFramesPerPacket - packetFrames_;
        const OSStatus status = converter_->fillComplexBuffer(
            [this](std::uint32_t* n, AudioBufferList* data, AudioStreamPacketDescription**) {
                return provideInput(n, data);
            },
            &count, &out, nullptr);
        // `count` now holds the frames the converter actually produced, which may be fewer than
        // asked.
        packetFrames_ += count;
        if (packetFrames_ == kFramesPerPacket) {
            AudioBufferList whole{1, {{2, kFramesPerPacket * 4, packet_.data()}}};
            encodeAndSend(&whole);
            packetFrames_ = 0;
        }
        // The loop stops once the input ran dry or nothing was produced; otherwise it starts on
        // the next packet.
        if (status != 0 || count == 0) {
            // kNoInputYet is the normal end of a round and is not logged.
            if (status != 0 && status != kNoInputYet) {
                log("AudioConverterFillComplexBuffer:status:[{}]", status);
            }
            return;
        }
    }
}

OSStatus RemoteAudioTransmitter::provideInput(std::uint32_t* count, AudioBufferList* data) {
    const std::uint32_t held = RingBufferPeekFrames(&inputBuffer_, sourceFormat_);
    auto* scratch = reinterpret_cast<AudioBufferList*>(inputList_.data());
    const std::uint32_t buffers = std::min(data->mNumberBuffers, scratchBuffers_);
    // Limiting the request to kChunk keeps it within the scratch buffers sized in setSourceFormat.
    std::uint32_t frames = std::min({*count, held, AudioConverter::kChunk});
    if (frames == 0 || buffers == 0) {
        *count = 0;
        return kNoInputYet;
    }
    const std::uint32_t bytes = frames * sourceFormat_.mBytesPerFrame;
    const std::size_t stride = inputScratch_.size() / buffers;
    scratch->mNumberBuffers = buffers;
    for (std::uint32_t b = 0; b < buffers; ++b) {
        audioBuffers(scratch)[b] = AudioBuffer{audioBuffers(data)[b].mNumberChannels, bytes,
                                               inputScratch_.data() + b * stride};
    }
    // The dequeue may lower `frames` below the request.
    RingBufferDequeueBufferListFrames(&inputBuffer_, &frames, scratch, sourceFormat_);
    // Counting taken frames here is what lets a later clear() mark be compared with the ring's
    // read position.
    takenFrames_ += frames;
    for (std::uint32_t b = 0; b < buffers; ++b) {
        // The converter reads from `inputScratch_`, which stays valid until the next provideInput
        // call.
        audioBuffers(data)[b].mData = audioBuffers(scratch)[b].mData;
        audioBuffers(data)[b].mDataByteSize = frames * sourceFormat_.mBytesPerFrame;
    }
    *count = frames;
    return frames == 0 ? kNoInputYet : 0;
}

void RemoteAudioTransmitter::sendTransmitFrames(const AudioBufferList* pcm) {
    // The lock keeps this caller from interleaving with convertHeld or a format change.
    std::lock_guard lock(stateMutex_);
    encodeAndSend(pcm);
}

void RemoteAudioTransmitter::encodeAndSend(const AudioBufferList* pcm) {
    if (!pcm || pcm->mNumberBuffers == 0 || !encoder_) {
        return;
    }
    float level = -300;
    float peak = -300;
    // The byte size divided by 4 gives whole stereo frames.
    micLevels(static_cast<const std::int16_t*>(pcm->mBuffers[0].mData),
              pcm->mBuffers[0].mDataByteSize / 4, &level, &peak);
    micLevel_.store(level);
    micPeakLevel_.store(peak);
    encoder_->encodeBufferList(pcm, [this](const Bytes& packet, const Error*) {
        if (!packet.empty()) {
            send_(packet);
        }
    });
}

void RemoteAudioTransmitter::micLevels(const std::int16_t* samples, std::uint32_t frames,
                                       float* level, float* peak) {
    *level = -300;
    *peak = -300;
    if (!samples || frames == 0) {
        return;
    }
    std::int64_t sum = 0;
    std::int64_t largest = 0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Only the left channel (even samples) is measured.
        const std::int64_t magnitude = std::abs(std::int64_t{samples[i * 2]});
        sum += magnitude;
        largest = std::max(largest, magnitude);
    }
    // The mean is an integer, and requiring sum ≥ frames keeps it at 1 or more, so log10 stays
    // finite. Example: 240 frames averaging 3277 give 20·log10(0.1) = −20 dB.
    if (sum >= frames) {
        *level = float(20.0 * std::log10(double(sum / frames) / 32767.0));
    }
    // A silent packet keeps the −300 peak instead of taking log10(0).
    if (largest > 0) {
        *peak = float(20.0 * std::log10(double(largest) / 32767.0));
    }
}

}  // namespace vm
