// Remote-audio latency through the real PortAudio backend on a JACK server with its dummy driver
// (no sound card), measured where a listener hears it: at the application's output ports.
//
// BM_LatencyAtTheOutputPort: the simulated radio runs as its own program (simradio
// --audio-bursts 3) in a network namespace of its own, joined to this one by a veth pair, so it
// has its own address and ports as a radio on the network does. It sends a 10 ms Opus packet every
// 10 ms, each up to 3 ms late: a quiet 440 Hz tone with a 10 ms burst of 1 kHz every 300 ms, and
// prints when each burst left. A JACK client of the benchmark records the engine's output ports
// for 8 s; the latency of a burst is from its leaving the radio to its first loud sample at the
// port (both on the monotonic clock). Reports the median, 90th and 99th percentile, the bursts
// heard of those sent, and the 5 ms blocks per second at the port that are silent (below
// -60 dBFS, where the quiet tone is at -45). Apart from that: the player's own share, how long each
// packet's audio waited in the receive ring before the render that began to play it
// (ring_wait_*; the rest is the network, the decoder's onset and the output cycle's phase), and of
// that what the ring held it for beyond the first render after its arrival (ring_held_*: the
// margin's share, without the cycle's phase); the under-runs the ring had. Run it
// through tests/audio/private_jack_namespace.sh, which gives it the network namespace of its own
// that the radio's namespace is joined to.
//
// BM_MicrophonePacketRate: the microphone's packet rate over 2 s, the radio on loopback.
// One iteration each: the figures are the counters, not the iteration time.
#include "JackAudioSupport.h"
#include "JackListener.h"

#include "Percentile.h"
#include "support/sim/RadioNamespace.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <mutex>
#include <sstream>
#include <thread>

extern char** environ;

namespace vm {
namespace {

using namespace std::chrono_literals;
using bench::percentile;

// simradio in the radio's namespace, its "burst <n> <ns>" lines read as they come.
class SimRadioProgram {
public:
    bool start(const sim::RadioNamespace& where, std::string* error) {
        std::vector<std::string> argv = where.enterCommand();
        for (const char* arg : {VM_SIMRADIO_PATH, "--address", sim::RadioNamespace::kRadioAddress,
                                "--port", "4992", "--udp-port", "4991", "--audio-bursts", "3"}) {
            argv.emplace_back(arg);
        }
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            *error = "no pipe";
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        std::vector<char*> args;
        for (auto& arg : argv) {
            args.push_back(arg.data());
        }
        args.push_back(nullptr);
        const int failed = ::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (failed) {
            ::close(out[0]);
            *error = "simradio could not be started";
            return false;
        }
        reader_ = std::thread([this, fd = out[0]] {
            std::string pending;
            char buffer[4096];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
                pending.append(buffer, std::size_t(n));
                for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                    std::istringstream line(pending.substr(0, end));
                    pending.erase(0, end + 1);
                    std::string word;
                    long number = 0;
                    long long ns = 0;
                    if (line >> word >> number >> ns && word == "burst") {
                        std::lock_guard lock(mutex_);
                        sentMs_.push_back(double(ns) / 1e6);
                    } else if (word == "simradio:") {
                        ready_.store(true);
                    }
                }
            }
            ::close(fd);
        });
        return test::waitFor([&] { return ready_.load(); });
    }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (reader_.joinable()) {
            reader_.join();
        }
    }
    ~SimRadioProgram() { stop(); }
    std::vector<double> sentMs() {
        std::lock_guard lock(mutex_);
        return sentMs_;
    }

private:
    pid_t pid_ = -1;
    std::thread reader_;
    std::atomic<bool> ready_{false};
    std::mutex mutex_;
    std::vector<double> sentMs_;
};

// First samples of bursts at the port: runs above `above` whose gaps are under 2 ms.
std::vector<std::size_t> burstOnsets(const std::vector<float>& x, double rate, float above) {
    std::vector<std::size_t> onsets;
    const auto gap = std::size_t(0.002 * rate);
    std::size_t last = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) > above) {
            if (onsets.empty() || i > last + gap) {
                onsets.push_back(i);
            }
            last = i;
        }
    }
    return onsets;
}

void BM_LatencyAtTheOutputPort(benchmark::State& state) {
    for (auto _ : state) {
        std::string why;
        const auto radioNamespace = sim::RadioNamespace::make(&why);
        if (!radioNamespace) {
            state.SkipWithError(("no namespace for the radio: " + why).c_str());
            return;
        }
        test::JackAudioRig rig;
        SimRadioProgram radioProgram;
        if (!rig.startSoundSystem() || !radioProgram.start(*radioNamespace, &rig.error)) {
            state.SkipWithError(rig.error.c_str());
            rig.stop();
            return;
        }
        auto record = std::make_shared<RadioInstance>();
        record->name = "SimRadio";
        record->ipAddress = sim::RadioNamespace::kRadioAddress;
        record->supportsV3_API = true;
        const auto delegate = std::make_shared<test::StateRecorder>();
        const auto radio = Radio::create(record, sim::RadioNamespace::kRadioAddress, 4992, delegate,
                                         "velmoraSDR", 0, attachRadioObjects);
        if (!radio || !test::waitFor([&] { return radio->vitaManager() != nullptr; })) {
            state.SkipWithError("no session with the radio");
            rig.stop();
            return;
        }
        rig.handler = VMRemoteAudioHandler::create(radio, rig.app);
        test::JackListener listener(10);
        if (!test::waitFor(
                [&] { return rig.handler->playback() && rig.handler->output()->isPlaying(); }) ||
            !listener.start()) {
            state.SkipWithError("the receive stream did not start playing");
            rig.stop();
            return;
        }
        const auto playback = rig.handler->playback();
        std::this_thread::sleep_for(1s);  // warm-up
        const std::uint64_t underRunsBefore = playback->underRuns();
        const std::uint64_t waitsBefore = playback->ringWaits().count();
        listener.record(true);
        std::this_thread::sleep_for(8s);
        listener.record(false);
        const std::vector<double> ringWaits = playback->ringWaits().waitsMs(waitsBefore);
        const std::vector<double> ringHeld = playback->ringWaits().heldMs(waitsBefore);
        const auto left = listener.channel(0);
        const double rate = listener.sampleRate();
        const double fromMs = listener.frameTimeMs(0);
        const double toMs = listener.frameTimeMs(left.size() - 1);
        std::vector<double> latencies;
        std::size_t sent = 0;
        const auto sentMs = radioProgram.sentMs();
        const auto onsets = burstOnsets(left, rate, 0.1f);
        for (const double at : sentMs) {
            // Bursts that left early enough to be heard within the recording, and late enough
            // not to be on their way already when it started.
            if (at < fromMs || at > toMs - 150) {
                continue;
            }
            ++sent;
            for (const std::size_t onset : onsets) {
                const double heard = listener.frameTimeMs(onset);
                if (heard >= at && heard - at < 150) {
                    latencies.push_back(heard - at);
                    break;
                }
            }
        }
        std::size_t silent = 0;
        const auto block = std::size_t(rate * 0.005);
        for (std::size_t b = 0; b + block <= left.size(); b += block) {
            double energy = 0;
            for (std::size_t i = b; i < b + block; ++i) {
                energy += double(left[i]) * left[i];
            }
            silent += 20 * std::log10(std::sqrt(energy / double(block)) + 1e-12) < -60;
        }
        state.counters["bursts_sent"] = double(sent);
        state.counters["bursts_heard"] = double(latencies.size());
        state.counters["bursts_at_port"] = double(onsets.size());
        state.counters["latency_median_ms"] = percentile(latencies, 0.5);
        state.counters["latency_p90_ms"] = percentile(latencies, 0.9);
        state.counters["latency_p99_ms"] = percentile(latencies, 0.99);
        state.counters["ring_wait_median_ms"] = percentile(ringWaits, 0.5);
        state.counters["ring_wait_p90_ms"] = percentile(ringWaits, 0.9);
        state.counters["ring_wait_p99_ms"] = percentile(ringWaits, 0.99);
        state.counters["ring_held_median_ms"] = percentile(ringHeld, 0.5);
        state.counters["ring_held_p99_ms"] = percentile(ringHeld, 0.99);
        state.counters["silent_blocks_per_s"] = double(silent) / (double(left.size()) / rate);
        state.counters["under_runs"] = double(playback->underRuns() - underRunsBefore);
        state.counters["trimmed_ms"] = double(playback->framesTrimmed()) / 24.0;
        listener.stop();
        rig.handler->stopAudioStream();
        rig.handler.reset();
        radio->close();
        radioProgram.stop();
        rig.stop();
    }
}
BENCHMARK(BM_LatencyAtTheOutputPort)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MicrophonePacketRate(benchmark::State& state) {
    for (auto _ : state) {
        test::JackAudioRig rig;
        if (!rig.start()) {
            state.SkipWithError(rig.error.c_str());
            rig.stop();
            return;
        }
        rig.handler = VMRemoteAudioHandler::create(rig.session->radio, rig.app);
        rig.session->sim->waitForCommand("stream create type=remote_audio_tx");
        rig.session->sim->sendStatus(fmt::format(
            "stream 0x{:08X} type=remote_audio_tx compression=OPUS", test::kJackTxStream));
        test::waitFor(
            [&] { return rig.handler->microphone() && rig.handler->remoteAudioTxStream(); });
        rig.handler->micAudioOnOff(true);
        test::waitFor([&] { return test::microphonePackets(*rig.session->sim) > 0; });
        const std::size_t first = test::microphonePackets(*rig.session->sim);
        std::this_thread::sleep_for(2s);
        state.counters["packets_per_second"] =
            double(test::microphonePackets(*rig.session->sim) - first) / 2.0;
        rig.handler->micAudioOnOff(false);
        rig.stop();
    }
}
BENCHMARK(BM_MicrophonePacketRate)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vm

BENCHMARK_MAIN();
