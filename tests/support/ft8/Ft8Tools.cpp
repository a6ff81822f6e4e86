/*
 * Wraps the WSJT-X command-line tools. run() spawns a program in a folder and waits for it.
 * ft8Period() has ft8sim write a WAV there and reads it back with libsndfile, and decodeFt8()
 * writes samples as a WAV for jt9 and parses the decodes it prints. twiceTheRate() and
 * leftAtHalfTheRate() convert between mono at kFt8Rate and stereo at twice that rate, and
 * findFt8() picks one decode by message.
 */
#include "support/ft8/Ft8Tools.h"

#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

extern char** environ;

namespace vm::test {

namespace {

// Runs `arguments` in `folder` to its end, its output into `output`; true when it exited 0.
bool run(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
         const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in order, so the directory change happens before the output file is opened
    // and the program starts.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Standard error goes into the same file as standard output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // When spawning fails, waitpid is never called, because the && chain stops at spawned.
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace

std::vector<float> ft8Period(const std::filesystem::path& folder, const std::string& message,
                             double frequency, int snr) {
    std::filesystem::create_directories(folder);
    const auto file = folder / "000000_000001.wav";
    // Removed first so that a file left by an earlier call cannot be read when ft8sim writes none.
    std::filesystem::remove(file);
    if (!run(
            folder,
            {"ft8sim", message, std::to_string(frequency), "0", "0", "0", "1", std::to_string(snr)},
            folder / "ft8sim.txt")) {
        return {};
    }
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound || info.channels != 1) {
        return {};
    }
    std::vector<float> samples(std::size_t(info.frames));
    // Shrunk to the frames actually read.
    samples.resize(std::size_t(sf_readf_float(sound, samples.data(), info.frames)));
    sf_close(sound);
    return samples;
}

std::vector<float> twiceTheRate(const std::vector<float>& samples) {
    std::vector<float> doubled;
    doubled.reserve(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        doubled.push_back(samples[i]);
        // The last sample is repeated, since it has no next one. For example, {0, 1} becomes {0,
        // 0.5, 1, 1}.
        doubled.push_back(i + 1 < samples.size() ? (samples[i] + samples[i + 1]) / 2 : samples[i]);
    }
    return doubled;
}

std::vector<float> leftAtHalfTheRate(const std::vector<float>& stereo) {
    std::vector<float> left;
    left.reserve(stereo.size() / 4);
    // Steps four floats (two stereo frames) at a time and averages the two left samples; a
    // trailing partial group is dropped. For example, {2, 9, 4, 9} gives {3}.
    for (std::size_t i = 0; i + 3 < stereo.size(); i += 4) {
        left.push_back((stereo[i] + stereo[i + 2]) / 2);
    }
    return left;
}

std::vector<Ft8Decode> decodeFt8(const std::filesystem::path& folder,
                                 const std::vector<float>& samples) {
    std::filesystem::create_directories(folder);
    const auto file = folder / "000000_000002.wav";
    SF_INFO info{};
    info.samplerate = int(kFt8Rate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!sound) {
        return {};
    }
    sf_writef_float(sound, samples.data(), sf_count_t(samples.size()));
    sf_close(sound);
    const auto output = folder / "jt9.txt";
    // Its exit status is not checked: whatever jt9 printed is parsed, and no output file means no
    // decodes.
    run(folder, {"jt9", "-8", "-a", folder.string(), "-t", folder.string(), file.string()}, output);
    std::vector<Ft8Decode> decodes;
    std::ifstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // "000002 -11 -0.0 1500 ~  CQ K1ABC FN42"
        std::istringstream words(line);
        std::string time, tilde;
        Ft8Decode decode;
        // Lines without this shape and the "~" marker are skipped.
        if (!(words >> time >> decode.snr >> decode.dt >> decode.frequency >> tilde) ||
            tilde != "~") {
            continue;
        }
        // Takes the rest of the line and trims the spaces around it, so "  CQ K1ABC FN42" becomes
        // "CQ K1ABC FN42".
        std::getline(words, decode.message);
        const auto first = decode.message.find_first_not_of(' ');
        const auto last = decode.message.find_last_not_of(' ');
        decode.message =
            first == std::string::npos ? "" : decode.message.substr(first, last - first + 1);
        decodes.push_back(decode);
    }
    return decodes;
}

std::optional<Ft8Decode> findFt8(const std::vector<Ft8Decode>& decodes,
                                 const std::string& message) {
    // An exact match is needed; the first one wins when a message decodes twice.
    const auto found = std::find_if(decodes.begin(), decodes.end(),
                                    [&](const Ft8Decode& d) { return d.message == message; });
    return found == decodes.end() ? std::nullopt : std::optional<Ft8Decode>(*found);
}

}  // namespace vm::test
