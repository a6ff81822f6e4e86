#include "audio/PcmSplice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vm {

namespace {

struct Samples {
    PcmSampleKind kind;
    std::uint32_t channels;
    std::uint32_t bytesPerSample() const { return kind == PcmSampleKind::Int16 ? 2 : 4; }
    std::uint32_t bytesPerFrame() const { return bytesPerSample() * channels; }

    float read(const void* base, std::uint32_t frame, std::uint32_t channel) const {
        const auto* at = static_cast<const std::uint8_t*>(base) +
                         std::size_t(frame) * bytesPerFrame() + channel * bytesPerSample();
        if (kind == PcmSampleKind::Int16) {
            std::int16_t value;
            std::memcpy(&value, at, 2);
            return float(value) / 32768.0f;
        }
        std::uint32_t word;
        std::memcpy(&word, at, 4);
        return std::bit_cast<float>(__builtin_bswap32(word));
    }
    void write(void* base, std::uint32_t frame, std::uint32_t channel, float value) const {
        auto* at = static_cast<std::uint8_t*>(base) + std::size_t(frame) * bytesPerFrame() +
                   channel * bytesPerSample();
        if (kind == PcmSampleKind::Int16) {
            const auto sample =
                std::int16_t(std::lround(std::clamp(value * 32768.0f, -32768.0f, 32767.0f)));
            std::memcpy(at, &sample, 2);
            return;
        }
        const std::uint32_t word = __builtin_bswap32(std::bit_cast<std::uint32_t>(value));
        std::memcpy(at, &word, 4);
    }
};

}  // namespace

std::uint32_t spliceOutFrames(PcmSampleKind kind, std::uint32_t channels, const void* source,
                              std::uint32_t count, std::uint32_t least, std::uint32_t most,
                              std::uint32_t fade, void* destination) {
    const Samples samples{kind, channels};
    std::uint32_t cut = most;
    double best = -2;
    double startEnergy = 0;
    for (std::uint32_t i = 0; i < fade; ++i) {
        const double a = samples.read(source, i, 0);
        startEnergy += a * a;
    }
    for (std::uint32_t d = most + 1; d-- > least;) {
        double product = 0;
        double energy = 0;
        for (std::uint32_t i = 0; i < fade; ++i) {
            const double b = samples.read(source, i + d, 0);
            product += samples.read(source, i, 0) * b;
            energy += b * b;
        }
        const double norm = std::sqrt(startEnergy * energy);
        const double score = norm > 1e-12 ? product / norm : 1.0;
        if (score > best + 1e-9) {
            best = score;
            cut = d;
        }
    }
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
