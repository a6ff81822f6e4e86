#pragma once
// FT8 periods made and decoded by the digital-mode programs' own tools (Debian's wsjtx package):
// `ft8sim` makes a 15 s period of a message at a frequency and an SNR (12 kHz, 16 bits), and
// `jt9 -8` decodes a period. Each runs in a folder of the caller's, which keeps their files.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vm::test {

struct Ft8Decode {
    int snr = 0;           // dB, as jt9 measures it
    double dt = 0;         // s
    double frequency = 0;  // Hz
    std::string message;
};

constexpr double kFt8Rate = 12000;

// The period's samples at kFt8Rate; empty when ft8sim cannot run.
std::vector<float> ft8Period(const std::filesystem::path& folder, const std::string& message,
                             double frequency, int snr);
// `samples` at twice their rate (the DAX rate for a period at kFt8Rate): each sample and the
// mean of it and the next.
std::vector<float> twiceTheRate(const std::vector<float>& samples);
// The left channel of interleaved stereo at the DAX rate (what the radio received), at kFt8Rate:
// the mean of each two samples.
std::vector<float> leftAtHalfTheRate(const std::vector<float>& stereo);
// What jt9 -8 decodes in `samples` (at kFt8Rate, written as a 16-bit file in `folder`).
std::vector<Ft8Decode> decodeFt8(const std::filesystem::path& folder,
                                 const std::vector<float>& samples);
// The decode of `message` among `decodes`; none when it is not there.
std::optional<Ft8Decode> findFt8(const std::vector<Ft8Decode>& decodes, const std::string& message);

}  // namespace vm::test
