#pragma once
// Carries the receive audio on through a render the ring cannot fill, so that a packet that comes
// late leaves no hole of silence: the last period of what was played is repeated (the period
// where the end of the audio best matches itself, see PcmSplice.h), at full level for 40 ms and
// then fading to nothing over 80 ms, after which the ring is taken to have stopped. When audio
// comes again, its first frames are blended in from the repetition, so neither end clicks. The
// audio that came late is not dropped: it plays that much later, and the ring's trim takes the
// delay out again.
//
// Render thread only; nothing allocates after construction.
#include "audio/PcmSamples.h"

#include <cstdint>
#include <vector>

namespace vm {

class PcmConcealment {
public:
    static constexpr double kHistorySeconds = 0.02;
    static constexpr double kMatchSeconds = 0.0025;
    static constexpr double kLeastPeriodSeconds = 0.001;
    static constexpr double kMostPeriodSeconds = 0.01;
    static constexpr double kHoldSeconds = 0.04;
    static constexpr double kFadeOutSeconds = 0.08;

    PcmConcealment(PcmSampleKind kind, std::uint32_t channels, double frameRate,
                   std::uint32_t blendFrames);

    // Frames of received audio as they are played, in order.
    void played(const void* frames, std::uint32_t count);
    // Writes `count` frames that carry the audio on. False once it has faded to nothing (then,
    // and before any audio has been played, the frames are silence).
    bool conceal(void* destination, std::uint32_t count);
    // Received audio again: its first frames (up to the blend) are blended in place from the
    // repetition; ends the concealment. Answers the frames the repetition played (0 when none
    // was under way): the delay it added.
    std::uint32_t resume(void* frames, std::uint32_t count);
    bool active() const { return active_; }
    // Forgets what was played.
    void reset();

private:
    float gain(std::uint32_t frame) const;
    // Frame `frame` of the repetition, channel `channel`, at full level.
    float repeated(std::uint32_t frame, std::uint32_t channel) const;

    const PcmSamples samples_;
    const std::uint32_t historyFrames_;
    const std::uint32_t matchFrames_;
    const std::uint32_t leastPeriod_;
    const std::uint32_t mostPeriod_;
    const std::uint32_t holdFrames_;
    const std::uint32_t fadeOutFrames_;
    const std::uint32_t blendFrames_;
    std::vector<std::uint8_t> history_;  // the last frames played, the latest last
    std::uint32_t held_ = 0;             // frames of history there are
    bool active_ = false;
    std::uint32_t period_ = 0;
    std::uint32_t concealed_ = 0;  // frames written since the ring ran short
};

}  // namespace vm
