#pragma once
// The radio's DAX streams as the simulated radio keeps them when asked to answer their commands
// (SimRadio::answerDaxCommands). A receive stream made by the client's create command sends a
// tone on its channel (channel N: N kHz, half of full scale, both sides) as DAX audio, 128 frames
// a packet at 24 kHz by the radio's own clock, until it is removed; the radio's clock may be set
// to run fast or slow, and its thread made real-time (a radio is hardware of its own: a busy
// desktop does not make it late). The client's DAX transmit packets are kept per stream id, with
// when each came.
//
//   "stream create dax=<c>",                reply: the receive stream's id; then
//   "stream create type=dax_rx dax_channel=<c>"
//                                           "audio_stream <id> dax=<c> slice=<s> in_use=1
//                                            dax_tx=0 dax_clients=1 tx_stream=<tx id> ..."
//   "slice set <s> dax=<c>"                 "slice <s> dax=<c>", and the stream's new slice
//   "dax audio set <c> tx=<0|1>"            "audio_stream <id> dax_tx=<0|1>"
//   "stream remove <id>"                    "audio_stream <id> in_use=0"; its tone stops
//
// Channel c's receive stream is 0x2000000c, its transmit stream 0x2100000c.
//
// Threads: answer and recordTransmit on the radio's thread; the tone on a thread of its own; the
// rest from any thread.
#include "support/sim/SimAudio.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vm::sim {

class SimDax {
public:
    using Clock = std::chrono::steady_clock;
    // Sends one DAX packet of a stream (the radio's stream sender); false when it cannot.
    using Sender = std::function<bool(uint32_t streamId, std::string_view payload)>;

    static constexpr double kRate = 24000;
    static constexpr std::size_t kFramesPerPacket = 128;
    static constexpr double kAmplitude = 0.5;

    explicit SimDax(Sender send);
    ~SimDax();
    SimDax(const SimDax&) = delete;
    SimDax& operator=(const SimDax&) = delete;

    struct Answer {
        std::string replyData;
        std::vector<std::string> status;  // texts after "S<handle>|"
    };
    // None for a command that is not one of the DAX commands above.
    std::optional<Answer> answer(std::string_view command);
    // A datagram the radio received at `at`: kept when it is a DAX transmit packet.
    void recordTransmit(std::string_view datagram, Clock::time_point at);

    static uint32_t receiveStreamId(int channel) { return 0x20000000u | uint32_t(channel); }
    static uint32_t transmitStreamId(int channel) { return 0x21000000u | uint32_t(channel); }
    // Interleaved stereo floats of the client's DAX transmit packets of a stream, in order.
    std::vector<float> transmitAudio(uint32_t streamId) const;
    // When each of those packets came, and its frames.
    struct Arrival {
        Clock::time_point at;
        std::size_t frames = 0;
    };
    std::vector<Arrival> transmitArrivals(uint32_t streamId) const;
    // The DAX thread at real-time priority (SCHED_FIFO `priority`); false when the system refuses.
    bool makeRealTime(int priority);
    // The radio's clock runs this many parts per million fast (negative: slow) from now on.
    void setClockOffsetPpm(double ppm);
    // The slice is on that DAX channel, as the radio's saved state has it (no command set it).
    void setSliceChannel(int slice, int channel);
    // The channel's stream (if it is there) sends `mono` (at kRate, on both sides) from its next
    // packet on, once, and then its tone again (a period of a digital mode, say).
    void playAudio(int channel, std::vector<float> mono);
    // The channel's next packet carries a mark (every sample at 0.9) instead of the tone; answers
    // when it left, none when it did not within 30 s (no such stream, or nowhere to send).
    std::optional<Clock::time_point> sendMark(int channel);

private:
    struct Stream {
        int channel = 0;
        int slice = -1;
        std::size_t frame = 0;
        bool markPending = false;
        std::vector<float> audio;  // what playAudio gave, and how far it has been sent
        std::size_t audioAt = 0;
    };
    void run();
    std::string sliceOf(int channel) const;

    const Sender send_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    std::map<int, Stream> streams_;     // by channel
    std::map<int, int> sliceChannels_;  // slice -> channel
    std::map<uint32_t, std::vector<float>> transmit_;
    std::map<uint32_t, std::vector<Arrival>> arrivals_;
    double ppm_ = 0;
    Clock::time_point clockStart_;
    std::uint64_t framesSent_ = 0;  // since clockStart_
    std::map<int, Clock::time_point> marksSent_;
    std::thread thread_;
};

}  // namespace vm::sim
