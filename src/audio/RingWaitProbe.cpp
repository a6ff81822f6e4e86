/*
 * A single-producer, single-consumer queue of written packets. written() fills a slot and then
 * publishes the head with release. rendered() stamps each newly covered packet with the first
 * render that started after it. It then pops the packets whose first frame the ring has given up,
 * storing each wait and held time in circular arrays that read() copies out.
 */
#include "audio/RingWaitProbe.h"

#include <algorithm>

namespace vm {

void RingWaitProbe::written(std::uint64_t firstFrame, std::int64_t ns) {
    const std::uint64_t head = pendingHead_.load(std::memory_order_relaxed);
    // A full queue drops the record rather than overwrite a slot the render thread may still read.
    if (head - pendingTail_.load(std::memory_order_acquire) >= kPending) {
        return;
    }
    pending_[head % kPending] = {firstFrame, ns};
    pendingHead_.store(head + 1, std::memory_order_release);
}

void RingWaitProbe::rendered(std::uint64_t framesTaken, std::int64_t ns) {
    std::uint64_t tail = pendingTail_.load(std::memory_order_relaxed);
    const std::uint64_t head = pendingHead_.load(std::memory_order_acquire);
    // This render is the first after every packet written before it started.
    std::uint64_t next = std::max(firstRendered_, tail);
    for (; next != head && pending_[next % kPending].ns <= ns; ++next) {
        firstRenderNs_[next % kPending] = ns;
    }
    firstRendered_ = next;
    std::uint64_t n = count_.load(std::memory_order_relaxed);
    for (; tail != head && pending_[tail % kPending].firstFrame < framesTaken; ++tail, ++n) {
        const Written& packet = pending_[tail % kPending];
        // A packet written while this render was under way, and taken by it, held nothing.
        const std::int64_t held = tail < firstRendered_ ? ns - firstRenderNs_[tail % kPending] : 0;
        waitsMs_[n % kWaits].store(float(double(ns - packet.ns) / 1e6), std::memory_order_relaxed);
        heldMs_[n % kWaits].store(float(double(held) / 1e6), std::memory_order_relaxed);
    }
    pendingTail_.store(tail, std::memory_order_release);
    count_.store(n, std::memory_order_release);
}

std::vector<double> RingWaitProbe::read(const Waits& source, std::uint64_t from) const {
    const std::uint64_t n = count();
    std::vector<double> waits;
    for (std::uint64_t i = std::max({from, n > kWaits ? n - kWaits : 0}); i < n; ++i) {
        waits.push_back(source[i % kWaits].load(std::memory_order_relaxed));
    }
    return waits;
}

}  // namespace vm
