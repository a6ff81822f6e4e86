#include "audio/DaxReceiveFeed.h"

#include <algorithm>
#include <cstring>

namespace vm {

namespace {

constexpr std::uint32_t kFrameBytes = DaxReceiveFeed::kChannels * sizeof(float);

}  // namespace

DaxReceiveFeed::DaxReceiveFeed(std::uint32_t sampleRate)
    : sampleRate_(sampleRate),
      cushion_(std::uint32_t(sampleRate * kCushionSeconds)),
      history_(std::size_t(sampleRate * kHistorySeconds) * kChannels),
      again_(history_.size()) {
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
    const auto bytes = std::uint32_t(frame.numSamples) * kFrameBytes;
    if (!RingBufferProduceBytes(&ring_, frame.samples, bytes)) {
        dropped_.fetch_add(1);
        return;
    }
    received_.fetch_add(std::uint64_t(frame.numSamples));
}

double DaxReceiveFeed::render(float* out, std::uint32_t frames) {
    const std::uint32_t wanted = frames * kFrameBytes;
    std::uint32_t held = 0;
    char* tail = ready_ ? static_cast<char*>(RingBufferTail(&ring_, &held)) : nullptr;
    const std::uint32_t target = frames + cushion_;
    target_.store(target);
    if (restart_.exchange(false)) {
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
        // Starting, or starting again after a pause: the newest frames that make the fill.
        drop(held - target * kFrameBytes);
        againLeft_ = 0;
        // The rate learned so far is kept over a short period: the clocks did not change.
        if (restarting_) {
            control_.reset(sampleRate_);
            historyHeld_ = 0;
            restarting_ = false;
        }
        playing_ = true;
    }
    if (held > (target + std::uint32_t(sampleRate_ * kLargestExcessSeconds)) * kFrameBytes) {
        const std::uint32_t excess = held - target * kFrameBytes;
        drop(excess);
        skipped_.fetch_add(excess / kFrameBytes);
    }
    const std::uint32_t fill = held / kFrameBytes + againLeft_;
    periodFill_.store(fill);
    const FillRateControl::Step step = control_.update(double(fill), double(target), frames);
    if (step.correction > 0) {
        // Never into the frames this period needs.
        const auto excess =
            std::min<std::uint32_t>(std::uint32_t(step.correction),
                                    held / kFrameBytes > frames ? held / kFrameBytes - frames : 0);
        drop(excess * kFrameBytes);
        skipped_.fetch_add(excess);
    } else if (step.correction < 0) {
        repeatNewest(std::uint32_t(-step.correction));
    }
    const std::uint32_t taken = take(out, frames, tail, held);
    played_.fetch_add(taken);
    keep(out, taken);
    if (taken < frames) {
        std::memset(out + std::size_t(taken) * kChannels, 0, (frames - taken) * kFrameBytes);
        short_.fetch_add(1);
        cushion_ = std::min(cushion_ + std::uint32_t(sampleRate_ * kCushionStepSeconds),
                            std::uint32_t(sampleRate_ * kLargestCushionSeconds));
        playing_ = false;
        return control_.rate();
    }
    rate_.store(step.rate);
    return step.rate;
}

std::uint32_t DaxReceiveFeed::take(float* out, std::uint32_t frames, const char* tail,
                                   std::uint32_t held) {
    const std::uint32_t again = std::min(againLeft_, frames);
    std::memcpy(out, again_.data() + std::size_t(againAt_) * kChannels, again * kFrameBytes);
    againAt_ += again;
    againLeft_ -= again;
    const std::uint32_t fresh = std::min(held / kFrameBytes, frames - again);
    if (fresh > 0) {
        std::memcpy(out + std::size_t(again) * kChannels, tail, fresh * kFrameBytes);
        RingBufferConsume(&ring_, fresh * kFrameBytes);
    }
    return again + fresh;
}

void DaxReceiveFeed::keep(const float* played, std::uint32_t frames) {
    const auto size = std::uint32_t(history_.size() / kChannels);
    if (size == 0) {
        return;
    }
    if (frames > size) {
        played += std::size_t(frames - size) * kChannels;
        frames = size;
    }
    const std::uint32_t first = std::min(frames, size - historyAt_);
    std::memcpy(history_.data() + std::size_t(historyAt_) * kChannels, played, first * kFrameBytes);
    std::memcpy(history_.data(), played + std::size_t(first) * kChannels,
                (frames - first) * kFrameBytes);
    historyAt_ = (historyAt_ + frames) % size;
    historyHeld_ = std::min(historyHeld_ + frames, size);
}

void DaxReceiveFeed::repeatNewest(std::uint32_t frames) {
    // One repeat at a time: the next window sees the fill it made.
    const auto size = std::uint32_t(history_.size() / kChannels);
    frames = std::min(frames, historyHeld_);
    if (frames == 0 || againLeft_ > 0) {
        return;
    }
    const std::uint32_t start = (historyAt_ + size - frames) % size;
    const std::uint32_t first = std::min(frames, size - start);
    std::memcpy(again_.data(), history_.data() + std::size_t(start) * kChannels,
                first * kFrameBytes);
    std::memcpy(again_.data() + std::size_t(first) * kChannels, history_.data(),
                (frames - first) * kFrameBytes);
    againAt_ = 0;
    againLeft_ = frames;
    repeated_.fetch_add(frames);
}

}  // namespace vm
