// What programs play into the DAX transmit sink, on its way to the simulated radio: nothing while
// this client does not transmit DAX audio, the first block played once it keys, what is held sent
// when it unkeys and nothing after, every frame at the radio's rate however the graph hands them
// over, and nothing but finite samples within full scale, with a log line at most once a second
// when some had to be repaired.
#include "AudioSessionSupport.h"

#include "audio/DAXAudio.h"
#include "audio/DaxTransmitBuffer.h"
#include "audio/DaxTransmitFeed.h"
#include "objects/Slice.h"
#include "platform/core/DispatchClock.h"
#include "platform/core/NotificationCenter.h"
#include "radio/RadioTransmitSettings.h"
#include "support/LogCapture.h"
#include "support/sim/SimDax.h"
#include "support/sim/SimLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace vm {
namespace {

using test::waitFor;

constexpr std::uint32_t kBlock = 480;  // frames a block, as a sound server's quantum might be

// A block whose left and right samples are all `value`.
std::vector<float> block(float value) { return std::vector<float>(2 * kBlock, value); }

class DaxTransmitFeedSession : public ::testing::Test {
protected:
    void SetUp() override {
        session.sim->answerDaxCommands();
        // Slice 0 transmits on DAX channel 1; its stream's transmit side is on.
        ASSERT_TRUE(session.sim->sendStatus(sim::sliceStatus(0, "in_use=1 tx=1")));
        ASSERT_TRUE(waitFor([&] { return session.radio->sliceAt(0) != nullptr; }));
        session.radio->sliceAt(0)->setSliceDax(1);
        ASSERT_TRUE(session.sim->waitForCommand("slice set 0 dax=1"));
        EventSubscription created = session.radio->events().daxStreamCreated.subscribe(
            [&](const std::shared_ptr<DAXAudio>& made) { stream = made; });
        DAXAudio::create(session.radio, 1);
        // The channel too: the transmit command names it.
        ASSERT_TRUE(waitFor([&] {
            return stream && stream->slice() && stream->txStreamId() &&
                   stream->daxChannel().value_or(0) == 1;
        }));
        created.cancel();
        // The rest of the stream's first status ("dax_tx=0") is stored on the main queue.
        test::mainQueueBarrier();
        stream->setTransmitEnabled(true);
        ASSERT_TRUE(session.sim->waitForCommand("dax audio set 1 tx=1"));
        feed->setStream(stream);
        feed->setRadio(session.radio);
        ASSERT_TRUE(session.sim->sendStatus("transmit dax=1"));
        ASSERT_TRUE(waitFor([&] { return session.radio->txDaxEnabled() == Number(1); }));
    }
    void TearDown() override {
        session.radio->transmitSettings().setTxState(0);
        feed->setRadio(nullptr);
    }
    void play(const std::vector<float>& samples) {
        feed->capture(samples.data(), std::uint32_t(samples.size() / 2), 0);
    }
    // What the radio received; waits for `samples` of it.
    std::vector<float> received(std::size_t samples) {
        EXPECT_TRUE(waitFor([&] { return audio().size() >= samples; }))
            << audio().size() << " samples of " << samples
            << " tx=" << stream->transmitEnabled().value_or(-1)
            << " slice=" << bool(stream->slice()) << " open=" << feed->isOpen()
            << " sent=" << feed->framesSent();
        return audio();
    }
    std::vector<float> audio() const {
        return session.sim->daxTransmitAudio(sim::SimDax::transmitStreamId(1));
    }

    test::AudioSession session{true};
    std::shared_ptr<DAXAudio> stream;
    std::shared_ptr<DaxTransmitFeed> feed = std::make_shared<DaxTransmitFeed>();
};

TEST_F(DaxTransmitFeedSession, NothingGoesUntilThisClientKeysThenItsFirstBlock) {
    play(block(0.25f));  // the radio's source is DAX, but nobody keyed it
    EXPECT_FALSE(feed->isOpen());
    session.radio->transmitSettings().setTxState(1);  // the transmit button, or a CAT PTT
    EXPECT_TRUE(feed->isOpen()) << "open as the key is set";
    play(block(0.5f));
    // Released: what is held goes at once. The block after the key is the first the radio hears:
    // the one before it never left.
    session.radio->transmitSettings().setTxState(0);
    EXPECT_EQ(received(2 * kBlock), block(0.5f));

    // Nothing goes again. Keyed once more, the new block is the next the radio hears.
    play(block(0.125f));
    session.radio->transmitSettings().setTxState(1);
    play(block(-0.5f));
    session.radio->transmitSettings().setTxState(0);
    EXPECT_EQ(received(4 * kBlock), [] {
        auto both = block(0.5f);
        const auto second = block(-0.5f);
        both.insert(both.end(), second.begin(), second.end());
        return both;
    }());
}

TEST_F(DaxTransmitFeedSession, OnlyWhileTheSourceIsDaxAndTheRadioTransmitsForThisClient) {
    // The radio keyed for another client, then for this one (a PTT input of the radio).
    const std::string own = session.radio->clientHandle().value_or("");
    ASSERT_FALSE(own.empty());
    ASSERT_TRUE(session.sim->sendStatus("interlock state=TRANSMITTING tx_client_handle=0x7777"));
    ASSERT_TRUE(waitFor([&] { return session.radio->interlockState() == Number(5); }));
    EXPECT_FALSE(feed->isOpen());
    play(block(0.25f));
    ASSERT_TRUE(session.sim->sendStatus("interlock tx_client_handle=" + own));
    ASSERT_TRUE(waitFor([&] { return feed->isOpen(); }));
    play(block(0.5f));
    ASSERT_TRUE(session.sim->sendStatus("interlock state=READY"));
    ASSERT_TRUE(waitFor([&] { return !feed->isOpen(); }));
    EXPECT_EQ(received(2 * kBlock), block(0.5f));

    // Keyed with the microphone as the source: the sink's audio is not the radio's.
    ASSERT_TRUE(session.sim->sendStatus("transmit dax=0"));
    ASSERT_TRUE(waitFor([&] { return session.radio->txDaxEnabled() == Number(0); }));
    session.radio->transmitSettings().setTxState(1);
    EXPECT_FALSE(feed->isOpen());
    play(block(0.25f));
    session.radio->transmitSettings().setTxDaxEnabled(1);
    EXPECT_TRUE(feed->isOpen());
    play(block(-0.5f));
    session.radio->transmitSettings().setTxState(0);
    auto expected = block(0.5f);
    const auto second = block(-0.5f);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(received(4 * kBlock), expected);
}

// A microphone PTT with the radio's interlock keyed for this client; at the unkey the source goes
// back to DAX before the interlock reports the unkey: nothing leaves until a later keying.
TEST_F(DaxTransmitFeedSession, NothingLeavesAfterTheUnkeyWhileTheInterlockCatchesUp) {
    const std::string own = session.radio->clientHandle().value_or("");
    ASSERT_FALSE(own.empty());
    session.radio->transmitSettings().setTxDaxEnabled(0);
    session.radio->transmitSettings().setTxState(1);
    ASSERT_TRUE(session.sim->sendStatus("interlock state=TRANSMITTING tx_client_handle=" + own));
    ASSERT_TRUE(waitFor([&] { return session.radio->interlockState() == Number(5); }));
    EXPECT_FALSE(feed->isOpen()) << "the microphone transmits";

    session.radio->transmitSettings().setTxState(0);
    session.radio->transmitSettings().setTxDaxEnabled(1);  // the source given back
    EXPECT_FALSE(feed->isOpen());
    play(block(0.25f));
    for (const char* state : {"UNKEY_REQUESTED", "TRANSMITTING"}) {
        ASSERT_TRUE(session.sim->sendStatus(std::string("interlock state=") + state));
        test::mainQueueBarrier();
        EXPECT_FALSE(feed->isOpen()) << state;
        play(block(0.25f));
    }
    // Seen unkeyed, a keying by the radio's interlock for this client opens the feed again.
    ASSERT_TRUE(session.sim->sendStatus("interlock state=READY"));
    ASSERT_TRUE(session.sim->sendStatus("interlock state=TRANSMITTING"));
    ASSERT_TRUE(waitFor([&] { return feed->isOpen(); }));
    play(block(0.5f));
    ASSERT_TRUE(session.sim->sendStatus("interlock state=READY"));
    EXPECT_EQ(received(2 * kBlock), block(0.5f));
}

// Blocks played without pause on another thread, keyed and unkeyed again and again: once the
// unkey has returned (its command not yet queued), no frame more is handed to the stream. Every
// other round unkeys only once a frame has left, so that unkeys land while blocks are flowing
// however the two threads are scheduled.
TEST_F(DaxTransmitFeedSession, NoFrameLeavesOnceTheUnkeyHasReturned) {
    std::atomic<bool> playing{true};
    std::thread player([&] {
        const auto samples = block(0.25f);
        while (playing) {
            play(samples);
        }
    });
    for (int round = 0; round < 200 && !HasFailure(); ++round) {
        const std::uint64_t beforeKey = feed->framesSent();
        session.radio->transmitSettings().setTxState(1);
        if (round % 2 == 0) {
            EXPECT_TRUE(waitFor([&] { return feed->framesSent() > beforeKey; }))
                << "round " << round;
        } else {
            std::this_thread::yield();
        }
        session.radio->transmitSettings().setTxState(0);
        const std::uint64_t atUnkey = feed->framesSent();
        std::this_thread::yield();
        EXPECT_EQ(feed->framesSent(), atUnkey) << "round " << round;
    }
    playing = false;
    player.join();
}

TEST_F(DaxTransmitFeedSession, OnlyFiniteSamplesWithinFullScaleLeaveTheProgram) {
    test::LogCapture log;
    const auto start = DispatchClock::now();
    session.radio->transmitSettings().setTxState(1);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const std::vector<float> bad{std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN(),
                                 kInf,
                                 -kInf,
                                 50.0f,
                                 -50.0f,
                                 2.9e38f,
                                 -1.0000001f,
                                 1.0f,
                                 -0.75f,
                                 std::numeric_limits<float>::denorm_min(),
                                 0.0f};
    const std::vector<float> sent{
        0, 0, 0, 0, 1, -1, 1, -1, 1, -0.75f, std::numeric_limits<float>::denorm_min(), 0};
    play(bad);
    session.radio->transmitSettings().setTxState(0);
    EXPECT_EQ(received(bad.size()), sent);
    EXPECT_EQ(feed->samplesRepaired(), 8u);
    const auto lines = [&] {
        const auto all = log.lines();
        return std::count_if(all.begin(), all.end(), [](const std::string& l) {
            return l.starts_with("DaxTransmitFeed:capture:");
        });
    };
    EXPECT_TRUE(log.contains(
        "DaxTransmitFeed:capture:[4] samples not finite sent as silence, [4] held at full scale"));

    // A buffer of random bit patterns: still nothing but audio, and one line a second at most.
    std::vector<float> noise(2 * 4096);
    std::uint32_t bits = 58;
    for (float& sample : noise) {
        bits = bits * 1664525u + 1013904223u;
        std::memcpy(&sample, &bits, sizeof sample);
    }
    session.radio->transmitSettings().setTxState(1);
    play(noise);
    play(noise);
    session.radio->transmitSettings().setTxState(0);
    const auto all = received(bad.size() + 2 * noise.size());
    EXPECT_TRUE(std::all_of(all.begin(), all.end(),
                            [](float s) { return std::isfinite(s) && std::fabs(s) <= 1.0f; }));
    // One line, and one more for each second a loaded machine took over the three buffers.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(DispatchClock::now() - start);
    const auto logged = lines();
    EXPECT_GE(logged, 1);
    EXPECT_LE(logged, 1 + seconds.count());
    DispatchClock::advance(std::chrono::seconds(1));
    session.radio->transmitSettings().setTxState(1);
    play(bad);
    session.radio->transmitSettings().setTxState(0);
    EXPECT_EQ(lines(), logged + 1) << "a second later";
}

// Half a second played at once, as a graph that stalled hands over what it owes: the radio
// receives every frame, in order, at its own rate (each packet no sooner than its time since the
// first: a packet's time each, with a tenth of a second for a late first arrival on a busy
// machine), and every frame read is sent.
TEST_F(DaxTransmitFeedSession, EveryFrameReachesTheRadioInOrderAtItsRate) {
    constexpr std::uint32_t kFrames = 12000;
    std::vector<float> counting(2 * kFrames);
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        counting[2 * f] = counting[2 * f + 1] = float(f) / kFrames;
    }
    session.radio->transmitSettings().setTxState(1);
    for (std::uint32_t f = 0; f < kFrames; f += kBlock) {
        feed->capture(counting.data() + 2 * f, std::min(kBlock, kFrames - f), 0);
    }
    // The frames of a last packet that is not whole go as the transmission ends.
    EXPECT_TRUE(
        waitFor([&] { return feed->framesSent() + DaxTransmitBuffer::kPacketFrames > kFrames; }));
    session.radio->transmitSettings().setTxState(0);
    EXPECT_EQ(received(counting.size()), counting);
    EXPECT_EQ(feed->framesRead(), kFrames);
    EXPECT_EQ(feed->framesSent(), kFrames);
    EXPECT_EQ(feed->framesDropped(), 0u);
    const auto arrivals = session.sim->daxTransmitArrivals(sim::SimDax::transmitStreamId(1));
    ASSERT_FALSE(arrivals.empty());
    std::size_t before = 0;
    for (const auto& arrival : arrivals) {
        const double since = std::chrono::duration<double>(arrival.at - arrivals[0].at).count();
        const double due = double(before) / DAXAudio::kSampleRate -
                           double(DaxTransmitBuffer::kPacketFrames) / DAXAudio::kSampleRate;
        EXPECT_GE(since, due - 0.1) << "the radio got frame " << before << " too soon";
        before += arrival.frames;
    }
}

}  // namespace
}  // namespace vm
