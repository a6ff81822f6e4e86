// A DAX channel's way to the sound server without one: the receive ring held at its fill by the
// rate control while the radio's clock drifts, steps in the fill absorbed by the rate (a pause of
// the server's stream among them), its start, its restart after a long pause and a short period;
// and a V3 radio's DAX stream, asked for and fed by the simulated radio, reaching it.
#include "AudioSessionSupport.h"

#include "audio/DAXAudio.h"
#include "audio/DaxReceiveFeed.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "support/SanitizerBuild.h"
#include "support/sim/SimAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <optional>

namespace vm {
namespace {

constexpr std::uint32_t kDaxRate = DAXAudio::kSampleRate;
constexpr std::uint32_t kDaxPacket = 128;  // frames a DAX packet, as the radio sends them
constexpr std::uint32_t kDaxPeriod = 512;  // frames the server takes a period at the DAX rate

// Counts exact in a float, and far more than any step.
constexpr std::uint32_t kCountModulo = 1u << 22;

// The simulations below drive the feed from one thread, for half an hour of audio: a minute of
// computing under ThreadSanitizer, which has no race to find in them.
#define VM_SKIP_ONE_THREAD_SIMULATION_UNDER_TSAN()                             \
    do {                                                                       \
        if (VM_THREAD_SANITIZER_BUILD) {                                       \
            GTEST_SKIP() << "one thread: nothing for ThreadSanitizer to find"; \
        }                                                                      \
    } while (false)

// `frames` stereo frames whose samples count on from `first` (left and right the same), modulo
// kCountModulo.
StreamFrame counting(std::uint32_t first, std::uint32_t frames) {
    auto bytes = std::make_shared<Bytes>(std::size_t(frames) * 8, '\0');
    auto* samples = reinterpret_cast<float*>(bytes->data());
    for (std::uint32_t f = 0; f < frames; ++f) {
        samples[2 * f] = samples[2 * f + 1] = float((first + f) % kCountModulo);
    }
    return {bytes, frames, 4, bytes->data()};
}

struct DriftCase {
    const char* name;
    double ppm;  // the radio's clock against the server's
};
void PrintTo(const DriftCase& c, std::ostream* out) { *out << c.name; }

class DaxFill : public ::testing::TestWithParam<DriftCase> {};

// Half an hour of the radio's packets and the server's periods on one simulated time line: the
// server takes its period at the rate the feed answers (its resampler), the radio sends on its own
// clock. While the loop learns the drift the fill stays within 15 ms of the target; after ten
// minutes within a packet and a millisecond of it, at the radio's rate, with no gap and no dropped
// packet.
TEST_P(DaxFill, TheRateControlHoldsTheFillWhileTheClocksDrift) {
    VM_SKIP_ONE_THREAD_SIMULATION_UNDER_TSAN();
    DaxReceiveFeed feed(kDaxRate);
    feed.restarted();
    const double packetSeconds = kDaxPacket / (kDaxRate * (1 + GetParam().ppm * 1e-6));
    const double periodSeconds = double(kDaxPeriod) / kDaxRate;
    std::vector<float> out(kDaxPeriod * 4);
    double rate = 1.0, owed = 0, nextPacket = 0;
    std::uint32_t sent = 0;
    double lowest = 1e9, highest = -1e9, rateSum = 0, furthest = 0;
    int rates = 0;
    for (double now = 0; now < 1800; now += periodSeconds) {
        for (; nextPacket <= now; nextPacket += packetSeconds) {
            feed.streamReceive(counting(sent, kDaxPacket));
            sent += kDaxPacket;
        }
        owed += kDaxPeriod * rate;  // the resampler asks for the period's worth at this rate
        const auto frames = std::uint32_t(owed);
        owed -= frames;
        rate = feed.render(out.data(), frames);
        const double difference = double(feed.periodFillFrames()) - double(feed.targetFrames());
        if (feed.framesPlayed() > 0) {
            furthest = std::max(furthest, std::fabs(difference));
        }
        if (now > 600) {
            lowest = std::min(lowest, difference);
            highest = std::max(highest, difference);
            rateSum += rate;
            ++rates;
        }
    }
    EXPECT_LT(furthest, 0.015 * kDaxRate);
    const double slack = kDaxPacket + kDaxRate / 1000.0;
    EXPECT_GT(lowest, -slack);
    EXPECT_LT(highest, slack);
    // The server takes the radio's frames at the radio's rate.
    EXPECT_NEAR((rateSum / rates - 1) * 1e6, GetParam().ppm, 5);
    EXPECT_EQ(feed.shortPeriods(), 0u);
    EXPECT_EQ(feed.droppedPackets(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Clocks, DaxFill,
                         ::testing::Values(DriftCase{"RadioFast", 100},
                                           DriftCase{"RadioSlow", -100}, DriftCase{"Equal", 0}),
                         [](const auto& test) { return std::string(test.param.name); });

struct StepCase {
    const char* name;
    double stallSeconds;      // the server takes nothing for this long
    bool reported;            // and says so: its graph passed over that time (cyclesMissed)
    double lostSeconds;       // the radio's packets lost for this long
    std::uint32_t newPeriod;  // the server's period from then on (another stream joined)
    std::uint64_t skips;      // times the fill went beyond the headroom
    double givenUp;           // the delay given up for it, seconds: what the step left over
    bool restart = false;     // the server paused the stream for the stall and restarted it
};
void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class DaxStep : public ::testing::TestWithParam<StepCase> {};

// Two simulated minutes, the radio 50 ppm fast, then the step and twenty-five minutes more. The
// audio never goes back, and skips ahead only by what was given up or lost. A stall the server
// reports (its graph passed over that time, and the recorders lost it) is given up in the period
// after it, so the fill is back at the target at once; so is a pause of the server's stream (a
// recorder linking, the graph set up anew). What else leaves the fill over the target (a stall
// the server does not report, a shorter period) is given up once its window has seen it stay, and
// what leaves it under (packets lost, a longer period) is made up by the rate alone. The rate stays
// within the proportional term's reach of what it was (within 200 ppm of 1 five seconds after,
// never beyond 1,000 ppm), and the drift estimate is not wound up by it: in the end the fill is
// back at the target and the rate at the radio's. Only a stall longer than the headroom that the
// server does not report skips, once, and says so in the log.
TEST_P(DaxStep, AStepInTheFillLeavesNoDelayBehind) {
    VM_SKIP_ONE_THREAD_SIMULATION_UNDER_TSAN();
    const StepCase& step = GetParam();
    std::vector<std::string> logged;
    const LogSink previous = setLogSink([&](std::string_view line) {
        if (line.starts_with("DaxReceiveFeed:")) {
            logged.emplace_back(line);
        }
    });
    DaxReceiveFeed feed(kDaxRate);
    feed.restarted();
    constexpr double kStepAt = 120, kEnd = kStepAt + 1500;
    const double packetSeconds = kDaxPacket / (kDaxRate * (1 + 50e-6));
    const auto splice = std::uint32_t(kDaxRate * DaxReceiveFeed::kSpliceSeconds);
    const auto halfWindow = double(kDaxRate * DaxReceiveFeed::kMatchSeconds / 2);
    std::vector<float> out(kDaxPeriod * 8);
    double rate = 1.0, owed = 0, nextPacket = 0, now = 0;
    std::uint32_t sent = 0, lost = 0, period = kDaxPeriod;
    double furthest = 0, afterFive = 0, lastRates = 0;
    int lastCount = 0;
    bool stepped = false;
    std::optional<double> fillAfter;  // the fill the first period after the step left
    // The radio's frames count on: the output goes back where frames were played twice, and
    // ahead where frames were skipped, given up or lost. Where frames were given up, the period
    // begins with a blend of the two sides of the cut.
    std::optional<std::uint32_t> next;
    double back = 0, ahead = 0;
    while (now < kEnd) {
        for (; nextPacket <= now; nextPacket += packetSeconds) {
            if (stepped && now < kStepAt + step.lostSeconds) {
                lost += kDaxPacket;
            } else {
                feed.streamReceive(counting(sent, kDaxPacket));
            }
            sent += kDaxPacket;
        }
        if (now >= kStepAt && !stepped) {
            stepped = true;
            now += step.stallSeconds;
            if (step.newPeriod) {
                period = step.newPeriod;
            }
            if (step.restart) {
                feed.restarted();
            }
            if (step.reported) {
                feed.cyclesMissed(step.stallSeconds);
            }
            continue;
        }
        owed += period * rate;
        const auto frames = std::uint32_t(owed);
        owed -= frames;
        const std::uint64_t cutBefore = feed.framesCut();
        rate = feed.render(out.data(), frames);
        std::uint32_t first = 0;
        if (const std::uint64_t cut = feed.framesCut() - cutBefore) {
            ahead += double(cut);
            first = splice;
            next.reset();
        }
        for (std::uint32_t f = first; f < frames && feed.framesPlayed() > 0; ++f) {
            const auto value = std::uint32_t(out[2 * f]);
            if (next) {
                const std::uint32_t moved = (value + kCountModulo - *next) % kCountModulo;
                (moved < kCountModulo / 2 ? ahead : back) +=
                    moved < kCountModulo / 2 ? moved : kCountModulo - moved;
            }
            next = (value + 1) % kCountModulo;
        }
        if (stepped && !fillAfter) {
            fillAfter = double(feed.periodFillFrames()) - double(feed.targetFrames());
        }
        furthest = std::max(furthest, std::fabs(rate - 1));
        if (stepped && now > kStepAt + step.stallSeconds + 5) {
            afterFive = std::max(afterFive, std::fabs(rate - 1));
        }
        if (now > kEnd - 200) {
            lastRates += rate;
            ++lastCount;
        }
        now += double(period) / kDaxRate;
    }
    setLogSink(previous);
    EXPECT_LE(furthest * 1e6, 1000);
    EXPECT_LE(afterFive * 1e6, 200);
    EXPECT_EQ(back, 0);
    EXPECT_EQ(ahead, double(feed.framesSkipped() + feed.framesCut() + lost));
    EXPECT_EQ(feed.skips(), step.skips);
    EXPECT_EQ(logged.size(), step.skips) << testing::PrintToString(logged);
    const double slack = kDaxPacket + kDaxRate / 1000.0;
    EXPECT_NEAR(double(feed.framesCut()), step.givenUp * kDaxRate, halfWindow + kDaxPacket);
    if (step.reported || step.restart) {
        // Given up at once: the delay is back where it was in the period after the stall.
        ASSERT_TRUE(fillAfter);
        EXPECT_NEAR(*fillAfter, 0, halfWindow + slack);
    }
    if (step.skips == 0) {
        EXPECT_EQ(feed.framesSkipped(), 0u);
        // Back at the target, the rate the radio's: no wind-up from the step.
        EXPECT_NEAR(double(feed.periodFillFrames()), double(feed.targetFrames()), slack);
        EXPECT_NEAR((lastRates / lastCount - 1) * 1e6, 50, 5);
    } else {
        // Brought back to the target: what the stall left beyond it.
        EXPECT_NEAR(double(feed.framesSkipped()), step.stallSeconds * kDaxRate, kDaxPeriod);
    }
    EXPECT_EQ(feed.shortPeriods(), 0u);
    EXPECT_EQ(feed.droppedPackets(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, DaxStep,
    ::testing::Values(StepCase{"ServerPassesOver80ms", 0.080, true, 0, 0, 0, 0.080},
                      StepCase{"ServerPassesOver400ms", 0.400, true, 0, 0, 0, 0.400},
                      StepCase{"ServerStallsUnreported80ms", 0.080, false, 0, 0, 0, 0.080},
                      StepCase{"ServerStallsUnreported400ms", 0.400, false, 0, 0, 1, 0},
                      StepCase{"PacketsLost25ms", 0, false, 0.025, 0, 0, 0},
                      StepCase{"QuantumShrinks", 0, false, 0, kDaxPeriod / 4, 0,
                               0.75 * kDaxPeriod / kDaxRate},
                      StepCase{"QuantumGrows", 0, false, 0, kDaxPeriod * 2, 0, 0},
                      StepCase{"ServerRestartsTheStream", 0.080, false, 0, 0, 0, 0.080, true}),
    [](const auto& test) { return std::string(test.param.name); });

// The radio's 1 kHz tone through ten stalls of 80 ms, 5 s apart, each reported by the server: the
// tone plays on with no phase step, click or gap (every millisecond within 0.1 rad of the one
// before, a sample moves it by 0.26), at its level, and 5 s after the last stall the fill is
// within a packet and half the match window of where it was before the first.
TEST(DaxStall, AToneCarriesOnThroughStallsAndTheDelayComesBack) {
    VM_SKIP_ONE_THREAD_SIMULATION_UNDER_TSAN();
    DaxReceiveFeed feed(kDaxRate);
    feed.restarted();
    const double packetSeconds = double(kDaxPacket) / kDaxRate;
    const double periodSeconds = double(kDaxPeriod) / kDaxRate;
    std::vector<float> out(kDaxPeriod * 4);
    std::vector<float> played;  // the left channel, from the first period that played
    double rate = 1.0, owed = 0, nextPacket = 0;
    std::uint32_t sent = 0;
    std::optional<double> fillBefore, fillAfter;
    int stalls = 0;
    for (double now = 0; now < 70;) {
        for (; nextPacket <= now; nextPacket += packetSeconds) {
            const auto tone = sim::stereoTone(1000, kDaxRate, kDaxPacket, 0.5, sent);
            auto bytes = std::make_shared<Bytes>(reinterpret_cast<const char*>(tone.data()),
                                                 tone.size() * sizeof(float));
            feed.streamReceive({bytes, kDaxPacket, 4, bytes->data()});
            sent += kDaxPacket;
        }
        if (stalls < 10 && now >= 10 + 5.0 * stalls) {
            if (stalls == 0) {
                fillBefore = double(feed.periodFillFrames());
            }
            ++stalls;
            feed.cyclesMissed(0.080);
            now += 0.080;
            continue;
        }
        owed += kDaxPeriod * rate;
        const auto frames = std::uint32_t(owed);
        owed -= frames;
        rate = feed.render(out.data(), frames);
        for (std::uint32_t f = 0; f < frames && feed.framesPlayed() > 0; ++f) {
            played.push_back(out[2 * f]);
        }
        if (!fillAfter && now >= 10 + 5.0 * 9 + 0.08 + 5) {
            fillAfter = double(feed.periodFillFrames());
        }
        now += periodSeconds;
    }
    ASSERT_EQ(stalls, 10);
    EXPECT_EQ(feed.cuts(), 10u);
    EXPECT_EQ(feed.skips(), 0u);
    ASSERT_TRUE(fillBefore && fillAfter);
    EXPECT_NEAR(*fillAfter, *fillBefore, kDaxPacket + kDaxRate * DaxReceiveFeed::kMatchSeconds / 2);
    const auto block = std::size_t(kDaxRate / 1000);
    double last = 0, largest = 0;
    std::size_t quiet = 0;
    for (std::size_t at = 0; at + block <= played.size(); at += block) {
        std::complex<double> sum;
        for (std::size_t i = at; i < at + block; ++i) {
            sum += double(played[i]) *
                   std::polar(1.0, -2 * std::numbers::pi * 1000 * double(i) / kDaxRate);
        }
        const double phase = std::arg(sum);
        if (at > 0) {
            largest =
                std::max(largest, std::fabs(std::remainder(phase - last, 2 * std::numbers::pi)));
        }
        last = phase;
        quiet += 2 * std::abs(sum) / double(block) < 0.4 ? 1 : 0;
    }
    EXPECT_LT(largest, 0.1);
    EXPECT_EQ(quiet, 0u);
}

TEST(DaxRing, SilenceUntilTheFillThenTheNewestFramesAfterAPause) {
    DaxReceiveFeed feed(kDaxRate);
    std::vector<float> out(kDaxPeriod * 2);
    feed.restarted();
    feed.streamReceive(counting(0, kDaxPacket));
    EXPECT_EQ(feed.render(out.data(), kDaxPeriod), 1.0);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0; }));
    EXPECT_EQ(feed.framesPlayed(), 0u);

    // A second of the radio's audio while nothing records: the ring fills and the rest is dropped,
    // nothing cleared.
    std::uint32_t sent = kDaxPacket;
    for (; sent < kDaxRate * 2; sent += kDaxPacket) {
        feed.streamReceive(counting(sent, kDaxPacket));
    }
    EXPECT_GT(feed.droppedPackets(), 0u);
    // Recording starts: the period begins where the newest frames make the target fill.
    feed.restarted();
    feed.render(out.data(), kDaxPeriod);
    const std::uint32_t held = feed.framesReceived();
    EXPECT_EQ(out[0], float(held - feed.targetFrames()));
    EXPECT_EQ(out[2 * kDaxPeriod - 1], float(held - feed.targetFrames() + kDaxPeriod - 1));
    EXPECT_EQ(feed.fillFrames(), feed.targetFrames() - kDaxPeriod);
}

// The packets come late: the period plays what there is and silence after it, and the source waits
// for a wider fill; the late packets, when they come all at once, are played from the first on,
// none dropped to make the fill.
TEST(DaxRing, AShortPeriodPlaysWhatThereIsWidensTheCushionAndPlaysTheLateFrames) {
    DaxReceiveFeed feed(kDaxRate);
    std::vector<float> out(kDaxPeriod * 2);
    feed.restarted();
    const auto cushion = std::uint32_t(kDaxRate * DaxReceiveFeed::kCushionSeconds);
    std::uint32_t sent = 0;
    for (; sent < kDaxPeriod + cushion; sent += kDaxPacket) {
        feed.streamReceive(counting(sent, kDaxPacket));
    }
    std::vector<float> twice(kDaxPeriod * 4);
    feed.render(out.data(), kDaxPeriod);
    // The radio fell silent and the server asks for two periods: the cushion is less.
    feed.render(twice.data(), 2 * kDaxPeriod);
    EXPECT_EQ(feed.shortPeriods(), 1u);
    EXPECT_EQ(twice[0], float(sent - (kDaxPeriod + cushion) + kDaxPeriod));
    EXPECT_EQ(twice[2 * cushion - 1], twice[0] + float(cushion - 1));
    EXPECT_EQ(twice[2 * cushion], 0.0f);
    EXPECT_EQ(twice.back(), 0.0f);
    const std::uint32_t firstLate = sent;
    feed.streamReceive(counting(sent, kDaxPacket));
    sent += kDaxPacket;
    feed.render(out.data(), kDaxPeriod);
    const std::uint32_t target =
        kDaxPeriod + cushion + std::uint32_t(kDaxRate * DaxReceiveFeed::kCushionStepSeconds);
    EXPECT_EQ(feed.targetFrames(), target);
    EXPECT_EQ(out[0], 0.0f) << "waiting for the wider fill";
    for (; sent < firstLate + target + kDaxRate / 10; sent += kDaxPacket) {
        feed.streamReceive(counting(sent, kDaxPacket));
    }
    feed.render(out.data(), kDaxPeriod);
    EXPECT_EQ(out[0], float(firstLate));
    EXPECT_EQ(out[2 * kDaxPeriod - 1], float(firstLate + kDaxPeriod - 1));
    EXPECT_EQ(feed.framesSkipped(), 0u);
    EXPECT_EQ(feed.shortPeriods(), 1u);
}

// After the short period the wider cushion holds for half a minute; then a step goes again, and the
// delay it held is given up: the target and the fill are where they were before the short period.
TEST(DaxRing, TheWiderCushionRelaxesAfterHalfAMinuteWithoutAShortPeriod) {
    VM_SKIP_ONE_THREAD_SIMULATION_UNDER_TSAN();
    DaxReceiveFeed feed(kDaxRate);
    feed.restarted();
    const double packetSeconds = double(kDaxPacket) / kDaxRate;
    const double periodSeconds = double(kDaxPeriod) / kDaxRate;
    std::vector<float> out(kDaxPeriod * 4);
    std::uint32_t sent = 0;
    double nextPacket = 0;
    std::optional<std::uint32_t> firstTarget;
    for (double now = 0; now < 45; now += periodSeconds) {
        // The radio falls silent for a tenth of a second at 5 s; its packets come late, together.
        if (now < 5 || now > 5.1) {
            for (; nextPacket <= now; nextPacket += packetSeconds) {
                feed.streamReceive(counting(sent, kDaxPacket));
                sent += kDaxPacket;
            }
        }
        feed.render(out.data(), kDaxPeriod);
        if (!firstTarget && feed.framesPlayed() > 0) {
            firstTarget = feed.targetFrames();
        }
        if (now > 6 && now < 30) {
            EXPECT_GT(feed.targetFrames(), *firstTarget) << "at " << now << " s";
        }
    }
    ASSERT_TRUE(firstTarget);
    EXPECT_EQ(feed.shortPeriods(), 1u);
    EXPECT_EQ(feed.targetFrames(), *firstTarget);
    EXPECT_NEAR(double(feed.periodFillFrames()), double(feed.targetFrames()),
                kDaxPacket + kDaxRate * DaxReceiveFeed::kMatchSeconds / 2);
    EXPECT_GT(feed.cuts(), 0u);
    EXPECT_EQ(feed.skips(), 0u);
}

// A radio with the V3 interface sends DAX audio under the class it also uses for uncompressed
// remote audio: the DAX stream of the id takes it.
TEST(DaxSession, AV3RadiosDaxChannelReachesItsStream) {
    test::AudioSession session(true);
    session.sim->answerDaxCommands();
    std::shared_ptr<DAXAudio> stream;
    EventSubscription created = session.radio->events().daxStreamCreated.subscribe(
        [&](const std::shared_ptr<DAXAudio>& made) { stream = made; });
    DAXAudio::create(session.radio, 2);
    ASSERT_TRUE(session.sim->waitForCommand("stream create type=dax_rx dax_channel=2"));
    ASSERT_TRUE(test::waitFor([&] { return stream && stream->daxChannel() == 2; }));
    created.cancel();
    const auto feed = std::make_shared<DaxReceiveFeed>(kDaxRate);
    stream->setDelegate(std::weak_ptr<DaxAudioStreamHandler>(feed));
    ASSERT_TRUE(test::waitFor([&] { return feed->framesReceived() >= kDaxRate / 2; }));
    feed->restarted();
    std::vector<float> out(kDaxPeriod * 2);
    feed->render(out.data(), kDaxPeriod);
    std::vector<float> left(kDaxPeriod);
    for (std::uint32_t f = 0; f < kDaxPeriod; ++f) {
        left[f] = out[2 * f];
    }
    // Channel 2's tone: 2 kHz at half of full scale.
    EXPECT_NEAR(sim::toneFrequency(left, kDaxRate), 2000, 40);
    EXPECT_NEAR(sim::rmsLevel(left), sim::SimDax::kAmplitude / std::sqrt(2.0), 0.02);
    stream->closeStream();
    EXPECT_TRUE(session.sim->waitForCommand("stream remove 0x20000002"));
}

}  // namespace
}  // namespace vm
