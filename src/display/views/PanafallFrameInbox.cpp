/*
 * Keeps one bin array that the stream side writes and the main thread reads, under mutex_ on both
 * sides. fftFrame and fftFrames copy packets with copyIn while the lock is held, then leave it
 * before taken() stores the frame's bin count and posts deliver() only when no delivery is already
 * pending. deliver clears that flag before calling the receiver, so a packet that arrives while
 * the receiver runs queues a fresh task. copyBins reads through the same lock.
 */
#include "display/views/PanafallFrameInbox.h"

#include "display/PanafallFrameBatch.h"
#include "platform/core/DispatchQueue.h"

#include <algorithm>
#include <cstring>

namespace vm {

std::shared_ptr<PanafallFrameInbox> PanafallFrameInbox::create(Receiver receiver) {
    return std::shared_ptr<PanafallFrameInbox>(new PanafallFrameInbox(std::move(receiver)));
}

PanafallFrameInbox::PanafallFrameInbox(Receiver receiver)
    : receiver_(std::move(receiver)), bins_(std::make_unique<Bins>()) {
    bins_->fill(0);
}

void PanafallFrameInbox::fftFrame(const PanafallFFTFrame& frame) {
    ++frameCount_;
    std::uint32_t frameBins = 0;
    {
        std::lock_guard lock(mutex_);
        frameBins = copyIn(frame);
    }
    // Called after the lock is released, so the post to the main queue is never made while the
    // array is locked.
    taken(frameBins);
}

void PanafallFrameInbox::fftFrames(const PanafallFrameBatch& batch) {
    std::uint64_t count = 0;
    std::uint32_t frameBins = 0;
    {
        std::lock_guard lock(mutex_);
        batch.forEach([&](const PanafallFFTFrame& frame) {
            ++count;
            // A dropped packet yields 0 and keeps the count of an earlier packet in the batch, so
            // the batch reports the last packet that was copied.
            if (const std::uint32_t bins = copyIn(frame)) {
                frameBins = bins;
            }
        });
    }
    // Added once, after the lock, rather than per packet.
    frameCount_ += count;
    taken(frameBins);
}

std::uint32_t PanafallFrameInbox::copyIn(const PanafallFFTFrame& frame) {
    const std::uint32_t start = frame.startBinIndex;
    const std::uint32_t count = frame.numBins;
    // The sum in 64 bits: a start near 2^32 must not wrap round to a small end.
    if (count == 0 || !frame.bins || std::uint64_t{start} + count >= PanafallFFTFrame::kMaxBins) {
        return 0;
    }
    std::memcpy(bins_->data() + start, frame.bins, count * sizeof(std::uint16_t));
    // A total of 0 falls back to the packet's own count: 512 bins with no total give 512, while a
    // part of a 2048-bin frame gives 2048.
    const std::uint32_t total = frame.totalBinsInFrame ? frame.totalBinsInFrame : count;
    return std::min(total, PanafallFFTFrame::kMaxBins);
}

void PanafallFrameInbox::taken(std::uint32_t frameBins) {
    if (frameBins == 0) {
        return;
    }
    frameBins_ = frameBins;
    if (!deliveryQueued_.exchange(true)) {
        // The task holds only a weak pointer, so an inbox destroyed before it runs is skipped.
        DispatchQueue::main()->asyncFeed([weak = weak_from_this()] {
            if (const auto inbox = weak.lock()) {
                inbox->deliver();
            }
        });
    }
}

void PanafallFrameInbox::copyBins(std::uint16_t* out, std::uint32_t count) const {
    std::lock_guard lock(mutex_);
    std::memcpy(out, bins_->data(),
                std::min(count, PanafallFFTFrame::kMaxBins) * sizeof(std::uint16_t));
}

void PanafallFrameInbox::deliver() {
    // Cleared first, so packets taken during the receiver's run ask again.
    deliveryQueued_ = false;
    if (receiver_) {
        receiver_();
    }
}

}  // namespace vm
