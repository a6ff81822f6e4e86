#include "platform/audio/HalfBandResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vm {

namespace {

constexpr std::uint32_t kCentre = (HalfBandResampler::kTaps - 1) / 2;  // 65, an odd index
// The even-indexed taps h[0], h[2] ... h[130] are the non-zero ones besides the centre.
constexpr std::uint32_t kPhaseTaps = (HalfBandResampler::kTaps + 1) / 2;  // 66
// Outputs computed side by side: two registers of four lanes.
constexpr std::uint32_t kBlock = 8;
// Kaiser's beta for 100 dB of stopband attenuation.
constexpr double kBeta = 0.1102 * (100.0 - 8.7);

double besselI0(double x) {
    double sum = 1;
    double term = 1;
    for (int k = 1; k < 64; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-17) {
            break;
        }
    }
    return sum;
}

std::vector<double> design() {
    std::vector<double> h(HalfBandResampler::kTaps, 0.0);
    double odd = 0;
    for (std::uint32_t i = 0; i < HalfBandResampler::kTaps; ++i) {
        const double offset = double(i) - kCentre;
        if (offset == 0 || std::fmod(std::fabs(offset), 2.0) == 0) {
            continue;  // the centre is set below; even offsets are zeros of the sinc
        }
        const double x = M_PI * offset / 2;
        const double ratio = offset / kCentre;
        h[i] = 0.5 * std::sin(x) / x * besselI0(kBeta * std::sqrt(1 - ratio * ratio)) /
               besselI0(kBeta);
        odd += h[i];
    }
    // Unity gain at 0 Hz and exactly 1/2 at a quarter of the rate: the other taps sum to 1/2.
    for (double& tap : h) {
        tap *= 0.5 / odd;
    }
    h[kCentre] = 0.5;
    return h;
}

}  // namespace

const std::vector<double>& HalfBandResampler::coefficients() {
    static const std::vector<double> h = design();
    return h;
}

HalfBandResampler::HalfBandResampler(Direction direction, std::uint32_t channels)
    : direction_(direction), channels_(channels) {
    const std::uint32_t history = direction == Direction::Up ? kPhaseTaps - 1 : kTaps - 1;
    history_.assign(std::size_t(history + kMaxInput) * channels, 0.0f);
    // One channel's frames (or its even and odd frames apart) and the outputs made from them.
    scratch_.assign(std::size_t(history) + 2 * kMaxInput + 8, 0.0f);
    held_ = history;
    const auto& h = coefficients();
    for (std::uint32_t k = 0; k < kPhaseTaps; ++k) {
        phase_.push_back(float(h[2 * k] * (direction == Direction::Up ? 2.0 : 1.0)));
    }
}

void HalfBandResampler::reset() {
    std::fill(history_.begin(), history_.end(), 0.0f);
    oddPending_ = false;
}

namespace {

// Four lanes of single floats: the compiler's vector type, as wide as every x86-64 and ARMv8
// processor's registers. Sums stay in their order, each lane an output of its own.
using Lanes = float __attribute__((vector_size(16)));

Lanes load(const float* from) {
    Lanes lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

// out[b] = start[b] + Σ taps[k] × x[b - k], k ascending, for b in [0, count): count
// outputs of one channel's contiguous samples, kBlock at a time (scalar for the rest). Every
// output's sum runs in the same order as one output alone would, so the results do not depend
// on how the work is split.
void convolve(const float* x, const float* taps, std::uint32_t tapCount, const float* start,
              float* out, std::uint32_t count) {
    std::uint32_t b = 0;
    for (; b + kBlock <= count; b += kBlock) {
        Lanes low = start ? load(start + b) : Lanes{};
        Lanes high = start ? load(start + b + 4) : Lanes{};
        for (std::uint32_t k = 0; k < tapCount; ++k) {
            const float* at = x + b - std::ptrdiff_t(k);
            low += taps[k] * load(at);
            high += taps[k] * load(at + 4);
        }
        std::memcpy(out + b, &low, sizeof low);
        std::memcpy(out + b + 4, &high, sizeof high);
    }
    for (; b < count; ++b) {
        float sum = start ? start[b] : 0.0f;
        for (std::uint32_t k = 0; k < tapCount; ++k) {
            sum += taps[k] * x[std::ptrdiff_t(b) - std::ptrdiff_t(k)];
        }
        out[b] = sum;
    }
}

}  // namespace

std::uint32_t HalfBandResampler::process(const float* input, std::uint32_t frames, float* output) {
    frames = std::min(frames, kMaxInput);
    const std::uint32_t ch = channels_;
    float* buffer = history_.data();
    std::memcpy(buffer + std::size_t(held_) * ch, input, sizeof(float) * frames * ch);
    const std::uint32_t total = held_ + frames;
    // One channel at a time, in contiguous samples of its own, so that a block of outputs reads
    // neighbouring samples.
    const auto channelSamples = [&](std::uint32_t c, std::uint32_t first, std::uint32_t step,
                                    float* to) {
        std::uint32_t n = 0;
        for (std::uint32_t i = first; i < total; i += step) {
            to[n++] = buffer[std::size_t(i) * ch + c];
        }
        return n;
    };
    std::uint32_t written = 0;
    if (direction_ == Direction::Up) {
        // For input frame p: y[2n] = 2 Σ h[2k] x[p - k], y[2n + 1] = x[p - 32].
        float* x = scratch_.data();
        float* even = x + total;
        for (std::uint32_t c = 0; c < ch; ++c) {
            channelSamples(c, 0, 1, x);
            convolve(x + held_, phase_.data(), kPhaseTaps, nullptr, even, frames);
            for (std::uint32_t j = 0; j < frames; ++j) {
                output[std::size_t(2 * j) * ch + c] = even[j];
                output[std::size_t(2 * j + 1) * ch + c] = x[held_ + j - (kCentre - 1) / 2];
            }
        }
        written = 2 * frames;
    } else {
        // An output for every second input frame p: Σ h[2k] x[p - 2k] + x[p - 65] / 2. The
        // first output's frame, q, and the ones after it are of one parity: the taps read the
        // frames of that parity, the centre the others.
        const std::uint32_t first = held_ + (oddPending_ ? 0 : 1);
        written = first < total ? (total - first + 1) / 2 : 0;
        oddPending_ = oddPending_ != (frames % 2 == 1);
        const std::uint32_t parity = first % 2;
        float* same = scratch_.data();
        float* other = same + (total + 1) / 2 + 1;
        float* centre = other + (total + 1) / 2 + 1;
        float* y = centre + written;
        for (std::uint32_t c = 0; written > 0 && c < ch; ++c) {
            channelSamples(c, parity, 2, same);
            channelSamples(c, 1 - parity, 2, other);
            const float* middle = other + (first - kCentre) / 2;
            for (std::uint32_t n = 0; n < written; ++n) {
                centre[n] = 0.5f * middle[n];
            }
            convolve(same + first / 2, phase_.data(), kPhaseTaps, centre, y, written);
            for (std::uint32_t n = 0; n < written; ++n) {
                output[std::size_t(n) * ch + c] = y[n];
            }
        }
    }
    // Keep the last `held_` frames for the next call.
    std::memmove(buffer, buffer + std::size_t(frames) * ch, sizeof(float) * held_ * ch);
    return written;
}

}  // namespace vm
