// The application with remote audio saved as on, connected to the simulated radio, on the real
// PortAudio backend over a JACK server with its dummy driver: the sound system starts on the
// remote-audio room's queue, the receive and transmit streams are made at the end of the start-up
// chain, and a JACK client of the test records the application's output ports and plays a tone
// into its input ports. Once with the radio on loopback, where the radio's stream port is the one
// the application listens on (so the application's own microphone packets come back to it), and
// once with the radio in a network namespace of its own, as a radio on the network.
//
// The radio's packets follow the server's cycles: after each, the radio is topped up to 80 ms
// ahead of what has been played, so that what is checked does not depend on how busy the machine
// is (the ring's trim cuts some of that lead, as it should); the latency, which does depend on
// it, is measured by bench_remote_audio_jack.
#include "../program/ConnectingFixture.h"

#include "app/audio/RemoteAudioController.h"
#include "app/windows/PreferencesWindow.h"
#include "audio/RemoteAudio.h"
#include "audio/VMRemoteAudioHandler.h"
#include "support/sim/RadioNamespace.h"
#include "support/sim/SimAudio.h"

#include "../../audio/JackListener.h"
#include "../../audio/JackServer.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vm {
namespace {

using test::runEventsUntil;

constexpr std::uint32_t kRxStream = 0x04000009;
constexpr std::uint32_t kTxStream = 0x84000001;
constexpr std::uint32_t kPacketBytes = sim::kOpusFrames * 4;
// The level the application plays at without a saved volume: 80 %.
constexpr double kVolumeDb = -1.9382;

double decibels(double rms) { return 20 * std::log10(std::max(rms, 1e-12)); }

std::size_t firstLoud(const std::vector<float>& x, float above) {
    const auto it = std::find_if(x.begin(), x.end(), [&](float s) { return std::fabs(s) > above; });
    return std::size_t(it - x.begin());
}

struct Placement {
    const char* name;
    bool ownNamespace;
};
void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

class AppJackAudio : public test::ConnectingFixture,
                     public ::testing::WithParamInterface<Placement> {
protected:
    void SetUp() override {
        ConnectingFixture::SetUp();
        if (GetParam().ownNamespace) {
            std::string why;
            radioNamespace = sim::RadioNamespace::make(&why);
            if (!radioNamespace) {
                GTEST_SKIP() << "no network namespace for the radio here: " << why;
            }
            // The radio binds the stream port the application binds too: it is another host.
            sim::SimRadioOptions options;
            options.address = sim::RadioNamespace::kRadioAddress;
            options.udpPort = 4991;
            sim.reset();
            radioNamespace->inside([&] { sim = sim::SimRadio::start(options); });
            ASSERT_TRUE(sim);
            sim->scriptStartupReplies();
        }
        ASSERT_TRUE(jack.start()) << jack.error();
        AudioBackend::setShared(nullptr);  // the application makes PortAudio itself
    }
    void TearDown() override {
        listener.stop();
        ConnectingFixture::TearDown();
        controller.reset();
        // PortAudio lets go of the server when its last stream has closed, which may be after the
        // backend and on another thread; the server stops only once PortAudio's client has left,
        // since PortAudio aborts when the server goes away under a client that is closing.
        const std::weak_ptr<AudioBackend> backend = AudioBackend::sharedIfStarted();
        AudioBackend::shutdownShared();
        EXPECT_TRUE(runEventsUntil([&] { return backend.expired(); }))
            << "the audio backend still held after the program ended";
        EXPECT_TRUE(jack.waitForClientToLeave("PortAudio", std::chrono::seconds(30)))
            << jack.error();
        jack.stop();
        sim.reset();
        radioNamespace.reset();
    }

    // The JACK device chosen in one of the Audio tab's pop-ups, as the operator does.
    void chooseJack(const char* popUp) {
        auto& devices = prefsControl<PopUpButton>(popUp);
        for (int i = 0; i < devices.count(); ++i) {
            if (devices.itemData(i).toString().startsWith("JACK")) {
                devices.selectItemAtIndex(i);
                emit devices.action();
                return;
            }
        }
        FAIL() << "PortAudio lists no JACK device in " << popUp;
    }

    // Launches with remote audio on and the JACK devices chosen, opens the radio, answers the
    // engine's two stream requests and starts the listener; the engine, playing.
    std::shared_ptr<VMRemoteAudioHandler> startRemoteAudio(double toneHz = 0,
                                                           float toneAmplitude = 0) {
        Defaults::standard().set("remote_audio", PlistValue(1));
        launch();
        // The Audio tab joins the sound system, as when the operator opens it to choose devices.
        controller->rooms().prefsWindow->selectTab(PreferencesWindow::audioTab);
        controller->rooms().prefsWindow->show();
        EXPECT_TRUE(
            runEventsUntil([&] { return controller->rooms().remoteAudio->audioSystemReady(); }));
        chooseJack("audioOutputDevicesPopup");
        chooseJack("audioInputDevicesPopup");
        const std::string clientSide =
            GetParam().ownNamespace ? sim::RadioNamespace::kClientAddress : "127.0.0.1";
        EXPECT_TRUE(sim->announce({clientSide, controller->rooms().radioFactory->localPort()}));
        EXPECT_TRUE(runEventsUntil(
            [&] { return !controller->rooms().radioFactory->availableRadioInstances().empty(); }));
        const auto record = controller->rooms().radioFactory->availableRadioInstances().front();
        EXPECT_TRUE(test::ProgramRig::connectToDoroRadio(*controller, record, sim->address(),
                                                         sim->commandPort(), false));
        EXPECT_TRUE(runEventsUntil([&] { return controller->state().radioStartupComplete; }));
        EXPECT_TRUE(runEventsUntil([&] {
            return sent("stream create type=remote_audio_rx compression=opus") &&
                   sent("stream create type=remote_audio_tx");
        }));
        sim->sendStatus(
            fmt::format("stream 0x{:08X} type=remote_audio_rx compression=opus", kRxStream));
        sim->sendStatus(
            fmt::format("stream 0x{:08X} type=remote_audio_tx compression=opus", kTxStream));
        // A first stream packet: the application sends nothing to the radio before one came.
        sim->sendMeters({{1, 0}});
        std::shared_ptr<VMRemoteAudioHandler> engine;
        EXPECT_TRUE(runEventsUntil([&] {
            engine = controller->rooms().remoteAudio->audioHandler;
            return engine && engine->playback() && engine->output() &&
                   engine->output()->isPlaying() && engine->remoteAudioTxStream() &&
                   engine->microphone();
        }));
        // The volume saved (80 % when nothing is) reaches the engine shortly after switching on.
        EXPECT_TRUE(runEventsUntil([&] { return engine && engine->outputVolume() == 0.8f; }));
        EXPECT_TRUE(listener.start(toneHz, toneAmplitude)) << listener.error;
        return engine;
    }

    // Sends the packets one server cycle after another, keeping the radio 80 ms ahead of what
    // has been played, while the listener records. When the listener's cycles stop coming (a
    // client before it in the server's graph no longer finishes its cycle), nothing more is
    // played: the playing ends with a failure rather than waiting for ever.
    // Returns the under-runs counted while packets came (the end of the stream makes one more).
    std::uint64_t play(VMRemoteAudioHandler& engine, const std::vector<std::string>& packets) {
        const auto playback = engine.playback();
        const auto cycle = [&] {
            if (listener.waitCycle(std::chrono::seconds(5))) {
                return true;
            }
            ADD_FAILURE() << "the listener had no cycle of the server for 5 s; server log:\n"
                          << jack.serverLog();
            return false;
        };
        std::uint64_t sentBytes = 0;
        listener.record(true);
        for (std::size_t next = 0; next < packets.size();) {
            if (!cycle()) {
                listener.record(false);
                return playback->underRuns();
            }
            const std::uint64_t played = playback->bytesWritten() - playback->fillCount();
            while (next < packets.size() && sentBytes < played + 8 * kPacketBytes) {
                EXPECT_TRUE(sim->sendOpus(kRxStream, packets[next++]));
                sentBytes += kPacketBytes;
            }
        }
        const std::uint64_t underRuns = playback->underRuns();
        // The last packets' audio leaves the ports.
        for (int n = 0; n < 20 && cycle(); ++n) {
        }
        listener.record(false);
        return underRuns;
    }

    std::unique_ptr<sim::RadioNamespace> radioNamespace;
    test::JackServer jack;
    test::JackListener listener;
};

// A 440 Hz tone of amplitude 0.25 (-15 dBFS) leaves both ports at that level less the volume's
// 80 %, within 1 dB, at 440 Hz, and no 5 ms block of it after the first second is silent.
TEST_P(AppJackAudio, TheRadiosToneLeavesTheOutputPortsAsSent) {
    const auto engine = startRemoteAudio();
    ASSERT_TRUE(engine);
    sim::SimOpusEncoder encoder;
    const std::uint64_t underRuns = play(*engine, encoder.tone(440, 400, 0.25));
    const double rate = listener.sampleRate();
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        const auto recorded = listener.channel(c);
        const std::size_t start = firstLoud(recorded, 0.05f) + std::size_t(rate);
        ASSERT_LT(start + std::size_t(2 * rate), recorded.size())
            << "2 s of tone after the first; first loud at " << firstLoud(recorded, 0.05f)
            << ", under-runs " << engine->playback()->underRuns() << ", trimmed "
            << engine->playback()->framesTrimmed() << ", late " << engine->playback()->lateDrops();
        const std::vector<float> tone(recorded.begin() + std::ptrdiff_t(start),
                                      recorded.begin() + std::ptrdiff_t(start + 2 * rate));
        EXPECT_NEAR(decibels(sim::rmsLevel(tone)), decibels(0.25 / std::sqrt(2.0)) + kVolumeDb,
                    1.0);
        EXPECT_NEAR(sim::medianToneFrequency(tone, rate), 440, 1);
        const std::size_t block = std::size_t(rate * 0.005);
        for (std::size_t b = 0; b + block <= tone.size(); b += block) {
            const std::vector<float> five(tone.begin() + std::ptrdiff_t(b),
                                          tone.begin() + std::ptrdiff_t(b + block));
            ASSERT_GT(decibels(sim::rmsLevel(five)), -40.0)
                << "silent 5 ms block at " << double(b) / rate << " s; under-runs " << underRuns
                << ", trimmed " << engine->playback()->framesTrimmed() << ", late "
                << engine->playback()->lateDrops() << ", server xruns " << listener.xruns();
        }
    }
    // A busy machine may hold the decoding back past the ring's small margin (an under-run, which
    // the concealment carries over): only the silent blocks above are the test's to count.
    EXPECT_EQ(engine->overRuns(), 0u);
    if (!GetParam().ownNamespace) {
        // The application's own microphone packets came back on the radio's port, and were
        // dropped rather than decoded.
        EXPECT_GT(engine->remoteAudioTxStream()->transmitPacketsDropped(), 0u);
    }
}

// Bursts of 10 ms of a 1 kHz tone every 150 ms: each leaves the port once, about 10 ms long.
TEST_P(AppJackAudio, EachBurstLeavesThePortOnceAboutItsOwnLength) {
    const auto engine = startRemoteAudio();
    ASSERT_TRUE(engine);
    constexpr int kBursts = 20;
    constexpr int kEvery = 15;
    sim::SimOpusEncoder encoder;
    const std::vector<std::int16_t> silence(sim::kOpusFrames * 2, 0);
    const auto burst = sim::toInt16(sim::stereoTone(1000, sim::kOpusRate, sim::kOpusFrames, 0.5));
    std::vector<std::string> packets;
    for (int p = 0; p < kBursts * kEvery + kEvery; ++p) {
        const bool loud = p % kEvery == kEvery - 1 && p / kEvery < kBursts;
        packets.push_back(encoder.encode(loud ? burst.data() : silence.data()));
    }
    play(*engine, packets);
    const auto left = listener.channel(0);
    const double rate = listener.sampleRate();
    // A burst is a run of loud samples whose gaps (the tone's zero crossings) are under 2 ms.
    // A cycle the server lost (an xrun: some client, perhaps this test's own, not finished in
    // time) cuts what the port carried then; bursts within a few periods of one are heard but
    // not measured, and each xrun may have split or swallowed one burst.
    const std::vector<std::size_t> xruns = listener.xrunFrames();
    const auto margin = std::size_t(0.05 * rate);
    const auto nearXrun = [&](std::size_t from, std::size_t to) {
        return std::any_of(xruns.begin(), xruns.end(), [&](std::size_t at) {
            return at + margin >= from && at <= to + margin;
        });
    };
    std::vector<double> lengthsMs;
    std::size_t cut = 0;
    std::string bursts;
    const auto gap = std::size_t(0.002 * rate);
    for (std::size_t i = 0; i < left.size();) {
        if (std::fabs(left[i]) <= 0.05f) {
            ++i;
            continue;
        }
        std::size_t end = i;
        for (std::size_t j = i; j < left.size() && j <= end + gap; ++j) {
            if (std::fabs(left[j]) > 0.05f) {
                end = j;
            }
        }
        const double ms = double(end + 1 - i) * 1000 / rate;
        const bool measured = !nearXrun(i, end);
        if (measured) {
            lengthsMs.push_back(ms);
        } else {
            ++cut;
        }
        bursts += fmt::format(" {:.3f} s ({:.1f} ms{})", double(i) / rate, ms,
                              measured ? "" : ", by an xrun");
        i = end + 1;
    }
    const auto playback = engine->playback();
    const std::string heard = fmt::format(
        "each burst heard once; heard at{}; under-runs {}, late {}, over-runs {}, trimmed {}, "
        "server xruns {} ({} while recording)",
        bursts, playback->underRuns(), playback->lateDrops(), playback->overRuns(),
        playback->framesTrimmed(), listener.xruns(), xruns.size());
    if (xruns.empty()) {
        EXPECT_EQ(lengthsMs.size(), std::size_t(kBursts)) << heard;
    } else {
        EXPECT_GE(lengthsMs.size() + cut + xruns.size(), std::size_t(kBursts)) << heard;
        EXPECT_LE(lengthsMs.size(), std::size_t(kBursts)) << heard;
        EXPECT_LE(cut, 2 * xruns.size()) << heard;
    }
    for (const double ms : lengthsMs) {
        EXPECT_NEAR(ms, 10, 3) << heard;
    }
}

// The computer's microphone reaches the radio: a 1 kHz tone of amplitude 0.25 played into the
// application's input ports is what the radio decodes from 100 transmit packets a second, none
// lost. The radio must have its own stream port for that (on loopback the application's packets
// come back to itself), so only in its own namespace.
class AppJackMicrophone : public AppJackAudio {};

TEST_P(AppJackMicrophone, TheMicrophoneReachesTheRadio) {
    const auto engine = startRemoteAudio(1000, 0.25f);
    ASSERT_TRUE(engine);
    // 3 s of transmit audio at 24000 Hz stereo, decoded by the radio.
    const auto transmitted = [&] { return sim->transmitAudio(kTxStream); };
    ASSERT_TRUE(sim->waitForDatagramCount(350, std::chrono::seconds(20)));
    std::vector<std::uint8_t> counts;
    for (const auto& datagram : sim->datagrams()) {
        const auto packet = sim::readStreamPacket(datagram.bytes);
        if (packet && packet->streamId == kTxStream) {
            counts.push_back(packet->packetCount);
        }
    }
    ASSERT_GE(counts.size(), 300u);
    for (std::size_t i = 1; i < counts.size(); ++i) {
        ASSERT_EQ(counts[i], (counts[i - 1] + 1) % 16)
            << "packet " << i << " follows its forerunner";
    }
    const auto pcm = transmitted();
    std::vector<float> left;
    for (std::size_t i = 0; i < pcm.size(); i += 2) {
        left.push_back(float(pcm[i]) / 32768.0f);
    }
    const std::size_t start = firstLoud(left, 0.05f) + sim::kOpusRate / 2;
    ASSERT_LT(start + 2 * sim::kOpusRate, left.size());
    const std::vector<float> tone(left.begin() + std::ptrdiff_t(start),
                                  left.begin() + std::ptrdiff_t(start + 2 * sim::kOpusRate));
    EXPECT_NEAR(decibels(sim::rmsLevel(tone)), decibels(0.25 / std::sqrt(2.0)), 1.0);
    EXPECT_NEAR(sim::medianToneFrequency(tone, sim::kOpusRate), 1000, 2);
}

const auto placementName = [](const auto& param) { return std::string(param.param.name); };
INSTANTIATE_TEST_SUITE_P(Radio, AppJackAudio,
                         ::testing::Values(Placement{"OnLoopback", false},
                                           Placement{"InItsOwnNamespace", true}),
                         placementName);
INSTANTIATE_TEST_SUITE_P(Radio, AppJackMicrophone,
                         ::testing::Values(Placement{"InItsOwnNamespace", true}), placementName);

}  // namespace
}  // namespace vm
