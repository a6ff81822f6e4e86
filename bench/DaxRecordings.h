#pragma once
// What the DAX benchmarks start beside the program: pw-record recordings of a source into files
// of the benchmark's, the load that makes the sound server's graph miss cycles, and a plain tone
// source with a capture stream of it.
#include "support/pipewire/PrivatePipeWire.h"

#include "DaxRig.h"
#include "PlainToneSource.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vm::bench {

// pw-record started at real-time priority. It writes what it takes from its main thread, and at
// normal priority that thread is now and then late by more than the stream's buffers hold, even on
// a quiet machine, and the recorder loses a whole cycle the source gave: pw-record lost one where
// parec and the capture stream, recording the same source at the same time, lost none, and lost
// them as often from a plain tone source of another process. A recording program keeps up with
// its device; so does this one.
inline pid_t startRecorder(const std::vector<std::string>& arguments, const std::string& log) {
    std::vector<std::string> command{"chrt", "-f", "10", "pw-record"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return test::PrivatePipeWire::startClient(command, log);
}

// A pw-record of a source into a file of the benchmark's (48 kHz stereo float: a mono recording
// would be the channels' sum), and when its file first held audio: the recording's time 0.
struct FileRecording {
    FileRecording(const std::string& target, std::filesystem::path file) : path(std::move(file)) {
        std::filesystem::remove(path);
        pid = startRecorder({"--target", target, "--rate", "48000", "--channels", "2", "--format",
                             "f32", path.string()},
                            (path.parent_path() / "recorder.log").string());
    }
    std::uintmax_t size() const {
        std::error_code ignored;
        const auto bytes = std::filesystem::file_size(path, ignored);
        return ignored ? std::uintmax_t(0) : bytes;
    }
    void watch() {
        if (!began && size() > 44) {
            began = Clock::now();
        }
    }
    // The left channel.
    std::vector<float> stop(double seconds) {
        test::PrivatePipeWire::interrupt(pid);
        auto samples = readSamples(path, std::size_t(seconds * 48000));
        std::filesystem::remove(path);
        return samples;
    }
    std::filesystem::path path;
    pid_t pid = -1;
    std::optional<Clock::time_point> began;
};

// Four CPU hogs and one of memory beside the benchmark, on the cores it runs on: on two cores the
// sound server's graph then misses cycles now and then.
inline pid_t startLoad(const std::filesystem::path& folder) {
    return test::PrivatePipeWire::startClient(
        {"stress-ng", "--cpu", "4", "--vm", "1", "--vm-bytes", "256M", "--quiet"},
        (folder / "stress.log").string());
}

// The plain tone source and a capture stream of it beside the rig's source, its node made before
// ours or after it: when the graph catches up after a stall, its driver calls the node made first
// early.
struct PlainBeside {
    std::optional<PlainToneSource> source;
    std::optional<MarkRecorder> recorder;

    // Starts the rig with the plain source; false, and the rig's error, as DaxRig::start.
    bool start(DaxRig& rig, bool plainFirst) {
        if (!rig.start(plainFirst ? std::function<void()>([this] { make(); }) : nullptr)) {
            return false;
        }
        if (!plainFirst) {
            make();
        }
        return true;
    }

private:
    void make() {
        source.emplace("bench_plain_tone");
        test::PrivatePipeWire::waitUntil([] {
            return test::PrivatePipeWire::run({"pw-link", "-o"})
                       .text.find("bench_plain_tone:capture_FL") != std::string::npos;
        });
        recorder.emplace("bench_plain_tone");
    }
};

}  // namespace vm::bench
