#pragma once
// BPSK31 as a digital-mode program on the radio's DAX audio receives it: 31.25 baud, each
// character's varicode followed by two zeros, a zero a phase reversal and a one no change, the
// amplitude shaped by a half cosine through zero across each reversal (a steady carrier where
// there is none), on a carrier at a fixed audio frequency.
//
// - psk31Pass: a pass of a text framed by idle (reversals) at `rate` samples a second, ended by
//   half a second of steady carrier, faded in and out over a symbol.
// - psk31Decode: the simplest receiver, for checking the pass and a recording of it: the phase at
//   each symbol's end against the last one's, on the symbol timing that shows the clearest
//   reversals and steady symbols.
// - editDistance: the characters inserted, removed or changed between two texts, or only inside
//   the first as it stands in the second.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace vm::bench {

inline constexpr double kPsk31Baud = 31.25;

// The varicode of each 7-bit character (no code holds two zeros in a row).
inline std::string_view varicode(unsigned char c) {
    static constexpr std::array<std::string_view, 128> table{
        "1010101011", "1011011011", "1011101101", "1101110111", "1011101011", "1101011111",
        "1011101111", "1011111101", "1011111111", "11101111",   "11101",      "1101101111",
        "1011011101", "11111",      "1101110101", "1110101011", "1011110111", "1011110101",
        "1110101101", "1110101111", "1101011011", "1101101011", "1101101101", "1101010111",
        "1101111011", "1101111101", "1110110111", "1101010101", "1101011101", "1110111011",
        "1011111011", "1101111111", "1",          "111111111",  "101011111",  "111110101",
        "111011011",  "1011010101", "1010111011", "101111111",  "11111011",   "11110111",
        "101101111",  "111011111",  "1110101",    "110101",     "1010111",    "110101111",
        "10110111",   "10111101",   "11101101",   "11111111",   "101110111",  "101011011",
        "101101011",  "110101101",  "110101011",  "110110111",  "11110101",   "110111101",
        "111101101",  "1010101",    "111010111",  "1010101111", "1010111101", "1111101",
        "11101011",   "10101101",   "10110101",   "1110111",    "11011011",   "11111101",
        "101010101",  "1111111",    "111111101",  "101111101",  "11010111",   "10111011",
        "11011101",   "10101011",   "11010101",   "111011101",  "10101111",   "1101111",
        "1101101",    "101010111",  "110110101",  "101011101",  "101110101",  "101111011",
        "1010101101", "111110111",  "111101111",  "111111011",  "1010111111", "101101101",
        "1011011111", "1011",       "1011111",    "101111",     "101101",     "11",
        "111101",     "1011011",    "101011",     "1101",       "111101011",  "10111111",
        "11011",      "111011",     "1111",       "111",        "111111",     "110111111",
        "10101",      "10111",      "101",        "110111",     "1111011",    "1101011",
        "11011111",   "1011101",    "111010101",  "1010110111", "110111011",  "1010110101",
        "1011010111", "1110110101"};
    return table[c & 0x7f];
}

inline std::vector<float> psk31Pass(std::string_view text, double carrierHz, double rate,
                                    double amplitude, double idleSeconds) {
    std::string bits(std::size_t(std::lround(idleSeconds * kPsk31Baud)), '0');
    for (const char c : text) {
        bits += varicode(static_cast<unsigned char>(c));
        bits += "00";
    }
    bits += std::string(std::size_t(std::lround(idleSeconds * kPsk31Baud)), '0');
    // Then steady carrier, as a transmitter ends an over: a receiver that goes on decoding after
    // the carrier has gone finds no character in what it took last.
    bits += std::string(16, '1');
    const auto symbol = std::size_t(std::lround(rate / kPsk31Baud));
    std::vector<float> out;
    out.reserve((bits.size() + 2) * symbol);
    const double step = 2 * std::numbers::pi * carrierHz / rate;
    const auto emit = [&](auto envelope) {
        for (std::size_t i = 0; i < symbol; ++i) {
            const double t = double(i) / double(symbol);
            out.push_back(float(amplitude * envelope(t) * std::cos(step * double(out.size()))));
        }
    };
    double level = 1;  // the carrier's sign at the end of the last symbol
    emit([](double t) { return std::sin(std::numbers::pi / 2 * t); });
    for (const char bit : bits) {
        if (bit == '0') {
            emit([level](double t) { return level * std::cos(std::numbers::pi * t); });
            level = -level;
        } else {
            emit([level](double) { return level; });
        }
    }
    emit([level](double t) { return level * std::cos(std::numbers::pi / 2 * t); });
    return out;
}

inline std::string psk31Decode(const std::vector<float>& samples, double carrierHz, double rate) {
    const auto symbol = std::size_t(std::lround(rate / kPsk31Baud));
    const double step = 2 * std::numbers::pi * carrierHz / rate;
    // The carrier's phasor over a quarter symbol each side of `at`.
    const auto phasor = [&](std::size_t at) {
        std::complex<double> sum;
        for (std::size_t i = at - symbol / 4; i < at + symbol / 4; ++i) {
            sum += double(samples[i]) * std::polar(1.0, -step * double(i));
        }
        return sum;
    };
    // Each symbol's phasor times the conjugate of the last one's, and the weaker of the two.
    struct Product {
        std::complex<double> value;
        double weaker = 0;
    };
    const auto products = [&](std::size_t offset) {
        std::vector<Product> found;
        std::complex<double> last = phasor(offset);
        for (std::size_t at = offset + symbol; at + symbol / 4 <= samples.size(); at += symbol) {
            const auto now = phasor(at);
            found.push_back({now * std::conj(last), std::min(std::abs(now), std::abs(last))});
            last = now;
        }
        return found;
    };
    if (samples.size() < 3 * symbol) {
        return {};
    }
    // The timing whose symbols are most clearly reversed or kept: |Re| summed.
    std::size_t best = symbol / 4;
    double bestScore = -1;
    for (std::size_t offset = symbol / 4; offset < symbol / 4 + symbol; offset += symbol / 32) {
        double score = 0;
        for (const auto& p : products(offset)) {
            score += std::fabs(p.value.real());
        }
        if (score > bestScore) {
            bestScore = score;
            best = offset;
        }
    }
    std::string text;
    std::string code;
    double strongest = 0;
    const auto found = products(best);
    for (const auto& p : found) {
        strongest = std::max(strongest, p.weaker);
    }
    int zeros = 0;
    for (const auto& p : found) {
        if (p.weaker < strongest / 2) {  // no carrier (before or after the pass), or fading
            code.clear();
            zeros = 0;
            continue;
        }
        const bool one = p.value.real() > 0;
        zeros = one ? 0 : zeros + 1;
        code += one ? '1' : '0';
        if (zeros == 2) {
            code.resize(code.size() - 2);
            for (unsigned c = 0; c < 128 && !code.empty(); ++c) {
                if (varicode(static_cast<unsigned char>(c)) == code) {
                    text += char(c);
                    break;
                }
            }
            code.clear();
        } else if (zeros > 2) {
            code.clear();
        }
    }
    return text;
}

// With `within`, characters of `b` before and after the best match of `a` cost nothing: the
// errors inside a text, apart from what a receiver printed around it.
inline std::size_t editDistance(std::string_view a, std::string_view b, bool within = false) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = within ? 0 : j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return within ? *std::min_element(row.begin(), row.end()) : row[b.size()];
}

}  // namespace vm::bench
