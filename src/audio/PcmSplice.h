#pragma once
// Cuts a few frames out of interleaved PCM without a click: of `count + cut` frames it writes
// `count`, leaving out `cut` frames right after the start. The cut is chosen between `least`
// and `most` where the audio `fade` frames long at the start best matches the audio `cut`
// frames on (the first channel's normalised correlation; in silence, the longest cut), and the
// two are blended over those `fade` frames. A tone loses whole periods, so its pitch and level
// carry on. The source must hold `count + most` frames and `count` must be at least `fade`.
#include "audio/PcmSamples.h"

#include <cstdint>

namespace vm {

// The lag between `least` and `most` frames at which the `length` frames from `reference` on best
// match the frames that lag later (or earlier) in `base`: the first channel's normalised
// correlation, the longest lag where all is silent.
std::uint32_t bestMatchLag(const PcmSamples& samples, const void* base, std::uint32_t reference,
                           std::uint32_t length, std::uint32_t least, std::uint32_t most,
                           bool earlier);

std::uint32_t spliceOutFrames(PcmSampleKind kind, std::uint32_t channels, const void* source,
                              std::uint32_t count, std::uint32_t least, std::uint32_t most,
                              std::uint32_t fade, void* destination);

}  // namespace vm
