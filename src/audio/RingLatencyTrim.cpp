/*
 * Turns per-pull reports of ring fill into frames a render may cut. observe() folds each margin
 * left after a pull into half-second windows, and the completed windows give the excess above the
 * safety margin. cutAllowance() gates that excess, or any owed delay, by size and spacing. cut()
 * lowers every stored margin by what was removed, so the same frames are not counted twice. For
 * one pull the order is observe(), cutAllowance(), then cut() with at most what was allowed.
 */
#include "audio/RingLatencyTrim.h"

#include <algorithm>
#include <limits>

namespace vm {

// At 48000 Hz: window 24000, safety 96, least cut 24, most cut 144, spacing 4800 and fast excess
// 480 frames.
RingLatencyTrim::RingLatencyTrim(double frameRate)
    : window_(std::int64_t(frameRate * kWindowSeconds)),
      safety_(std::int64_t(frameRate * kSafetySeconds)),
      leastCut_(std::uint32_t(frameRate * kLeastCutSeconds)),
      mostCut_(std::uint32_t(frameRate * kMostCutSeconds)),
      spacing_(std::int64_t(frameRate * kCutSpacingSeconds)),
      fastExcess_(std::int64_t(frameRate * kFastExcessSeconds)) {
    restart();
}

void RingLatencyTrim::restart() {
    windowsSeen_ = 0;
    windowMin_ = std::numeric_limits<std::int64_t>::max();
    windowPulled_ = 0;
    excess_ = 0;
    owed_ = 0;
    sinceCut_ = 0;
}

void RingLatencyTrim::observe(std::int64_t heldFrames, std::uint32_t pulledFrames) {
    windowMin_ = std::min(windowMin_, heldFrames - std::int64_t(pulledFrames));
    // A margin smaller than those measured counts at once.
    excess_ = std::min(excess_, std::max<std::int64_t>(0, windowMin_ - safety_));
    windowPulled_ += pulledFrames;
    sinceCut_ += pulledFrames;
    owedFor_ += pulledFrames;
    if (owedFor_ >= window_) {
        owed_ = 0;
    }
    if (windowPulled_ < window_) {
        return;
    }
    minima_[windowsSeen_ % kWindows] = windowMin_;
    ++windowsSeen_;
    windowMin_ = std::numeric_limits<std::int64_t>::max();
    windowPulled_ = 0;
    const std::size_t seen = std::min(windowsSeen_, kWindows);
    // The least margin over the completed windows, one or two of them.
    const std::int64_t least = *std::min_element(minima_.begin(), minima_.begin() + seen);
    excess_ = std::max<std::int64_t>(0, least - safety_);
}

std::uint32_t RingLatencyTrim::cutAllowance(std::int64_t heldFrames,
                                            std::uint32_t pulledFrames) const {
    const std::int64_t wanted = std::max(excess_, owed_);
    // At 48000 Hz an excess of 300 with nothing owed waits until 4800 frames have been pulled
    // since the last cut, since 300 is not above 480.
    if (wanted < leastCut_ || (sinceCut_ < spacing_ && excess_ <= fastExcess_ && owed_ == 0)) {
        return 0;
    }
    const std::int64_t room = heldFrames - std::int64_t(pulledFrames) - safety_;
    // Holding 1500 and pulling 480 at 48000 Hz, room is 1500 - 480 - 96 = 924, so an excess of 300
    // allows min(300, 144, 924) = 144 frames.
    const std::int64_t allowed = std::min({wanted, std::int64_t(mostCut_), room});
    return allowed >= std::int64_t(leastCut_) ? std::uint32_t(allowed) : 0;
}

void RingLatencyTrim::cut(std::uint32_t frames) {
    // Every margin measured so far shrinks by what was cut.
    for (auto& least : minima_) {
        least -= frames;
    }
    if (windowMin_ != std::numeric_limits<std::int64_t>::max()) {
        windowMin_ -= frames;
    }
    excess_ = std::max<std::int64_t>(0, excess_ - frames);
    owed_ = std::max<std::int64_t>(0, owed_ - frames);
    sinceCut_ = 0;
}

void RingLatencyTrim::owe(std::int64_t frames) {
    if (frames > 0) {
        owed_ += frames;
        owedFor_ = 0;
    }
}

}  // namespace vm
