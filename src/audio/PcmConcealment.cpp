/*
 * Keeps the latest frames played as history and, when the ring runs short, writes the history's
 * last period over and over, at full level and then fading out. Calls go in this order: played()
 * after each real block, conceal() for each render the ring cannot fill, then resume() on the
 * first real block after. The period is chosen once, on the first conceal() of a gap, with
 * bestMatchLag over the end of the history.
 */
#include "audio/PcmConcealment.h"

#include "audio/PcmSplice.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vm {

// Durations become frame counts, truncated: at 48000 frames a second that gives 960 of history, a
// 120-frame match, periods of 48 to 480, a 1920-frame hold and a 3840-frame fade.
PcmConcealment::PcmConcealment(PcmSampleKind kind, std::uint32_t channels, double frameRate,
                               std::uint32_t blendFrames)
    : samples_{kind, channels},
      historyFrames_(std::uint32_t(frameRate * kHistorySeconds)),
      matchFrames_(std::uint32_t(frameRate * kMatchSeconds)),
      leastPeriod_(std::uint32_t(frameRate * kLeastPeriodSeconds)),
      mostPeriod_(std::uint32_t(frameRate * kMostPeriodSeconds)),
      holdFrames_(std::uint32_t(frameRate * kHoldSeconds)),
      fadeOutFrames_(std::uint32_t(frameRate * kFadeOutSeconds)),
      blendFrames_(blendFrames),
      history_(std::size_t(historyFrames_) * samples_.bytesPerFrame()) {}

void PcmConcealment::reset() {
    held_ = 0;
    active_ = false;
    concealed_ = 0;
}

void PcmConcealment::played(const void* frames, std::uint32_t count) {
    const std::uint32_t frameBytes = samples_.bytesPerFrame();
    // With 960 of history, 900 held and 200 new frames, 760 are kept and moved to the start, and
    // the 200 follow them. A block longer than the history keeps only its own last 960 frames.
    const std::uint32_t kept = std::min(held_, historyFrames_ - std::min(count, historyFrames_));
    const std::uint32_t added = std::min(count, historyFrames_);
    // The history keeps the latest frames at its end.
    std::memmove(history_.data() + std::size_t(historyFrames_ - added - kept) * frameBytes,
                 history_.data() + std::size_t(historyFrames_ - kept) * frameBytes,
                 std::size_t(kept) * frameBytes);
    std::memcpy(history_.data() + std::size_t(historyFrames_ - added) * frameBytes,
                static_cast<const std::uint8_t*>(frames) + std::size_t(count - added) * frameBytes,
                std::size_t(added) * frameBytes);
    held_ = kept + added;
}

float PcmConcealment::gain(std::uint32_t frame) const {
    if (frame < holdFrames_) {
        return 1.0f;
    }
    if (frame >= holdFrames_ + fadeOutFrames_) {
        return 0.0f;
    }
    // Linear fade: with a hold of 1920 and a fade of 3840, frame 2880 gets 1 - 960/3840 = 0.75,
    // and frame 5760 or later gets 0.
    return 1.0f - float(frame - holdFrames_) / float(fadeOutFrames_);
}

float PcmConcealment::repeated(std::uint32_t frame, std::uint32_t channel) const {
    // Reads within the history's last period_ frames, wrapping by the modulo. Callers call it only
    // when period_ is above 0.
    return samples_.read(history_.data(), historyFrames_ - period_ + frame % period_, channel);
}

bool PcmConcealment::conceal(void* destination, std::uint32_t count) {
    if (!active_) {
        active_ = true;
        concealed_ = 0;
        // The period is looked for in what history there is; without enough for the shortest
        // one, the repetition is silent.
        const std::uint32_t most =
            held_ > matchFrames_ ? std::min(mostPeriod_, held_ - matchFrames_) : 0;
        period_ = most >= leastPeriod_
                      ? bestMatchLag(samples_, history_.data(), historyFrames_ - matchFrames_,
                                     matchFrames_, leastPeriod_, most, true)
                      : 0;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const float g = period_ > 0 ? gain(concealed_ + i) : 0.0f;
        for (std::uint32_t c = 0; c < samples_.channels; ++c) {
            samples_.write(destination, i, c, g > 0 ? g * repeated(concealed_ + i, c) : 0.0f);
        }
    }
    concealed_ += count;
    // False once the fade has reached 0, or at once when no period was found.
    return period_ > 0 && gain(concealed_) > 0;
}

std::uint32_t PcmConcealment::resume(void* frames, std::uint32_t count) {
    if (!active_) {
        return 0;
    }
    const std::uint32_t blend = std::min(blendFrames_, count);
    for (std::uint32_t i = 0; i < blend; ++i) {
        // Weights rise towards the received audio: with a blend of 4, they are 0.2, 0.4, 0.6 and
        // 0.8.
        const float w = float(i + 1) / float(blend + 1);
        const float g = period_ > 0 ? gain(concealed_ + i) : 0.0f;
        for (std::uint32_t c = 0; c < samples_.channels; ++c) {
            const float from = g > 0 ? g * repeated(concealed_ + i, c) : 0.0f;
            samples_.write(frames, i, c, (1 - w) * from + w * samples_.read(frames, i, c));
        }
    }
    active_ = false;
    return std::exchange(concealed_, 0);
}

}  // namespace vm
