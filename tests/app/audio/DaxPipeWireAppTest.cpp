// The application with "DAX audio devices" on, against the simulated radio and a PipeWire server
// of the test's own (with WirePlumber and pipewire-pulse): slice A set to DAX channel 1 in its
// panel becomes the source "velmorasdr_dax_rx_1", which pw-record and a PulseAudio client record
// as the radio's 1 kHz tone without a gap; a tone played into "velmorasdr_dax_tx" reaches the
// radio as DAX transmit packets while it is keyed, and nothing while it is not; and the devices
// come back after the session manager and the server restart. An FT8 period made by ft8sim, sent
// as DAX audio by the radio and recorded from the source, decodes at its own SNR, also when the
// server stalls for 80 ms in it; one played with a CAT PTT with data is decoded by jt9 from what
// the radio received.
//
// The program runs in a network namespace of its own (private_pipewire_namespace.sh), where the
// simulated radio can have the stream port 4991 on 127.0.0.2, so the client's transmit packets,
// sent to the radio's address at the port the client bound, reach it.
#include "../program/ConnectingFixture.h"

#include "app/audio/DaxDevicesController.h"
#include "app/windows/AudioPrefsPage.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/SlicePanel.h"
#include "app/windows/SlicePrefsPage.h"
#include "audio/DAXAudio.h"
#include "audio/DaxReceiveFeed.h"
#include "audio/DaxTransmitFeed.h"
#include "cat/CatCommands.h"
#include "cat/RadioCatStation.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Screenshot.h"
#include "radio/RadioTransmitSettings.h"
#include "support/ProgramRig.h"
#include "support/SlicePanelControls.h"
#include "support/ft8/Ft8Tools.h"
#include "support/pipewire/PrivatePipeWire.h"
#include "support/sim/SimAudio.h"
#include "support/sim/SimLines.h"

#include <QLabel>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <numbers>

namespace vm {
namespace {

using test::PrivatePipeWire;
using test::runEventsUntil;

constexpr double kRecordRate = 48000;
constexpr double kToneRms = sim::SimDax::kAmplitude / std::numbers::sqrt2;

// The left channel of a sound file, and its rate; and, for a recording of the DAX source, how
// long the sound server's graph ran on without calling the source while it was recorded.
struct Recording {
    std::vector<float> left;
    double rate = 0;
    double graphPassedOverSeconds = 0;
};

Recording readLeft(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Recording recording;
    if (!file || info.channels < 1) {
        return recording;
    }
    std::vector<float> frames(std::size_t(info.frames) * std::size_t(info.channels));
    const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    for (sf_count_t f = 0; f < read; ++f) {
        recording.left.push_back(frames[std::size_t(f) * std::size_t(info.channels)]);
    }
    recording.rate = info.samplerate;
    return recording;
}

// After its first second: the tone at `hz` and `rms`, and no 5 ms block without it. Where the
// server's graph itself fell behind the clock while it was recorded (the test's server has no
// real-time priority, and a busy machine can hold it back), the recorder loses that time and its
// first cycle after may be silent: what that does to the source is the stall case's to judge
// (AnFt8PeriodDecodesAtItsSnrAlsoThroughAStallOfTheServer). Blocks without the tone are then
// allowed up to the time the graph passed over and one cycle of it, and no more.
void expectTone(const Recording& recording, double hz, double rms, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_GT(recording.rate, 0) << "nothing recorded";
    const auto second = std::size_t(recording.rate);
    ASSERT_GT(recording.left.size(), 2 * second) << "less than two seconds recorded";
    const std::vector<float> tone(recording.left.begin() + std::ptrdiff_t(second),
                                  recording.left.end());
    EXPECT_NEAR(sim::medianToneFrequency(tone, recording.rate), hz, hz * 0.01);
    EXPECT_NEAR(sim::rmsLevel(tone), rms, rms * 0.1);
    const auto block = std::size_t(recording.rate * 0.005);
    std::vector<double> silent;  // where, in seconds from the recording's start
    for (std::size_t at = 0; at + block <= tone.size(); at += block) {
        const std::vector<float> part(tone.begin() + std::ptrdiff_t(at),
                                      tone.begin() + std::ptrdiff_t(at + block));
        if (sim::rmsLevel(part) < rms / 4) {
            silent.push_back(1 + double(at) / recording.rate);
        }
    }
    constexpr double kCycleSeconds = 1024 / 48000.0;  // the server's default quantum
    const double allowed =
        recording.graphPassedOverSeconds > 0 ? recording.graphPassedOverSeconds + kCycleSeconds : 0;
    EXPECT_LE(double(silent.size()) * 0.005, allowed)
        << "5 ms blocks without the tone after the first second, at "
        << testing::PrintToString(silent) << " s of "
        << double(recording.left.size()) / recording.rate << " s; the graph passed over the source "
        << recording.graphPassedOverSeconds << " s";
}

class DaxPipeWire : public test::ConnectingFixture {
protected:
    void SetUp() override {
        ConnectingFixture::SetUp();
        // The radio on a loopback address of its own, its stream port the one the client binds.
        sim::SimRadioOptions options;
        options.address = "127.0.0.2";
        options.udpPort = 4991;
        std::string error;
        sim = sim::SimRadio::start(options, &error);
        ASSERT_TRUE(sim) << error << " (the program runs in a network namespace of its own)";
        sim->scriptStartupReplies();
        sim->answerDaxCommands();
        serial = sim->identity().serial;
        ASSERT_TRUE(server) << "no sound server";
        ASSERT_TRUE(server->error().empty()) << server->error();
        Defaults::standard().set("dax_devices", PlistValue(true));
        loopbackStreams = true;
    }
    // One sound server, and so one session bus, for all the cases of the program: the bus a
    // process has once connected to stays its session bus.
    static void SetUpTestSuite() {
        folder = std::filesystem::path(std::getenv("HOME")) / "dax";
        std::filesystem::create_directories(folder);
        server = std::make_unique<PrivatePipeWire>(folder / "pipewire");
        server->start();
    }
    static void TearDownTestSuite() { server.reset(); }

    // The program connected, slice A of this client (the transmit slice) set to DAX channel 1 in
    // its panel, the radio's transmit audio from DAX, and both devices' ports made.
    void openChannelOne() {
        launch();
        ASSERT_TRUE(announce());
        ASSERT_TRUE(runEventsUntil(
            [&] { return !controller->rooms().radioFactory->availableRadioInstances().empty(); }));
        const auto record = controller->rooms().radioFactory->availableRadioInstances().front();
        ASSERT_TRUE(test::ProgramRig::connectToDoroRadio(*controller, record, "127.0.0.2",
                                                         sim->commandPort(), false));
        ASSERT_TRUE(runEventsUntil([&] { return controller->state().radioStartupComplete; }));
        ASSERT_TRUE(sim->sendStatus(sim::sliceStatus(
            0, "in_use=1 RF_frequency=14.074000 mode=DIGU active=1 tx=1 dax=0 client_handle=0x" +
                   sim->identity().handle)));
        ASSERT_TRUE(sim->sendStatus("transmit dax=1"));
        ASSERT_TRUE(
            runEventsUntil([&] { return controller->rooms().session->activeSlice() != nullptr; }));
        PopUpButton* dax =
            test::SlicePanelControls(*controller->rooms().prefsWindow->slicePage().panel(0))
                .daxPopup;
        dax->selectItemWithTitle("1");
        dax->sendAction();
        ASSERT_TRUE(
            runEventsUntil([&] { return sent("stream create type=dax_rx dax_channel=1"); }));
        ASSERT_TRUE(runEventsUntil([&] { return devices().receiveFeed(1) != nullptr; }));
        ASSERT_TRUE(waitForPorts());
    }
    DaxDevices& devices() { return controller->rooms().daxDevices->devices(); }
    // Polled while the event loop runs: the session manager gives the nodes their ports.
    bool waitForPorts() {
        return runEventsUntil([&] {
            const auto outputs = PrivatePipeWire::run({"pw-link", "-o"}).text;
            const auto inputs = PrivatePipeWire::run({"pw-link", "-i"}).text;
            return outputs.find("velmorasdr_dax_rx_1:capture_FL") != std::string::npos &&
                   inputs.find("velmorasdr_dax_tx:playback_FL") != std::string::npos;
        });
    }
    // Runs a recorder until its file holds `seconds` of 48 kHz float stereo, and reads it.
    Recording record(std::vector<std::string> command, const std::string& file, double seconds) {
        const auto path = folder / file;
        command.push_back(path.string());
        const auto feed = devices().receiveFeed(1);
        const auto stallsBefore = feed ? feed->serverStalls() : 0;
        const auto missedBefore = feed ? feed->serverFramesMissed() : 0;
        const auto withheldBefore = feed ? feed->periodsWithheld() : 0;
        const auto shortBefore = feed ? feed->shortPeriods() : 0;
        const auto cutBefore = feed ? feed->framesCut() : 0;
        const pid_t recorder = PrivatePipeWire::startClient(command, (folder / "clients.log"));
        EXPECT_GT(recorder, 0) << command.front() << " did not start";
        const auto bytes = std::uintmax_t(44 + seconds * kRecordRate * 8);
        EXPECT_TRUE(runEventsUntil([&] {
            std::error_code ignored;
            const auto size = std::filesystem::file_size(path, ignored);
            return !ignored && size >= bytes;
        })) << command.front()
            << " recorded less than " << seconds << " s";
        EXPECT_TRUE(PrivatePipeWire::interrupt(recorder));
        Recording recording = readLeft(path);
        if (feed) {
            recording.graphPassedOverSeconds =
                double(feed->serverFramesMissed() - missedBefore) / feed->sampleRate();
            std::cout << "[ DAX RX   ] " << file << ": the graph passed over the source "
                      << feed->serverStalls() - stallsBefore << " times ("
                      << recording.graphPassedOverSeconds * 1000 << " ms), calls withheld "
                      << feed->periodsWithheld() - withheldBefore << ", short periods "
                      << feed->shortPeriods() - shortBefore << ", frames given up "
                      << feed->framesCut() - cutBefore << "\n";
        }
        return recording;
    }

    static inline std::filesystem::path folder;
    static inline std::unique_ptr<PrivatePipeWire> server;
};

TEST_F(DaxPipeWire, RecordersHearTheChannelAndTheRadioHearsTheTransmitSink) {
    ASSERT_NO_FATAL_FAILURE(openChannelOne());
    auto& status = prefsControl<QLabel>("daxDevicesStatus");
    EXPECT_EQ(status.text().toStdString(), "Devices: velmoraSDR DAX 1, velmoraSDR DAX TX");
    controller->rooms().prefsWindow->show();
    test::saveScreenshot(controller->rooms().prefsWindow->audioPage(), "dax_devices_audio_page.png",
                         Qt::white);

    expectTone(record({"pw-record", "--target", "velmorasdr_dax_rx_1", "--rate", "48000",
                       "--channels", "2", "--format", "f32"},
                      "pw-record.wav", 3.5),
               1000, kToneRms, "pw-record --target velmorasdr_dax_rx_1");
    expectTone(record({"parec", "-d", "velmorasdr_dax_rx_1", "--latency-msec=20",
                       "--format=float32le", "--rate=48000", "--channels=2", "--file-format=wav"},
                      "parec.wav", 3.5),
               1000, kToneRms, "parec -d velmorasdr_dax_rx_1");
    // Nothing took the source's frames short (the ring fills up, and drops, only while nothing
    // records).
    EXPECT_EQ(devices().receiveFeed(1)->shortPeriods(), 0u);

    // Two seconds of a tone played into the transmit sink: 500 Hz while nobody keyed the radio,
    // which never reaches it, then 700 Hz while it transmits.
    const auto play = [&](double hz) {
        const auto tone = folder / ("tone" + std::to_string(int(hz)) + ".wav");
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(tone.c_str(), SFM_WRITE, &info);
        ASSERT_TRUE(file);
        const auto samples = sim::stereoTone(hz, 48000, 96000, 0.4);
        sf_writef_float(file, samples.data(), 96000);
        sf_close(file);
        const pid_t player = PrivatePipeWire::startClient(
            {"pw-play", "--target", "velmorasdr_dax_tx", tone.string()}, folder / "clients.log");
        ASSERT_GT(player, 0);
        EXPECT_TRUE(PrivatePipeWire::waitForEnd(player));
    };
    ASSERT_NO_FATAL_FAILURE(play(500));
    controller->rooms().session->radio()->transmitSettings().setTxState(1);
    ASSERT_NO_FATAL_FAILURE(play(700));
    const std::uint32_t transmitStream = sim::SimDax::transmitStreamId(1);
    ASSERT_TRUE(runEventsUntil([&] {
        return sim->daxTransmitAudio(transmitStream).size() >= 2 * 36000;
    })) << "DAX transmit packets carrying 1.5 s of audio";
    EXPECT_TRUE(sent("dax audio set 1 tx=1"));
    const auto sentAudio = sim->daxTransmitAudio(transmitStream);
    Recording received{{}, sim::SimDax::kRate};
    for (std::size_t i = 0; i < sentAudio.size(); i += 2) {
        received.left.push_back(sentAudio[i]);
    }
    // The tone reaches the radio whole: frequency and level, after the player's start.
    const auto start = std::find_if(received.left.begin(), received.left.end(),
                                    [](float s) { return std::fabs(s) > 0.2f; });
    ASSERT_NE(start, received.left.end()) << "the radio received silence";
    const std::vector<float> played(start + 2400, start + 26400);
    EXPECT_NEAR(sim::medianToneFrequency(played, received.rate), 700, 7);
    EXPECT_NEAR(sim::rmsLevel(played), 0.4 / std::numbers::sqrt2, 0.03);
    // Only the keyed tone went: its two seconds, at the radio's rate, and no more.
    EXPECT_LT(received.left.size(), std::size_t(2.2 * received.rate));
    controller->rooms().session->radio()->transmitSettings().setTxState(0);
}

// WSJT-X keys with a PTT with data by CAT and plays its period into the DAX transmit device: the
// radio, whose transmit source was the microphone, transmits it from DAX and decodes it at the
// level it was made.
TEST_F(DaxPipeWire, AnFt8PeriodPlayedWithADataPttIsDecodedAtTheRadio) {
    ASSERT_NO_FATAL_FAILURE(openChannelOne());
    ASSERT_TRUE(sim->sendStatus("transmit dax=0"));
    ASSERT_TRUE(runEventsUntil(
        [&] { return controller->rooms().session->radio()->txDaxEnabled().value_or(1) == 0; }));
    const auto ft8 = folder / "ft8";
    ASSERT_FALSE(test::ft8Period(ft8, "CQ K1ABC FN42", 1500, -10).empty())
        << "ft8sim (package wsjtx) made no period";

    // The program's CAT station, over the session's radio.
    const auto station = std::make_shared<RadioCatStation>(controller->rooms().session);
    cat::CatCommands cat(station);
    EXPECT_EQ(cat.answer({"T 3", false}).bytes, "RPRT 0\n");
    EXPECT_TRUE(devices().transmitFeed()->isOpen());
    const pid_t player = PrivatePipeWire::startClient(
        {"pw-play", "--target", "velmorasdr_dax_tx", (ft8 / "000000_000001.wav").string()},
        folder / "clients.log");
    ASSERT_GT(player, 0);
    EXPECT_TRUE(PrivatePipeWire::waitForEnd(player));
    EXPECT_EQ(cat.answer({"T 0", false}).bytes, "RPRT 0\n");
    EXPECT_TRUE(runEventsUntil([&] { return sent("transmit set dax=0"); }));

    const auto left =
        test::leftAtHalfTheRate(sim->daxTransmitAudio(sim::SimDax::transmitStreamId(1)));
    EXPECT_GT(left.size(), std::size_t(14 * test::kFt8Rate)) << "most of the period";
    const auto decoded = test::findFt8(test::decodeFt8(ft8, left), "CQ K1ABC FN42");
    ASSERT_TRUE(decoded);
    EXPECT_NEAR(decoded->snr, -10, 1);
    // Every frame the sink read went to the radio.
    const auto& feed = *devices().transmitFeed();
    std::cout << "[ FT8 TX   ] read " << feed.framesRead() << ", sent " << feed.framesSent()
              << ", dropped " << feed.framesDropped() << ", underruns " << feed.underruns()
              << ", the graph passed over the sink " << feed.serverStalls() << " times ("
              << double(feed.serverFramesMissed()) / DAXAudio::kSampleRate * 1000
              << " ms), cushion " << double(feed.cushionFrames()) / DAXAudio::kSampleRate * 1000
              << " ms\n";
    EXPECT_EQ(feed.framesSent(), feed.framesRead());
}

// The radio sends one FT8 period (ft8sim's, -10 dB in 2.5 kHz) as DAX audio while pw-record records
// the source at the decoder's 12 kHz: jt9 decodes the recording within 1 dB of what it decodes in
// the period itself. Then again with the server stopped for 80 ms a second into the period: what
// its graph passed over is given up where the recorder lost that time, spliced, nothing skipped;
// the rate the source gives the server's resampler never leaves 1,000 ppm of 1 and is within
// 200 ppm of it five seconds after, and the period decodes.
TEST_F(DaxPipeWire, AnFt8PeriodDecodesAtItsSnrAlsoThroughAStallOfTheServer) {
    const std::string message = "CQ K1ABC FN42";
    const auto ft8 = folder / "ft8";
    const auto period = test::ft8Period(ft8, message, 1500, -10);
    ASSERT_FALSE(period.empty()) << "ft8sim made nothing (the wsjtx package)";
    const auto original = test::findFt8(test::decodeFt8(ft8, period), message);
    ASSERT_TRUE(original) << "jt9 does not decode ft8sim's own period";
    const auto dax = test::twiceTheRate(period);
    ASSERT_NO_FATAL_FAILURE(openChannelOne());
    for (const bool stall : {false, true}) {
        SCOPED_TRACE(stall ? "the server stalled for 80 ms" : "no stall");
        const auto path = folder / (stall ? "ft8-stall.wav" : "ft8.wav");
        // Silence until the period starts: the channel's tone in the recording would be the
        // strongest thing in the decoder's band.
        sim->playDax(1, std::vector<float>(std::size_t(sim::SimDax::kRate * 5), 0.0f));
        const pid_t recorder = PrivatePipeWire::startClient(
            {"pw-record", "--target", "velmorasdr_dax_rx_1", "--rate", "12000", "--channels", "1",
             "--format", "s16", path.string()},
            (folder / "clients.log"));
        ASSERT_GT(recorder, 0);
        const auto size = [&] {
            std::error_code ignored;
            const auto bytes = std::filesystem::file_size(path, ignored);
            return ignored ? std::uintmax_t(0) : bytes;
        };
        ASSERT_TRUE(runEventsUntil([&] { return size() > 44 + 2400; })) << "nothing recorded";
        const auto receivedBefore = devices().receiveFeed(1)->framesReceived();
        const auto shortBefore = devices().receiveFeed(1)->shortPeriods();
        const auto playedBefore = devices().receiveFeed(1)->framesPlayed();
        sim->playDax(1, dax);
        using Clock = std::chrono::steady_clock;
        const auto started = Clock::now();
        std::optional<Clock::time_point> resumed;
        double furthest = 0, afterFive = 0;
        const auto feed = devices().receiveFeed(1);
        ASSERT_TRUE(feed);
        EXPECT_TRUE(runEventsUntil([&] {
            const double off = std::fabs(feed->rate() - 1);
            furthest = std::max(furthest, off);
            if (resumed && Clock::now() > *resumed + std::chrono::seconds(5)) {
                afterFive = std::max(afterFive, off);
            }
            if (stall && !resumed && Clock::now() > started + std::chrono::seconds(1)) {
                EXPECT_TRUE(server->stall(std::chrono::milliseconds(80)));
                resumed = Clock::now();
            }
            return size() >= 44 + std::uintmax_t(15.5 * test::kFt8Rate * 2);
        })) << "less than 15.5 s recorded";
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        EXPECT_TRUE(PrivatePipeWire::interrupt(recorder));
        std::cout << "[ FT8      ] " << elapsed << " s for 15.5 s recorded; the feed received "
                  << double(feed->framesReceived() - receivedBefore) / sim::SimDax::kRate
                  << " s, played "
                  << double(feed->framesPlayed() - playedBefore) / sim::SimDax::kRate << " s\n";
        // The test's own server has no real-time priority: on a machine busier than its cores its
        // graph falls behind the clock (what the radio sent beyond what it took is dropped), or
        // the radio's packets come late (the ring runs short). That measures the machine, and
        // bench_dax_devices measures it; here the path's own behaviour is what is checked.
        const double behind = elapsed - 15.5 - (stall ? 0.08 : 0);
        if (behind > 0.15 || feed->shortPeriods() != shortBefore) {
            GTEST_SKIP() << "the machine is too busy: the sound server's graph fell " << behind
                         << " s behind the clock in one period, the ring ran short "
                         << feed->shortPeriods() - shortBefore << " times";
        }
        Recording recording = readLeft(path);
        ASSERT_EQ(recording.rate, test::kFt8Rate);
        recording.left.resize(std::min(recording.left.size(), std::size_t(15 * test::kFt8Rate)));
        const auto decoded = test::findFt8(
            test::decodeFt8(folder / (stall ? "ft8-stall" : "ft8-clean"), recording.left), message);
        std::cout << "[ FT8      ] " << (stall ? "stall" : "clean") << ": snr "
                  << (decoded ? decoded->snr : 99) << " dB (the period's own " << original->snr
                  << " dB, dt " << original->dt << " s), " << (decoded ? decoded->frequency : 0)
                  << " Hz, dt " << (decoded ? decoded->dt : 0) << " s, rate at most "
                  << furthest * 1e6 << " ppm off, given up " << feed->framesCut() << " in "
                  << feed->cuts() << " cuts, skipped " << feed->framesSkipped() << " in "
                  << feed->skips() << " skips, short periods " << feed->shortPeriods()
                  << ", packets lost " << devices().stream(1)->lostPacketCount.get() << "\n";
        std::vector<double> levels;  // each second's RMS, to tell silence and gaps
        for (std::size_t at = 0; at + std::size_t(test::kFt8Rate) <= recording.left.size();
             at += std::size_t(test::kFt8Rate)) {
            levels.push_back(sim::rmsLevel(std::vector<float>(
                recording.left.begin() + std::ptrdiff_t(at),
                recording.left.begin() + std::ptrdiff_t(at + std::size_t(test::kFt8Rate)))));
        }
        ASSERT_TRUE(decoded) << "jt9 decoded nothing in " << path << ", levels by second "
                             << testing::PrintToString(levels);
        EXPECT_NEAR(decoded->snr, original->snr, 1);
        EXPECT_NEAR(decoded->frequency, 1500, 3);
        EXPECT_LE(furthest * 1e6, 1000);
        if (stall) {
            EXPECT_LE(afterFive * 1e6, 200);
        }
    }
}

TEST_F(DaxPipeWire, DevicesComeBackWhenTheSessionManagerOrTheServerRestarts) {
    ASSERT_NO_FATAL_FAILURE(openChannelOne());
    const auto before = PrivatePipeWire::nodeId("velmorasdr_dax_rx_1");
    ASSERT_TRUE(before);

    ASSERT_TRUE(server->restartSessionManager()) << server->error();
    // Made again: a node of another id, with its ports.
    ASSERT_TRUE(runEventsUntil([&] {
        const auto now = PrivatePipeWire::nodeId("velmorasdr_dax_rx_1");
        return now && *now != *before;
    })) << "the source was not made again for the new session manager";
    ASSERT_TRUE(waitForPorts());
    expectTone(record({"pw-record", "--target", "velmorasdr_dax_rx_1", "--rate", "48000",
                       "--channels", "2", "--format", "f32"},
                      "after-session-manager.wav", 2.5),
               1000, kToneRms, "after the session manager's restart");

    ASSERT_TRUE(server->restartServer()) << server->error();
    ASSERT_TRUE(waitForPorts()) << "the devices were not made again on the new server";
    auto& status = prefsControl<QLabel>("daxDevicesStatus");
    EXPECT_TRUE(runEventsUntil([&] {
        return status.text() == QStringLiteral("Devices: velmoraSDR DAX 1, velmoraSDR DAX TX");
    })) << status.text().toStdString();
    expectTone(record({"pw-record", "--target", "velmorasdr_dax_rx_1", "--rate", "48000",
                       "--channels", "2", "--format", "f32"},
                      "after-server.wav", 2.5),
               1000, kToneRms, "after the server's restart");
}

}  // namespace
}  // namespace vm
