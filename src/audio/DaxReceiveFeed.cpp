#include "audio/DaxReceiveFeed.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vm {

namespace {

constexpr std::uint32_t kFrameBytes = DaxReceiveFeed::kChannels * sizeof(float);

}  // namespace

DaxReceiveFeed::DaxReceiveFeed(std::uint32_t sampleRate)
    : sampleRate_(sampleRate), cushion_(std::uint32_t(sampleRate * kCushionSeconds)) {
    ready_ = RingBufferInit(&ring_, std::uint32_t(sampleRate * kRingSeconds) * kFrameBytes);
}

DaxReceiveFeed::~DaxReceiveFeed() { RingBufferCleanup(&ring_); }

std::uint32_t DaxReceiveFeed::fillFrames() const {
    return std::uint32_t(std::max(ring_.fillCount.load(), 0)) / kFrameBytes;
}

void DaxReceiveFeed::streamReceive(const StreamFrame& frame) {
    if (!ready_ || !frame.samples || frame.numSamples <= 0 || frame.sizeofSample != 4) {
        return;
    }
    // The server's thread never waits on a log; this one says what it skipped.
    if (const std::uint64_t skips = skips_.load(); skips != skipsLogged_) {
        log("DaxReceiveFeed:streamReceive:the fill went beyond the headroom, skipped:[{} frames "
            "{} times]",
            skipped_.load(), skips);
        skipsLogged_ = skips;
    }
    const auto bytes = std::uint32_t(frame.numSamples) * kFrameBytes;
    if (!RingBufferProduceBytes(&ring_, frame.samples, bytes)) {
        dropped_.fetch_add(1);
        return;
    }
    received_.fetch_add(std::uint64_t(frame.numSamples));
}

void DaxReceiveFeed::cyclesMissed(double seconds) {
    stalls_.fetch_add(1);
    missed_.fetch_add(std::uint64_t(std::llround(std::max(seconds, 0.0) * sampleRate_)));
}

double DaxReceiveFeed::render(float* out, std::uint32_t frames) {
    const std::uint32_t wanted = frames * kFrameBytes;
    std::uint32_t held = 0;
    char* tail = ready_ ? static_cast<char*>(RingBufferTail(&ring_, &held)) : nullptr;
    const std::uint32_t target = frames + cushion_;
    const auto headroom = std::uint32_t(sampleRate_ * kHeadroomSeconds);
    target_.store(target);
    if (restart_.exchange(false) && (!playing_ || held > (target + headroom) * kFrameBytes)) {
        playing_ = false;
        restarting_ = true;
    }
    const auto drop = [&](std::uint32_t bytes) {
        RingBufferConsume(&ring_, bytes);
        tail += bytes;
        held -= bytes;
    };
    if (!playing_) {
        if (held < target * kFrameBytes) {
            std::memset(out, 0, wanted);
            return restarting_ ? 1.0 : control_.rate();
        }
        // Starting, or starting again after a long pause: the newest frames that make the fill.
        // The rate learned so far is kept over a short period: the clocks did not change.
        if (restarting_) {
            drop(held - target * kFrameBytes);
            control_.reset(sampleRate_);
            restarting_ = false;
        }
        playing_ = true;
    }
    if (held > (target + headroom) * kFrameBytes) {
        const std::uint32_t excess = held - target * kFrameBytes;
        drop(excess);
        skipped_.fetch_add(excess / kFrameBytes);
        skips_.fetch_add(1);
    }
    periodFill_.store(held / kFrameBytes);
    const double rate = control_.update(double(held / kFrameBytes), double(target), frames);
    const std::uint32_t taken = std::min(held, wanted);
    std::memcpy(out, tail, taken);
    RingBufferConsume(&ring_, taken);
    played_.fetch_add(taken / kFrameBytes);
    if (taken < wanted) {
        std::memset(reinterpret_cast<char*>(out) + taken, 0, wanted - taken);
        short_.fetch_add(1);
        cushion_ = std::min(cushion_ + std::uint32_t(sampleRate_ * kCushionStepSeconds),
                            std::uint32_t(sampleRate_ * kLargestCushionSeconds));
        playing_ = false;
        return control_.rate();
    }
    rate_.store(rate);
    return rate;
}

}  // namespace vm
