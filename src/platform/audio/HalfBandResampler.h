#pragma once
// Sample-rate conversion by exactly 2 (up) or 1/2 (down), for the fixed rates of the radio's
// audio (24000 Hz) against a 48000 Hz device. One linear-phase half-band FIR (Kaiser window,
// 131 taps): it passes 0 to 45 % of the lower rate's band flat and holds images and aliases above
// 55 % of it 100 dB down, as good as libsamplerate's medium sinc converter, at a fraction of its
// cost: half its taps are zero and the centre one is 1/2, so upsampling costs 66 multiplies per
// output pair and channel, downsampling 67 per output frame. Its delay is 65 samples at the higher
// rate (1.35 ms at 48000 Hz).
//
// Interleaved float frames in and out; the history is kept between calls. Each channel is filtered
// on its own samples, eight outputs side by side, every output's sum in the order of its taps, so
// the result does not depend on the sizes of the calls. One thread at a time; nothing allocates
// after creation.
#include <cstdint>
#include <vector>

namespace vm {

class HalfBandResampler {
public:
    static constexpr std::uint32_t kTaps = 131;
    // Input frames one call takes at most.
    static constexpr std::uint32_t kMaxInput = 2048;

    enum class Direction { Up, Down };
    HalfBandResampler(Direction direction, std::uint32_t channels);

    Direction direction() const { return direction_; }
    // Up: `frames` input frames give 2 × `frames` output frames. Down: they give frames / 2,
    // plus one when an odd frame left by the previous call completes a pair. Returns the output
    // frames written.
    std::uint32_t process(const float* input, std::uint32_t frames, float* output);
    // Forgets the history (silence before the next input).
    void reset();

    // The filter's coefficients (unity gain at 0 Hz), for tests.
    static const std::vector<double>& coefficients();

private:
    const Direction direction_;
    const std::uint32_t channels_;
    // Up: the last (kTaps + 1) / 2 input frames. Down: the last kTaps input frames. Each followed
    // by room for one call's input, so that the window over them is contiguous.
    std::vector<float> history_;
    std::uint32_t held_ = 0;      // frames of history in use
    bool oddPending_ = false;     // Down: the input so far has an odd frame count
    std::vector<float> phase_;    // the non-zero, non-centre taps, in the order they are applied
    std::vector<float> scratch_;  // one channel's samples and outputs during a call
};

}  // namespace vm
