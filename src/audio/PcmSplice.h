#pragma once
// Cuts a few frames out of interleaved PCM without a click: of `count + cut` frames it writes
// `count`, leaving out `cut` frames right after the start. The cut is chosen between `least`
// and `most` where the audio `fade` frames long at the start best matches the audio `cut`
// frames on (the first channel's normalised correlation; in silence, the longest cut), and the
// two are blended over those `fade` frames. A tone loses whole periods, so its pitch and level
// carry on. The source must hold `count + most` frames and `count` must be at least `fade`.
#include <cstdint>

namespace vm {

enum class PcmSampleKind {
    Int16,             // host order
    BigEndianFloat32,  // the radio's uncompressed format
};

std::uint32_t spliceOutFrames(PcmSampleKind kind, std::uint32_t channels, const void* source,
                              std::uint32_t count, std::uint32_t least, std::uint32_t most,
                              std::uint32_t fade, void* destination);

}  // namespace vm
