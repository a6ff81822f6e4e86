// The DAX transmit buffer on a simulated time line: the graph hands over a cycle of frames at a
// time, now and then late or not at all; the sender comes every millisecond. The radio must
// receive every frame, in order, a packet each packet's time from when the cushion is held.
#include "audio/DaxTransmitBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace vm {
namespace {

constexpr std::uint32_t kRate = 24000;
constexpr std::uint32_t kCycle = 512;  // a 1024-sample quantum at 48 kHz
constexpr std::uint32_t kPacket = DaxTransmitBuffer::kPacketFrames;

DispatchClock::time_point at(double seconds) {
    return DispatchClock::time_point(std::chrono::duration_cast<DispatchClock::duration>(
        std::chrono::duration<double>(seconds)));
}

// What the radio received: each frame's count (left and right the same), and when each packet
// left.
struct Received {
    std::vector<float> frames;
    std::vector<double> sentAt;
    std::vector<std::uint32_t> packetFrames;
};

// The graph's cycles, each `kCycle` frames counting on from where the last left off, handed over
// in four parts (as PipeWire hands a sink a cycle in buffers of its own size) at the times given;
// the sender every millisecond from 0 to `until`, just after the last cycle here: the graph goes on
// handing over cycles for as long as the program plays.
Received run(DaxTransmitBuffer& buffer, const std::vector<double>& cycles, double until) {
    Received radio;
    double now = 0;
    const auto send = [&](const float* frames, std::uint32_t count) {
        for (std::uint32_t f = 0; f < count; ++f) {
            radio.frames.push_back(frames[2 * f]);
        }
        radio.sentAt.push_back(now);
        radio.packetFrames.push_back(count);
        return count;
    };
    std::size_t next = 0;
    std::uint32_t counted = 0;
    std::vector<float> block(2 * kCycle);
    for (int tick = 0; now <= until; now = ++tick / 1000.0) {
        for (; next < cycles.size() && cycles[next] <= now; ++next) {
            for (std::uint32_t f = 0; f < kCycle; ++f, ++counted) {
                block[2 * f] = block[2 * f + 1] = float(counted);
            }
            for (std::uint32_t part = 0; part < kCycle; part += kCycle / 4) {
                buffer.write(block.data() + 2 * part, kCycle / 4, kCycle);
            }
        }
        buffer.send(at(now), send);
    }
    return radio;
}

bool counting(const std::vector<float>& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i] != float(i)) {
            return false;
        }
    }
    return true;
}

// Four seconds of the graph's cycles; the graph runs the 30th late, together with the 31st, and
// passes over the 100th (its frames come a cycle late from then on). The radio hears every frame,
// in order, a packet every 128 frames' time from the moment three cycles were held (the latency,
// 64 ms here, with no least cushion), within the sender's millisecond; nothing runs dry.
TEST(DaxTransmitBuffer, EveryFrameInOrderAtTheRadiosRateThroughCyclesTheGraphDidNotRun) {
    DaxTransmitBuffer buffer(kRate, 0);
    const double period = double(kCycle) / kRate;
    std::vector<double> cycles;
    for (int n = 0; n < 190; ++n) {
        cycles.push_back((n + (n == 30 || n >= 100 ? 1 : 0)) * period);
    }
    const Received radio = run(buffer, cycles, cycles.back() + 0.001);
    EXPECT_EQ(buffer.cushionFrames(), 3 * kCycle);
    EXPECT_EQ(buffer.underruns(), 0u);
    EXPECT_TRUE(counting(radio.frames));
    ASSERT_GT(radio.sentAt.size(), 100u);
    const double start = radio.sentAt.front();
    EXPECT_NEAR(start, 2 * period, 0.0011) << "the third cycle's arrival";
    std::uint64_t frames = 0;
    for (std::size_t p = 0; p < radio.sentAt.size(); ++p) {
        EXPECT_EQ(radio.packetFrames[p], kPacket);
        const double due = start + double(frames) / kRate;
        EXPECT_GE(radio.sentAt[p], due - 1e-9) << "packet " << p;
        EXPECT_LT(radio.sentAt[p], due + 0.0011) << "packet " << p;
        frames += radio.packetFrames[p];
    }
    // What is left goes at once when the transmission ends: every frame read, sent once.
    Received rest;
    buffer.flush([&](const float* f, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            rest.frames.push_back(f[2 * i]);
        }
        return count;
    });
    std::vector<float> all = radio.frames;
    all.insert(all.end(), rest.frames.begin(), rest.frames.end());
    EXPECT_TRUE(counting(all));
    EXPECT_EQ(buffer.framesSent(), buffer.framesRead());
    EXPECT_EQ(buffer.framesRead(), 190u * kCycle);
    EXPECT_EQ(buffer.framesDropped(), 0u);
}

// The graph leaves the sink alone for longer than the cushion: the buffer runs dry once, the
// sending waits for the cushion and a step more, and goes on with the next frame: nothing lost,
// nothing sent twice. A new transmission starts empty; what was left is counted dropped.
TEST(DaxTransmitBuffer, RunningDryWaitsForALargerCushionAndLosesNothing) {
    DaxTransmitBuffer buffer(kRate, 0);
    const double period = double(kCycle) / kRate;
    std::vector<double> cycles;
    for (int n = 0; n < 60; ++n) {
        cycles.push_back((n + (n >= 20 ? 5 : 0)) * period);  // 107 ms without a cycle
    }
    const Received radio = run(buffer, cycles, cycles.back() + 0.001);
    EXPECT_EQ(buffer.underruns(), 1u);
    const auto step = std::uint32_t(kRate * DaxTransmitBuffer::kCushionStepSeconds);
    EXPECT_EQ(buffer.cushionFrames(), 3 * kCycle + step);
    EXPECT_TRUE(counting(radio.frames));
    // Sent again once the larger cushion was held: the fourth cycle after the graph came back.
    std::size_t resumed = 1;
    while (resumed < radio.sentAt.size() &&
           radio.sentAt[resumed] - radio.sentAt[resumed - 1] < 0.01) {
        ++resumed;
    }
    ASSERT_LT(resumed, radio.sentAt.size()) << "no pause in the sending";
    EXPECT_NEAR(radio.sentAt[resumed], 28 * period, 0.0011);

    buffer.reset();
    EXPECT_EQ(buffer.heldFrames(), 0u);
    EXPECT_EQ(buffer.framesSent() + buffer.framesDropped(), buffer.framesRead());
}

// The program stops playing before it unkeys: the ring runs dry, but nothing comes after, so the
// radio heard no gap: no underrun, and the next transmission waits for no larger cushion.
TEST(DaxTransmitBuffer, RunningDryAtTheEndOfATransmissionIsNoUnderrun) {
    DaxTransmitBuffer buffer(kRate, 0);
    const double period = double(kCycle) / kRate;
    std::vector<double> cycles;
    for (int n = 0; n < 20; ++n) {
        cycles.push_back(n * period);
    }
    const Received radio = run(buffer, cycles, 1.0);
    buffer.flush([](const float*, std::uint32_t count) { return count; });
    EXPECT_EQ(buffer.underruns(), 0u);
    EXPECT_EQ(buffer.framesSent(), 20u * kCycle);
    buffer.reset();
    EXPECT_EQ(buffer.cushionFrames(), kPacket) << "no cycle handed over yet, no growth";
    EXPECT_TRUE(counting(radio.frames));
}

// Short cycles of a graph that asks for little latency: the cushion is the least one, not three
// cycles, and the sending begins once it is held.
TEST(DaxTransmitBuffer, TheCushionIsTheLeastOneWhenThreeCyclesAreLess) {
    DaxTransmitBuffer buffer(kRate);
    const auto least = std::uint32_t(kRate * DaxTransmitBuffer::kLeastCushionSeconds);
    std::vector<float> cycle(2 * 128);
    for (std::uint32_t held = 0; held < least; held += 128) {
        EXPECT_EQ(buffer.framesSent(), 0u) << "with " << held << " held";
        buffer.write(cycle.data(), 128, 128);
        buffer.send(at(0), [](const float*, std::uint32_t count) { return count; });
    }
    EXPECT_EQ(buffer.cushionFrames(), least);
    EXPECT_EQ(buffer.framesSent(), kPacket);
}

// The sender comes a fifth of a second late (its thread held back): it catches up a few packets at
// a time, in order, never in one burst. A packet the way to the radio does not take is counted,
// not sent again: every frame read is sent, dropped or not sent.
TEST(DaxTransmitBuffer, ALateSenderCatchesUpAFewPacketsAtATimeAndCountsWhatDidNotLeave) {
    DaxTransmitBuffer buffer(kRate, 0);
    std::vector<float> block(2 * kRate);
    for (std::uint32_t f = 0; f < kRate; ++f) {
        block[2 * f] = block[2 * f + 1] = float(f);
    }
    for (std::uint32_t f = 0; f < kRate; f += kCycle) {
        buffer.write(block.data() + 2 * f, std::min(kCycle, kRate - f), kCycle);
    }
    std::vector<float> heard;
    std::vector<std::size_t> perCall;
    int refused = 0;
    const auto send = [&](const float* frames, std::uint32_t count) -> std::uint32_t {
        ++perCall.back();
        if (heard.size() == 3 * kPacket && refused++ == 0) {
            return 0;  // the socket's buffer was full
        }
        for (std::uint32_t f = 0; f < count; ++f) {
            heard.push_back(frames[2 * f]);
        }
        return count;
    };
    for (const double now : {0.0, 0.2, 0.2, 0.205, 0.21, 0.215, 0.22, 0.225, 0.23, 0.235, 0.24}) {
        perCall.push_back(0);
        buffer.send(at(now), send);
    }
    EXPECT_EQ(perCall.front(), 1u);
    for (std::size_t c = 1; c < perCall.size(); ++c) {
        EXPECT_EQ(perCall[c], DaxTransmitBuffer::kMostPacketsAtOnce) << "call " << c;
    }
    EXPECT_EQ(buffer.framesNotSent(), kPacket);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i], float(i < 3 * kPacket ? i : i + kPacket)) << "frame " << i;
    }
    buffer.flush([&](const float*, std::uint32_t count) { return count; });
    EXPECT_EQ(buffer.framesSent() + buffer.framesNotSent() + buffer.framesDropped(),
              buffer.framesRead());
}

}  // namespace
}  // namespace vm
