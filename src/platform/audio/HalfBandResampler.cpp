#include "platform/audio/HalfBandResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vm {

namespace {

constexpr std::uint32_t kCentre = (HalfBandResampler::kTaps - 1) / 2;  // 65, an odd index
// The even-indexed taps h[0], h[2] ... h[130] are the non-zero ones besides the centre.
constexpr std::uint32_t kPhaseTaps = (HalfBandResampler::kTaps + 1) / 2;  // 66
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

std::uint32_t HalfBandResampler::process(const float* input, std::uint32_t frames, float* output) {
    frames = std::min(frames, kMaxInput);
    const std::uint32_t ch = channels_;
    float* buffer = history_.data();
    std::memcpy(buffer + std::size_t(held_) * ch, input, sizeof(float) * frames * ch);
    std::uint32_t written = 0;
    if (direction_ == Direction::Up) {
        // For input frame p: y[2n] = 2 Σ h[2k] x[p - k], y[2n + 1] = x[p - 32].
        for (std::uint32_t j = 0; j < frames; ++j) {
            const std::uint32_t p = held_ + j;
            float* even = output + std::size_t(written) * ch;
            float* odd = even + ch;
            for (std::uint32_t c = 0; c < ch; ++c) {
                float sum = 0;
                const float* x = buffer + std::size_t(p) * ch + c;
                for (std::uint32_t k = 0; k < kPhaseTaps; ++k) {
                    sum += phase_[k] * x[-std::ptrdiff_t(k * ch)];
                }
                even[c] = sum;
                odd[c] = buffer[std::size_t(p - (kCentre - 1) / 2) * ch + c];
            }
            written += 2;
        }
    } else {
        // An output for every second input frame p: Σ h[2k] x[p - 2k] + x[p - 65] / 2.
        for (std::uint32_t j = 0; j < frames; ++j) {
            oddPending_ = !oddPending_;
            if (oddPending_) {
                continue;
            }
            const std::uint32_t p = held_ + j;
            float* y = output + std::size_t(written) * ch;
            for (std::uint32_t c = 0; c < ch; ++c) {
                const float* x = buffer + std::size_t(p) * ch + c;
                float sum = 0.5f * x[-std::ptrdiff_t(kCentre * ch)];
                for (std::uint32_t k = 0; k < kPhaseTaps; ++k) {
                    sum += phase_[k] * x[-std::ptrdiff_t(2 * k * ch)];
                }
                y[c] = sum;
            }
            ++written;
        }
    }
    // Keep the last `held_` frames for the next call.
    std::memmove(buffer, buffer + std::size_t(frames) * ch, sizeof(float) * held_ * ch);
    return written;
}

}  // namespace vm
