#pragma once
// Reads and writes one sample of interleaved PCM as a float in -1..1, for the formats the receive
// rings hold.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vm {

enum class PcmSampleKind {
    Int16,             // host order
    BigEndianFloat32,  // the radio's uncompressed format
    Float32,           // host order, as a DAX stream hands its frames on
};

struct PcmSamples {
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
        return std::bit_cast<float>(kind == PcmSampleKind::Float32 ? word
                                                                   : __builtin_bswap32(word));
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
        const auto bits = std::bit_cast<std::uint32_t>(value);
        const std::uint32_t word = kind == PcmSampleKind::Float32 ? bits : __builtin_bswap32(bits);
        std::memcpy(at, &word, 4);
    }
};

}  // namespace vm
