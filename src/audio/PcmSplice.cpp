/*
 * Finds where PCM audio best repeats itself and uses that lag to cut frames out without a click.
 * bestMatchLag scores each candidate lag by the normalised correlation of the first channel.
 * spliceOutFrames looks forward from frame 0, crossfades the first `fade` frames into those the
 * cut lands on, and copies the rest straight across.
 */
#include "audio/PcmSplice.h"

#include <cmath>
#include <cstring>

namespace vm {

std::uint32_t bestMatchLag(const PcmSamples& samples, const void* base, std::uint32_t reference,
                           std::uint32_t length, std::uint32_t least, std::uint32_t most,
                           bool earlier) {
    // Returned as it stands only when least exceeds most, so the loop does not run.
    std::uint32_t lag = most;
    // Below any correlation, which lies between -1 and 1, so the first lag tried is always taken.
    double best = -2;
    double referenceEnergy = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        const double a = samples.read(base, reference + i, 0);
        referenceEnergy += a * a;
    }
    // Runs from most down to least, inclusive; a later lag must beat the best by more than 1e-9,
    // so a tie keeps the longest lag. In silence every score is 1.0, and `most` wins.
    for (std::uint32_t d = most + 1; d-- > least;) {
        const std::uint32_t other = earlier ? reference - d : reference + d;
        double product = 0;
        double energy = 0;
        for (std::uint32_t i = 0; i < length; ++i) {
            const double b = samples.read(base, other + i, 0);
            product += samples.read(base, reference + i, 0) * b;
            energy += b * b;
        }
        const double norm = std::sqrt(referenceEnergy * energy);
        const double score = norm > 1e-12 ? product / norm : 1.0;
        if (score > best + 1e-9) {
            best = score;
            lag = d;
        }
    }
    return lag;
}

std::uint32_t spliceOutFrames(PcmSampleKind kind, std::uint32_t channels, const void* source,
                              std::uint32_t count, std::uint32_t least, std::uint32_t most,
                              std::uint32_t fade, void* destination) {
    const PcmSamples samples{kind, channels};
    // With fade 4 and count 100, a cut of 30 needs 130 source frames: output frames 0 to 3 blend
    // source i with source i+30, and frames 4 to 99 come from source 34 to 129.
    const std::uint32_t cut = bestMatchLag(samples, source, 0, fade, least, most, false);
    for (std::uint32_t i = 0; i < fade; ++i) {
        const float w = float(i + 1) / float(fade + 1);
        for (std::uint32_t c = 0; c < channels; ++c) {
            samples.write(
                destination, i, c,
                (1 - w) * samples.read(source, i, c) + w * samples.read(source, i + cut, c));
        }
    }
    const std::uint32_t frameBytes = samples.bytesPerFrame();
    std::memcpy(static_cast<std::uint8_t*>(destination) + std::size_t(fade) * frameBytes,
                static_cast<const std::uint8_t*>(source) + std::size_t(fade + cut) * frameBytes,
                std::size_t(count - fade) * frameBytes);
    return cut;
}

}  // namespace vm
