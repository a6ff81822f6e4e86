/*
 * Buffers the transmit frames the graph writes and paces them out to the radio a packet at a time
 * by the clock. write runs on the graph's thread and only produces into the ring. send, flush and
 * reset run on the sender's side, which alone touches sending_, dry_, start_ and paced_. reset
 * starts a transmission, send paces it, and flush ends it.
 */
#include "audio/DaxTransmitBuffer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vm {

DaxTransmitBuffer::DaxTransmitBuffer(std::uint32_t sampleRate, double leastCushionSeconds)
    : sampleRate_(sampleRate),
      leastCushion_(
          std::max(std::uint32_t(std::lround(sampleRate * leastCushionSeconds)), kPacketFrames)) {
    ready_ = RingBufferInit(&ring_, std::uint32_t(sampleRate * kRingSeconds) * kBytesPerFrame);
}

DaxTransmitBuffer::~DaxTransmitBuffer() { RingBufferCleanup(&ring_); }

std::uint32_t DaxTransmitBuffer::heldFrames() const {
    return std::uint32_t(std::max(ring_.fillCount.load(), 0)) / kBytesPerFrame;
}

std::uint32_t DaxTransmitBuffer::cushion(std::uint32_t extra) const {
    // A graph cycle of 1024 frames gives 3072, which is below 3600, so the cushion is 3600 plus
    // the growth.
    return std::max(kCushionCycles * largestCycle_.load(), leastCushion_) + extra;
}

std::uint32_t DaxTransmitBuffer::growth() const {
    return std::min(extra_.load() + std::uint32_t(sampleRate_ * kCushionStepSeconds),
                    std::uint32_t(sampleRate_ * kLargestGrowthSeconds));
}

void DaxTransmitBuffer::write(const float* frames, std::uint32_t count, std::uint32_t cycle) {
    if (count == 0) {
        return;
    }
    // The frames are counted before the ring is tried, so every frame read ends up sent, not sent
    // or dropped.
    read_.fetch_add(count);
    if (const std::uint32_t length = std::max(cycle, count); length > largestCycle_.load()) {
        largestCycle_.store(length);
    }
    if (!ready_ || !RingBufferProduceBytes(&ring_, frames, count * kBytesPerFrame)) {
        dropped_.fetch_add(count);
    }
}

void DaxTransmitBuffer::take(std::uint32_t frames, const Send& send) {
    std::uint32_t held = 0;
    const auto* tail = static_cast<const float*>(RingBufferTail(&ring_, &held));
    frames = std::min(frames, held / kBytesPerFrame);
    if (frames == 0) {
        return;
    }
    // The whole span leaves the ring whatever the sender took. What it refused is counted not sent
    // and never retried.
    const std::uint32_t left = std::min(send(tail, frames), frames);
    RingBufferConsume(&ring_, frames * kBytesPerFrame);
    sent_.fetch_add(left);
    notSent_.fetch_add(frames - left);
}

void DaxTransmitBuffer::send(DispatchClock::time_point now, const Send& send) {
    if (!ready_) {
        return;
    }
    std::uint32_t held = heldFrames();
    if (!sending_) {
        if (held < cushion(dry_ ? growth() : extra_.load())) {
            return;
        }
        if (dry_) {
            // Frames came again within the transmission: the radio heard a gap.
            underruns_.fetch_add(1);
            extra_.store(growth());
            dry_ = false;
        }
        sending_ = true;
        start_ = now;
        paced_ = 0;
    }
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // One packet is due at once. At 24 kHz, 0.01 s later 368 frames are due, so two packets have
    // gone.
    const auto due =
        std::uint64_t(std::floor(std::max(elapsed, 0.0) * sampleRate_)) + kPacketFrames;
    for (std::uint32_t packets = 0; paced_ + kPacketFrames <= due && packets < kMostPacketsAtOnce;
         ++packets) {
        if (held < kPacketFrames) {
            // Dry: the graph handed over nothing for longer than the cushion, or the program
            // stopped playing. The radio goes without until the cushion, a step larger, is there
            // again; if the transmission ends first, no gap was heard.
            sending_ = false;
            dry_ = true;
            return;
        }
        take(kPacketFrames, send);
        paced_ += kPacketFrames;
        held -= kPacketFrames;
    }
}

void DaxTransmitBuffer::flush(const Send& send) {
    if (!ready_) {
        return;
    }
    for (std::uint32_t held = heldFrames(); held > 0; held = heldFrames()) {
        take(std::min(held, kPacketFrames), send);
    }
    sending_ = false;
    dry_ = false;
}

void DaxTransmitBuffer::reset() {
    if (ready_) {
        std::uint32_t held = 0;
        RingBufferTail(&ring_, &held);
        RingBufferConsume(&ring_, held);
        dropped_.fetch_add(held / kBytesPerFrame);
    }
    // extra_ is kept, so the cushion stays grown across transmissions, while the cycle length is
    // learned anew.
    largestCycle_.store(0);
    sending_ = false;
    dry_ = false;
}

}  // namespace vm
