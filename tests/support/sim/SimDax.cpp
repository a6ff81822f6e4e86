/*
 * Simulates the radio's DAX audio. `answer` handles the stream create, slice set, dax audio set
 * and stream remove commands, returning a reply and status lines, or nothing for anything else. A
 * background thread sends one packet per open stream at each tick of a simulated radio clock,
 * whose rate `setClockOffsetPpm` can stretch. Incoming transmit datagrams are kept per stream id
 * with their arrival times. `sendMark` asks the thread to send a loud packet and waits until it
 * has gone. All state is guarded by `mutex_`, and `changed_` wakes the thread on stream creation
 * and stop, and wakes `sendMark` once a mark is sent.
 */
#include "support/sim/SimDax.h"

#include "support/sim/SimLines.h"

#include <pthread.h>
#include <sched.h>

#include <sstream>

namespace vm::sim {

namespace {

// The number after "<key>=" in a word of the command ("dax_channel=3").
std::optional<int> valueOf(const std::vector<std::string>& words, std::string_view key) {
    for (const std::string& word : words) {
        // The '=' right after the key keeps "dax" from matching "dax_channel=3", where the
        // character after "dax" is '_'.
        if (word.size() > key.size() && word.starts_with(key) && word[key.size()] == '=') {
            return wholeNumber(std::string_view(word).substr(key.size() + 1));
        }
    }
    return std::nullopt;
}

}  // namespace

SimDax::SimDax(Sender send) : send_(std::move(send)), clockStart_(Clock::now()) {
    thread_ = std::thread([this] { run(); });
}

SimDax::~SimDax() {
    {
        std::lock_guard lock(mutex_);
        // `stop_` is set under the lock so the thread cannot miss it between checking its
        // predicate and starting to wait.
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::string SimDax::sliceOf(int channel) const {
    for (const auto& [slice, on] : sliceChannels_) {
        if (on == channel) {
            return std::to_string(slice);
        }
    }
    // "-1" when no slice feeds the channel.
    return "-1";
}

std::optional<SimDax::Answer> SimDax::answer(std::string_view command) {
    const auto w = words(command);
    std::lock_guard lock(mutex_);
    Answer answer;
    if (command.starts_with("stream create dax=") ||
        command.starts_with("stream create type=dax_rx dax_channel=")) {
        // "stream create dax=3" takes its number from "dax", the other form from "dax_channel";
        // only channels 1 to 8 are accepted.
        const auto channel =
            valueOf(w, command.find("dax_channel=") != command.npos ? "dax_channel" : "dax");
        if (!channel || *channel < 1 || *channel > 8) {
            return std::nullopt;
        }
        // The first stream on an idle radio restarts the packet clock, so the thread does not
        // burst out packets to catch up on time that passed with no streams.
        const bool wasIdle = streams_.empty();
        // Creating a channel that already has a stream keeps that stream's state.
        Stream& stream = streams_[*channel];
        stream.channel = *channel;
        if (wasIdle) {
            clockStart_ = Clock::now();
            framesSent_ = 0;
        }
        answer.replyData = streamIdText(receiveStreamId(*channel));
        answer.status.push_back(
            objectStatus("audio_stream", streamIdText(receiveStreamId(*channel)),
                         "dax=" + std::to_string(*channel) + " slice=" + sliceOf(*channel) +
                             " in_use=1 dax_tx=0 dax_clients=1 tx_stream=" +
                             streamIdText(transmitStreamId(*channel)) + " ip=127.0.0.1 port=4991"));
        // Wakes the thread if it waits for a first stream.
        changed_.notify_all();
        return answer;
    }
    if (w.size() == 4 && w[0] == "slice" && w[1] == "set" && w[3].starts_with("dax=")) {
        const auto slice = wholeNumber(w[2]);
        const auto channel = valueOf(w, "dax");
        if (!slice || !channel) {
            return std::nullopt;
        }
        const auto before = sliceChannels_.find(*slice);
        // 0 when the slice had no channel; no stream is ever made for channel 0, so it adds no
        // status below.
        const int oldChannel = before == sliceChannels_.end() ? 0 : before->second;
        sliceChannels_[*slice] = *channel;
        answer.status.push_back(sliceStatus(*slice, "dax=" + std::to_string(*channel)));
        // Both the channel the slice left and the one it joined report their new slice; when they
        // are the same, the line appears twice.
        for (const int affected : {oldChannel, *channel}) {
            if (streams_.contains(affected)) {
                answer.status.push_back(objectStatus("audio_stream",
                                                     streamIdText(receiveStreamId(affected)),
                                                     "slice=" + sliceOf(affected)));
            }
        }
        return answer;
    }
    if (w.size() == 5 && w[0] == "dax" && w[1] == "audio" && w[2] == "set" &&
        w[4].starts_with("tx=")) {
        const auto channel = wholeNumber(w[3]);
        if (!channel || !streams_.contains(*channel)) {
            return std::nullopt;
        }
        // The tx value is echoed as given, without being checked.
        answer.status.push_back(objectStatus(
            "audio_stream", streamIdText(receiveStreamId(*channel)), "dax_tx=" + w[4].substr(3)));
        return answer;
    }
    if (w.size() == 3 && w[0] == "stream" && w[1] == "remove") {
        for (auto it = streams_.begin(); it != streams_.end(); ++it) {
            // Streams are found by the text of their receive stream id, as the client names them.
            if (streamIdText(receiveStreamId(it->first)) == w[2]) {
                answer.status.push_back(objectStatus("audio_stream", w[2], "in_use=0"));
                streams_.erase(it);
                return answer;
            }
        }
    }
    // Commands not handled here give nothing.
    return std::nullopt;
}

void SimDax::recordTransmit(std::string_view datagram, Clock::time_point at) {
    const auto packet = readStreamPacket(datagram);
    // Only DAX-class packets are kept; each arrival notes its stereo frame count, half the float
    // count.
    if (!packet || packet->packetClassCode != kClassDaxAudio) {
        return;
    }
    const auto samples = floatsFromBigEndian(packet->payload);
    std::lock_guard lock(mutex_);
    auto& kept = transmit_[packet->streamId];
    kept.insert(kept.end(), samples.begin(), samples.end());
    arrivals_[packet->streamId].push_back({at, samples.size() / 2});
}

std::vector<float> SimDax::transmitAudio(uint32_t streamId) const {
    std::lock_guard lock(mutex_);
    const auto found = transmit_.find(streamId);
    return found == transmit_.end() ? std::vector<float>() : found->second;
}

std::vector<SimDax::Arrival> SimDax::transmitArrivals(uint32_t streamId) const {
    std::lock_guard lock(mutex_);
    const auto found = arrivals_.find(streamId);
    return found == arrivals_.end() ? std::vector<Arrival>() : found->second;
}

bool SimDax::makeRealTime(int priority) {
    sched_param parameters{};
    parameters.sched_priority = priority;
    // SCHED_FIFO needs privilege; false when the system refuses it.
    return pthread_setschedparam(thread_.native_handle(), SCHED_FIFO, &parameters) == 0;
}

void SimDax::setSliceChannel(int slice, int channel) {
    std::lock_guard lock(mutex_);
    sliceChannels_[slice] = channel;
}

void SimDax::setClockOffsetPpm(double ppm) {
    std::lock_guard lock(mutex_);
    ppm_ = ppm;
    // The clock restarts, so the new rate applies from now on and not to packets already sent.
    clockStart_ = Clock::now();
    framesSent_ = 0;
}

void SimDax::playAudio(int channel, std::vector<float> mono) {
    std::lock_guard lock(mutex_);
    const auto stream = streams_.find(channel);
    if (stream != streams_.end()) {
        // New audio replaces any left and plays from its start.
        stream->second.audio = std::move(mono);
        stream->second.audioAt = 0;
    }
}

std::optional<SimDax::Clock::time_point> SimDax::sendMark(int channel) {
    std::unique_lock lock(mutex_);
    const auto stream = streams_.find(channel);
    if (stream == streams_.end()) {
        return std::nullopt;
    }
    // A mark time from an earlier call is dropped so only this mark ends the wait; the wait gives
    // nothing after 30 s or on stop.
    marksSent_.erase(channel);
    stream->second.markPending = true;
    if (!changed_.wait_for(lock, std::chrono::seconds(30),
                           [&] { return marksSent_.contains(channel) || stop_; })) {
        return std::nullopt;
    }
    const auto sent = marksSent_.find(channel);
    return sent == marksSent_.end() ? std::nullopt : std::optional(sent->second);
}

// Packets leave on the radio's clock: packet k of a run at clockStart + k packets' time, the
// packet's time stretched or shortened by the clock's offset.
void SimDax::run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (streams_.empty()) {
            changed_.wait(lock, [&] { return stop_ || !streams_.empty(); });
            continue;
        }
        // A positive offset speeds the clock: at 100 ppm packets are due 1.0001 times as often.
        const double rate = kRate * (1 + ppm_ * 1e-6);
        const auto due =
            clockStart_ + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(double(framesSent_) / rate));
        // The predicate is true only on stop; a notify or spurious wake-up returns false and goes
        // on to the time check.
        if (changed_.wait_until(lock, due, [&] { return stop_; })) {
            break;
        }
        // Woken before the packet was due (a new stream, a mark), the loop works out the due time
        // again.
        if (Clock::now() < due) {
            continue;
        }
        std::vector<std::pair<uint32_t, std::string>> packets;
        std::vector<int> marked;
        for (auto& [channel, stream] : streams_) {
            std::vector<float> samples;
            if (stream.markPending) {
                // A pending mark sends a flat 0.9 packet on both channels, ahead of played audio
                // and the tone.
                samples.assign(kFramesPerPacket * 2, 0.9f);
                stream.markPending = false;
                marked.push_back(channel);
            } else if (stream.audioAt < stream.audio.size()) {
                // Mono audio goes into both channels; a last, short packet is padded with silence.
                samples.assign(kFramesPerPacket * 2, 0.0f);
                for (std::size_t f = 0;
                     f < kFramesPerPacket && stream.audioAt < stream.audio.size();
                     ++f, ++stream.audioAt) {
                    samples[2 * f] = samples[2 * f + 1] = stream.audio[stream.audioAt];
                }
            } else {
                samples =
                    stereoTone(1000.0 * channel, kRate, kFramesPerPacket, kAmplitude, stream.frame);
            }
            // The frame count advances for every kind of packet, so the tone keeps its phase after
            // a mark or played audio.
            stream.frame += kFramesPerPacket;
            packets.emplace_back(receiveStreamId(channel), bigEndianFloats(samples));
        }
        framesSent_ += kFramesPerPacket;
        // The lock is released while sending, so `answer` and the other calls are not held up by
        // the sender.
        lock.unlock();
        for (const auto& [id, payload] : packets) {
            send_(id, payload);
        }
        // The mark time is taken after all this tick's packets were handed to the sender.
        const auto sentAt = Clock::now();
        lock.lock();
        for (const int channel : marked) {
            marksSent_[channel] = sentAt;
        }
        if (!marked.empty()) {
            // Wakes any `sendMark` waiting for its mark.
            changed_.notify_all();
        }
    }
}

}  // namespace vm::sim
