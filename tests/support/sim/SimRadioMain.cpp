// simradio: the simulated radio, started by hand. It listens for command sessions on loopback,
// answers the start-up questions and the commands of its equalizers, notch filters, transverters
// and DAX streams (a DAX channel's stream sends its tone), announces itself by discovery to a
// loopback port once per interval, and prints every command and datagram it receives until
// interrupted. With --slice it gives each client that binds as a GUI client a panadapter and slice
// A at that frequency, with its CW settings and its CW keyer (20 wpm, 60 ms, two stored macros),
// as a radio does from its saved state; --slice-b gives it slice B too (on the first panadapter,
// neither active nor transmitting), --dax puts slice A on that DAX channel
// (the client then opens the channel's stream, which carries its DAX transmit audio), --pans gives
// it more panadapters (up to four, each with its waterfall), and --fps streams a noisy spectrum
// with a few carriers to each of them that many times a second, as wide and as tall as the client
// last set the panadapter ("xpixels", "ypixels"), and a waterfall line of as many bins every
// 80 ms (the line duration its waterfalls declare); --transverter gives it the
// radio's transverter too, from that RF frequency up with a 28 MHz IF (as "xvtr 0" lines tell a
// client). As a radio does, it reports by status what a client's commands change (SimOperating.h):
// a slice's new frequency and mode, the one slice that transmits and the one that is active, its
// transmit audio source (kept from one session to the next), and its interlock transmitting while
// a client keys it and ready once it lets go. With --pan-hold it answers a client's requests
// for more panadapters (SimPans.h), each new one on 40 m, and sends a new pan's description that
// many milliseconds after its reply. With --audio-bursts it answers the remote-audio stream
// requests and sends receive audio in real time, a 10 ms Opus packet every 10 ms, each up to the
// given milliseconds late: a quiet 440 Hz tone (-43 dBFS) with a 10 ms burst of 1 kHz at -9 dBFS
// every 300 ms, printing "burst <n> <monotonic ns>" as each burst leaves (for a benchmark at the
// other end). A radio sends on its own clock whatever its host computer does, so the sender asks
// for real-time scheduling: without it, a busy machine delays packets by tens of milliseconds, far
// past the jitter asked for. Where it is refused, a line on standard error says so and it sends
// anyway.
#include "support/sim/SimLines.h"
#include "support/sim/SimRadio.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

volatile std::sig_atomic_t gStop = 0;

void onSignal(int) { gStop = 1; }

void usage() {
    std::fprintf(
        stderr,
        "usage: simradio [--address A] [--port N] [--udp-port N]\n"
        "                [--discovery-address A] [--discovery-port N] [--interval SECONDS]\n"
        "                [--serial S] [--nickname N] [--model M] [--version V] [--callsign C]\n"
        "                [--slice MHZ [--slice-b MHZ] [--dax CHANNEL] [--pans N] [--fps F]\n"
        "                 [--transverter MHZ]]\n"
        "                [--pan-hold MS] [--audio-bursts JITTER_MS]\n"
        "Every address must be IPv4 loopback (127.0.0.0/8), unless simradio runs in a network\n"
        "namespace of its own (see SimSocket.h). Defaults: address 127.0.0.1, any free ports,\n"
        "discovery to 127.0.0.1:4992 every second, one panadapter, no streams.\n");
}

bool parsePort(const char* text, uint16_t& port) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value > 65535) {
        return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}

// A plain decimal frequency in MHz, as the radio writes it ("14.074000").
bool parseMegahertz(const char* text, std::string& megahertz) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (*text == '\0' || *end != '\0' || !(value > 0 && value < 100000)) {
        return false;
    }
    char formatted[32];
    std::snprintf(formatted, sizeof formatted, "%.6f", value);
    megahertz = formatted;
    return true;
}

constexpr std::uint32_t kFirstPan = vm::sim::kFirstStationPan;
constexpr std::uint32_t kFirstWaterfall = vm::sim::kFirstStationWaterfall;
constexpr double kSpanMhz = 0.2;

// The panadapters with their waterfalls, slice A on the first and the CW keyer, that a client
// finds on binding, centred on `mhz`; slice B on `sliceBMhz` when it is not empty, slice A on DAX
// channel `dax` when it is not 0.
void giveStation(vm::sim::SimRadio& radio, const std::string& mhz, int pans,
                 const std::string& transverterMhz, const std::string& sliceBMhz, int dax) {
    for (const std::string& line : vm::sim::stationStatus(radio.identity().handle, mhz, pans)) {
        radio.sendStatus(line);
    }
    // The CW settings and the keyer with two stored macros.
    radio.sendStatus("transmit speed=20 break_in_delay=60");
    radio.sendStatus(
        "cwx wpm=20 break_in_delay=60 qsk_enabled=0 macro1=\"CQ CQ DE N0CALL\" "
        "macro2=\"TU 73\"");
    if (!sliceBMhz.empty()) {
        radio.sendStatus(vm::sim::sliceStatus(
            1, "in_use=1 RF_frequency=" + sliceBMhz +
                   " mode=USB mode_list=LSB,USB,CW,AM,FM,DIGU,DIGL,RTTY filter_lo=100 "
                   "filter_hi=2900 active=0 tx=0 audio_level=50 rxant=ANT1 txant=ANT1 pan=" +
                   vm::sim::streamIdText(kFirstPan) + " index_letter=B client_handle=0x" +
                   radio.identity().handle));
    }
    if (dax > 0) {
        radio.sendStatus(vm::sim::sliceStatus(0, "dax=" + std::to_string(dax)));
    }
    if (!transverterMhz.empty()) {
        radio.sendStatus(vm::sim::transverterStatus(0, "XVTR", transverterMhz, "28.000000"));
    }
}

// The pixel sizes the client gave its panadapters
// ("display panafall set <id> xpixels=W ypixels=H").
class PanSizes {
public:
    struct Size {
        int width = 1024;
        int height = 400;
    };
    void read(const std::string& command) {
        unsigned id = 0;
        const auto x = command.find(" xpixels=");
        const auto y = command.find(" ypixels=");
        if (std::sscanf(command.c_str(), "display panafall set %x", &id) != 1 ||
            x == std::string::npos || y == std::string::npos || id < kFirstPan ||
            id >= kFirstPan + sizes_.size()) {
            return;
        }
        const int width = std::atoi(command.c_str() + x + 9);
        const int height = std::atoi(command.c_str() + y + 9);
        if (width < 1 || height < 1) {
            return;
        }
        std::lock_guard lock(mutex_);
        sizes_[id - kFirstPan] = {std::min(width, 8192), std::min(height, 4096)};
    }
    Size at(int pan) const {
        std::lock_guard lock(mutex_);
        return sizes_[std::size_t(pan)];
    }

private:
    mutable std::mutex mutex_;
    std::array<Size, 4> sizes_{};
};

// `fps` frames a second to each of `pans` panadapters until `stop`: a spectrum as tall as the pan
// (a noise floor with a few carriers, new noise every frame) in packets of at most 700 bins; and,
// at the pace of the line duration the waterfalls declare (80 ms, as a radio does whatever the
// frame rate), a waterfall line of as many bins in two tiles.
void stream(vm::sim::SimRadio& radio, const PanSizes& sizes, int pans, double fps, double centerMhz,
            const std::atomic<bool>& stop) {
    using Clock = std::chrono::steady_clock;
    std::minstd_rand noise(1);
    std::vector<std::uint16_t> bins;
    vm::sim::WaterfallTile line;
    line.height = 1;
    line.lineDuration = 80;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / fps));
    auto next = Clock::now();
    const auto firstLine = next;
    std::uint32_t lines = 0;
    for (std::uint32_t frame = 0; !stop; ++frame) {
        // The lines due by now: one per line duration since the first.
        const auto due = std::uint32_t((Clock::now() - firstLine) /
                                       std::chrono::milliseconds(line.lineDuration)) +
                         1;
        for (int n = 0; n < pans; ++n) {
            const PanSizes::Size size = sizes.at(n);
            bins.resize(std::size_t(size.width));
            line.data.resize(bins.size());
            const int floor = size.height * 3 / 4;
            for (std::size_t i = 0; i < bins.size(); ++i) {
                const bool carrier = (i + 37 * std::size_t(n)) % 257 < 3;
                const int level = carrier ? size.height / 4 : floor + int(noise() % 17) - 8;
                bins[i] = std::uint16_t(std::clamp(level, 0, size.height - 1));
                line.data[i] = std::uint16_t(carrier ? 9000 : 2000 + noise() % 800);
            }
            radio.sendFftFrame(kFirstPan + std::uint32_t(n), bins, frame,
                               (bins.size() + 699) / 700);
            line.width = std::uint16_t(bins.size());
            line.firstPixelFreq = vm::sim::tileFrequency(centerMhz - kSpanMhz / 2);
            line.binBandwidth = vm::sim::tileFrequency(kSpanMhz / double(bins.size()));
            for (std::uint32_t l = lines; l < due; ++l) {
                line.timecode = l;
                radio.sendWaterfallLine(kFirstWaterfall + std::uint32_t(n), line, 2);
            }
        }
        lines = due;
        next += period;
        std::this_thread::sleep_until(next);
    }
}

// A radio confirms the removal of a slice or a panadapter (with its waterfall) by status, which a
// client leaving waits for.
void answerRemoval(vm::sim::SimRadio& radio, const std::string& command) {
    for (const std::string& line : vm::sim::removalStatus(command)) {
        radio.sendStatus(line);
    }
}

// Text as it is when printable, else its length and first bytes in hexadecimal.
std::string printable(const std::string& bytes) {
    bool text = true;
    for (const unsigned char c : bytes) {
        text = text && c >= 0x20 && c < 0x7F;
    }
    if (text) {
        return bytes;
    }
    std::string out = std::to_string(bytes.size()) + " bytes:";
    char hex[4];
    for (size_t i = 0; i < bytes.size() && i < 32; ++i) {
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(bytes[i]));
        out += hex;
    }
    return out + (bytes.size() > 32 ? " ..." : "");
}

constexpr uint32_t kRxStream = 0x04000009;
constexpr uint32_t kTxStream = 0x84000001;

// Receive audio in real time until stopped: see the file's comment.
void sendAudioBursts(vm::sim::SimRadio& radio, int jitterMs, const std::atomic<bool>& streaming) {
    using namespace vm::sim;
    using Clock = std::chrono::steady_clock;
    sched_param realTime{};
    realTime.sched_priority = 1;  // above every ordinary thread, below the sound server's
    if (const int refused = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &realTime)) {
        std::fprintf(stderr, "simradio: audio sender without real-time scheduling: %s\n",
                     std::strerror(refused));
    }
    SimOpusEncoder encoder;
    std::mt19937 random(53);
    std::uniform_int_distribution<int> late(0, jitterMs * 1000);
    auto due = Clock::now();
    for (long packet = 0; !gStop; ++packet) {
        due += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(due + std::chrono::microseconds(late(random)));
        if (!streaming.load()) {
            due = Clock::now();
            packet = -1;
            continue;
        }
        const bool burst = packet % 30 == 0;
        auto pcm = stereoTone(440, kOpusRate, kOpusFrames, 0.01, std::size_t(packet) * kOpusFrames);
        if (burst) {
            pcm = stereoTone(1000, kOpusRate, kOpusFrames, 0.5);
        }
        radio.sendOpus(kRxStream, encoder.encode(toInt16(pcm).data()));
        if (burst) {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("burst %ld %lld\n", packet / 30,
                        static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    using vm::sim::SimRadio;
    vm::sim::SimRadioOptions options;
    vm::sim::Endpoint discovery{"127.0.0.1", 4992};
    unsigned interval = 1;
    std::string sliceMegahertz;
    std::string transverterMegahertz;
    std::string sliceBMegahertz;
    int dax = 0;
    int pans = 1;
    double fps = 0;
    int burstJitterMs = -1;
    int panHoldMs = -1;
    for (int i = 1; i < argc; i += 2) {  // every option takes a value
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = value != nullptr;
        if (option == "--address" && ok) {
            options.address = value;
        } else if (option == "--port" && ok) {
            ok = parsePort(value, options.commandPort);
        } else if (option == "--udp-port" && ok) {
            ok = parsePort(value, options.udpPort);
        } else if (option == "--discovery-address" && ok) {
            discovery.address = value;
        } else if (option == "--discovery-port" && ok) {
            ok = parsePort(value, discovery.port);
        } else if (option == "--interval" && ok) {
            interval = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
            ok = interval > 0;
        } else if (option == "--serial" && ok) {
            options.identity.serial = value;
        } else if (option == "--nickname" && ok) {
            options.identity.nickname = value;
        } else if (option == "--model" && ok) {
            options.identity.model = value;
        } else if (option == "--version" && ok) {
            options.identity.version = value;
        } else if (option == "--callsign" && ok) {
            options.identity.callsign = value;
        } else if (option == "--slice" && ok) {
            ok = parseMegahertz(value, sliceMegahertz);
        } else if (option == "--slice-b" && ok) {
            ok = parseMegahertz(value, sliceBMegahertz);
        } else if (option == "--dax" && ok) {
            dax = std::atoi(value);
            ok = dax >= 1 && dax <= 8;
        } else if (option == "--transverter" && ok) {
            ok = parseMegahertz(value, transverterMegahertz);
        } else if (option == "--pans" && ok) {
            pans = std::atoi(value);
            ok = pans >= 1 && pans <= 4;
        } else if (option == "--fps" && ok) {
            fps = std::strtod(value, nullptr);
            ok = fps > 0 && fps <= 1000;
        } else if (option == "--pan-hold" && ok) {
            panHoldMs = std::atoi(value);
            ok = panHoldMs >= 0 && panHoldMs <= 60000;
        } else if (option == "--audio-bursts" && ok) {
            burstJitterMs = std::atoi(value);
            ok = burstJitterMs >= 0 && burstJitterMs <= 9;
        } else {
            ok = false;
        }
        if (!ok) {
            usage();
            return 2;
        }
    }
    if ((pans > 1 || fps > 0 || !transverterMegahertz.empty() || !sliceBMegahertz.empty() ||
         dax > 0) &&
        sliceMegahertz.empty()) {
        usage();
        return 2;
    }
    if (!vm::sim::isAllowedAddress(discovery.address)) {
        std::fprintf(stderr, "simradio: discovery address %s is not loopback\n",
                     discovery.address.c_str());
        return 2;
    }

    std::string error;
    auto radio = SimRadio::start(options, &error);
    if (!radio) {
        std::fprintf(stderr, "simradio: %s\n", error.c_str());
        return 1;
    }
    radio->scriptStartupReplies();
    radio->answerObjectCommands();
    radio->answerDaxCommands();
    if (dax > 0) {
        radio->setDaxSliceChannel(0, dax);
    }
    if (panHoldMs >= 0) {
        radio->answerPanafallCommands(std::chrono::milliseconds(panHoldMs));
    }
    std::atomic<int> boundSessions{0};
    PanSizes panSizes;
    std::atomic<bool> streaming{false};
    vm::sim::SimRadio* const sim = radio.get();
    const int slices = sliceMegahertz.empty() ? 0 : sliceBMegahertz.empty() ? 1 : 2;
    radio->answerOperatingCommands(slices);
    radio->setCommandObserver([&boundSessions, &panSizes, &streaming, sim,
                               burstJitterMs](const vm::sim::SimCommand& command) {
        if (command.text.starts_with("client gui")) {
            ++boundSessions;
        }
        panSizes.read(command.text);
        answerRemoval(*sim, command.text);
        if (burstJitterMs >= 0 && command.text.starts_with("stream create type=remote_audio_")) {
            const bool rx = command.text.starts_with("stream create type=remote_audio_rx");
            char status[96];
            std::snprintf(status, sizeof status,
                          "stream 0x%08X type=remote_audio_%s compression=OPUS",
                          rx ? kRxStream : kTxStream, rx ? "rx" : "tx");
            sim->sendStatus(status);
            streaming = streaming || rx;
        }
        const std::string seq = command.seq ? std::to_string(*command.seq) : "-";
        std::printf("session %d <- c%s|%s\n", command.session, seq.c_str(),
                    printable(command.text).c_str());
        std::fflush(stdout);
    });
    radio->setDatagramObserver([](const vm::sim::SimDatagram& datagram) {
        std::printf("udp %s:%u <- %s\n", datagram.from.address.c_str(), datagram.from.port,
                    printable(datagram.bytes).c_str());
        std::fflush(stdout);
    });

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf(
        "simradio: %s \"%s\" serial %s: commands on %s:%u, streams from %s:%u, "
        "discovery to %s:%u every %u s\n",
        options.identity.model.c_str(), options.identity.nickname.c_str(),
        options.identity.serial.c_str(), radio->address().c_str(), radio->commandPort(),
        radio->address().c_str(), radio->udpPort(), discovery.address.c_str(), discovery.port,
        interval);
    std::fflush(stdout);

    std::thread audio;
    if (burstJitterMs >= 0) {
        audio = std::thread([&] { sendAudioBursts(*radio, burstJitterMs, streaming); });
    }
    int stationsGiven = 0;
    std::atomic<bool> stopStreams{false};
    std::thread streamer;
    // The announcements keep their interval whatever the sessions do; a client that binds is
    // given its station within a tick.
    using Clock = std::chrono::steady_clock;
    auto nextAnnouncement = Clock::now();
    while (!gStop) {
        if (!sliceMegahertz.empty() && stationsGiven < boundSessions) {
            stationsGiven = boundSessions;
            giveStation(*radio, sliceMegahertz, pans, transverterMegahertz, sliceBMegahertz, dax);
            if (fps > 0 && !streamer.joinable()) {
                streamer = std::thread(stream, std::ref(*radio), std::cref(panSizes), pans, fps,
                                       std::strtod(sliceMegahertz.c_str(), nullptr),
                                       std::cref(stopStreams));
            }
        }
        if (Clock::now() >= nextAnnouncement) {
            if (!radio->announce(discovery)) {
                std::fprintf(stderr, "simradio: discovery to %s:%u failed\n",
                             discovery.address.c_str(), discovery.port);
            }
            nextAnnouncement = std::max(nextAnnouncement + std::chrono::seconds(interval),
                                        Clock::now() + std::chrono::milliseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    stopStreams = true;
    if (streamer.joinable()) {
        streamer.join();
    }
    if (audio.joinable()) {
        audio.join();
    }
    std::printf("simradio: stopped\n");
    return 0;
}
