#pragma once
// FT8 for the transmit tests, with WSJT-X's own tools (Debian's package wsjtx): a period made by
// `ft8sim`, and what the radio received decoded by `jt9 -8`. Every file goes to the folder given.
#include "platform/core/Process.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vm::test {

inline constexpr int kFt8Rate = 12000;
inline constexpr int kFt8PeriodFrames = 15 * kFt8Rate;

// One period of `message` at 1500 Hz and `snr` dB in 2500 Hz (12 kHz mono, 16 bits), made in
// `folder`; none when ft8sim fails.
inline std::optional<std::filesystem::path> ft8Period(const std::filesystem::path& folder,
                                                      const std::string& message, int snr) {
    std::filesystem::create_directories(folder);
    // ft8sim writes into its working folder.
    const ProcessResult made =
        runProcess("sh",
                   {"-c", "cd \"$1\" && exec ft8sim \"$2\" 1500 0 0 0 1 \"$3\"", "sh",
                    folder.string(), message, std::to_string(snr)},
                   Seconds(60));
    const auto file = folder / "000000_000001.wav";
    if (made.exitCode != 0 || !std::filesystem::exists(file)) {
        return std::nullopt;
    }
    return file;
}

struct Ft8Decode {
    int snr = 0;
    std::string message;
};

// Decodes `samples` (mono, at twice the FT8 rate, from the period's start) with jt9 -8: each
// decode's SNR and message.
inline std::vector<Ft8Decode> decodeFt8(const std::filesystem::path& folder,
                                        const std::vector<float>& samples) {
    std::vector<std::int16_t> period(kFt8PeriodFrames, 0);
    for (std::size_t i = 0; i < period.size() && 2 * i + 1 < samples.size(); ++i) {
        const float mean = (samples[2 * i] + samples[2 * i + 1]) / 2;  // 24 kHz to 12 kHz
        period[i] = std::int16_t(std::clamp(mean, -1.0f, 1.0f) * 32767.0f);
    }
    const auto file = folder / "received.wav";
    SF_INFO info{};
    info.samplerate = kFt8Rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!out) {
        return {};
    }
    sf_writef_short(out, period.data(), sf_count_t(period.size()));
    sf_close(out);
    const ProcessResult run = runProcess(
        "jt9", {"-8", "-d", "1", "-a", folder.string(), "-t", folder.string(), file.string()},
        Seconds(120));
    std::vector<Ft8Decode> decodes;
    std::istringstream lines(std::string(run.output.begin(), run.output.end()));
    for (std::string line; std::getline(lines, line);) {
        // "000000 -10 -0.0 1500 ~  CQ K1ABC FN42"
        std::istringstream fields(line);
        std::string time, dt, hz, tilde;
        Ft8Decode decode;
        if (fields >> time >> decode.snr >> dt >> hz >> tilde && tilde == "~") {
            std::getline(fields, decode.message);
            const auto first = decode.message.find_first_not_of(' ');
            const auto last = decode.message.find_last_not_of(' ');
            decode.message = first == std::string::npos
                                 ? std::string()
                                 : decode.message.substr(first, last - first + 1);
            decodes.push_back(decode);
        }
    }
    return decodes;
}

}  // namespace vm::test
