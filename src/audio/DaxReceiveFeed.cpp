/*
 * Carries a DAX channel's received frames through a ring: streamReceive fills it on the stream's
 * run queue, and render empties it on the server's real-time thread. Render keeps the fill near
 * the period plus a cushion. It waits for that fill, splices owed delay out, skips back to the
 * target past the headroom, and on a short period plays silence and grows the cushion.
 * cyclesMissed and restarted only set state that the next render acts on.
 */
#include "audio/DaxReceiveFeed.h"

#include "audio/PcmSplice.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vm {

namespace {

constexpr std::uint32_t kFrameBytes = DaxReceiveFeed::kChannels * sizeof(float);

}  // namespace

DaxReceiveFeed::DaxReceiveFeed(std::uint32_t sampleRate)
    : sampleRate_(sampleRate), cushion_(std::uint32_t(sampleRate * kCushionSeconds)) {
    // At 24 kHz the ring holds 24000 frames and the cushion starts at 960. If the ring cannot be
    // made, packets are ignored and render plays silence.
    ready_ = RingBufferInit(&ring_, std::uint32_t(sampleRate * kRingSeconds) * kFrameBytes);
}

DaxReceiveFeed::~DaxReceiveFeed() { RingBufferCleanup(&ring_); }

std::uint32_t DaxReceiveFeed::fillFrames() const {
    return std::uint32_t(std::max(ring_.fillCount.load(), 0)) / kFrameBytes;
}

void DaxReceiveFeed::streamReceive(const StreamFrame& frame) {
    if (!ready_ || !frame.samples || frame.numSamples <= 0 || frame.sizeofSample != 4) {
        return;
    }
    // The server's thread never waits on a log; this one says what it skipped.
    if (const std::uint64_t skips = skips_.load(); skips != skipsLogged_) {
        log("DaxReceiveFeed:streamReceive:the fill went beyond the headroom, skipped:[{} frames "
            "{} times]",
            skipped_.load(), skips);
        skipsLogged_ = skips;
    }
    const auto bytes = std::uint32_t(frame.numSamples) * kFrameBytes;
    // When the ring refuses the packet, none of it is kept and it counts as one dropped packet.
    if (!RingBufferProduceBytes(&ring_, frame.samples, bytes)) {
        dropped_.fetch_add(1);
        return;
    }
    received_.fetch_add(std::uint64_t(frame.numSamples));
}

void DaxReceiveFeed::cyclesMissed(double seconds) {
    // A 50 ms stall at 24 kHz owes 1200 frames. While the source is not playing nothing is owed,
    // since the next start sets owed_ to 0.
    const auto frames = std::llround(std::max(seconds, 0.0) * sampleRate_);
    stalls_.fetch_add(1);
    missed_.fetch_add(std::uint64_t(frames));
    if (playing_) {
        owed_ += frames;
        owedFor_ = 0;
    }
}

void DaxReceiveFeed::watchExcess(std::uint32_t held, std::uint32_t frames, std::uint32_t target) {
    leastOver_ = std::min(leastOver_, std::int64_t(held) - std::int64_t(target));
    excessWindow_ += frames;
    if (excessWindow_ < std::int64_t(sampleRate_ * kExcessWindowSeconds)) {
        return;
    }
    // At 24 kHz the window is 24000 frames, and the least fill must stay more than 240 frames over
    // the target. Here owed is only raised, never lowered.
    if (leastOver_ > std::int64_t(sampleRate_ * kExcessSeconds) && owed_ < leastOver_) {
        owed_ = leastOver_;
        owedFor_ = 0;
    }
    leastOver_ = std::numeric_limits<std::int64_t>::max();
    excessWindow_ = 0;
}

void DaxReceiveFeed::relaxCushion(std::uint32_t frames) {
    const auto least = std::uint32_t(sampleRate_ * kCushionSeconds);
    if (cushion_ <= least) {
        return;
    }
    sinceShort_ += frames;
    if (sinceShort_ >= std::int64_t(sampleRate_ * kCushionRelaxSeconds)) {
        // Each 30 s (720000 frames at 24 kHz) without a short period takes 480 frames off the
        // cushion, but never below its starting 960.
        cushion_ = std::max(cushion_ - std::uint32_t(sampleRate_ * kCushionStepSeconds), least);
        sinceShort_ = 0;
    }
}

std::uint32_t DaxReceiveFeed::giveUpDelay(float* out, const char* tail, std::uint32_t held,
                                          std::uint32_t frames, std::uint32_t target) {
    watchExcess(held, frames, target);
    const auto half = std::int64_t(sampleRate_ * kMatchSeconds / 2);
    // What the late packets never brought is not owed for long.
    if (owedFor_ > std::int64_t(sampleRate_ * kOwedSeconds)) {
        // Once more than a second has played since the owing began, what is left is clamped to
        // half the match window, 120 frames at 24 kHz, either way.
        owed_ = std::clamp(owed_, -half, half);
    }
    owedFor_ += frames;
    const auto fade = std::min(std::uint32_t(sampleRate_ * kSpliceSeconds), frames);
    // Never cut below the fill by more than half the window: frames not there yet are not cut.
    const std::int64_t over = std::int64_t(held) - std::int64_t(target);
    const std::int64_t want = std::min(owed_, over + half);
    if (want <= half || fade == 0) {
        return 0;
    }
    // Worked: owed 1200, held 2400, target 1472 and half 120 give over 928 and want 1048, so the
    // cut falls between 928 and 1168 frames. most also leaves at least a period's frames after the
    // cut.
    const auto least = std::uint32_t(want - half);
    const auto most =
        std::uint32_t(std::min<std::int64_t>(want + half, std::int64_t(held) - frames));
    if (most < least) {
        return 0;
    }
    const std::uint32_t cut =
        spliceOutFrames(PcmSampleKind::Float32, kChannels, tail, frames, least, most, fade, out);
    owed_ -= cut;
    cut_.fetch_add(cut);
    cuts_.fetch_add(1);
    return cut;
}

double DaxReceiveFeed::render(float* out, std::uint32_t frames) {
    const std::uint32_t wanted = frames * kFrameBytes;
    std::uint32_t held = 0;
    char* tail = ready_ ? static_cast<char*>(RingBufferTail(&ring_, &held)) : nullptr;
    relaxCushion(frames);
    const std::uint32_t target = frames + cushion_;
    const auto headroom = std::uint32_t(sampleRate_ * kHeadroomSeconds);
    target_.store(target);
    if (restart_.exchange(false)) {
        if (!playing_ || held > (target + headroom) * kFrameBytes) {
            playing_ = false;
            restarting_ = true;
        } else {
            // Playing on after a pause: what the pause left over the fill is given up as a stall's.
            owed_ = std::max<std::int64_t>(0, std::int64_t(held / kFrameBytes) - target);
            owedFor_ = 0;
        }
    }
    const auto drop = [&](std::uint32_t bytes) {
        RingBufferConsume(&ring_, bytes);
        tail += bytes;
        held -= bytes;
    };
    if (!playing_) {
        if (held < target * kFrameBytes) {
            std::memset(out, 0, wanted);
            return restarting_ ? 1.0 : control_.rate();
        }
        // Starting, or starting again after a long pause: the newest frames that make the fill.
        // The rate learned so far is kept over a short period: the clocks did not change.
        if (restarting_) {
            drop(held - target * kFrameBytes);
            control_.reset(sampleRate_);
            restarting_ = false;
        }
        playing_ = true;
        owed_ = 0;
        leastOver_ = std::numeric_limits<std::int64_t>::max();
        excessWindow_ = 0;
    }
    if (const std::uint32_t cut = giveUpDelay(out, tail, held / kFrameBytes, frames, target)) {
        // The period is written, the delay given up in it.
        RingBufferConsume(&ring_, (frames + cut) * kFrameBytes);
        played_.fetch_add(frames);
        const std::uint32_t fill = held / kFrameBytes - cut;
        periodFill_.store(fill);
        const double rate = control_.update(double(fill), double(target), frames);
        rate_.store(rate);
        return rate;
    }
    if (held > (target + headroom) * kFrameBytes) {
        // Worked: with target 1472 and headroom 7200, the skip trips above 8672 frames held. 9000
        // held drops 7528 and leaves the target.
        const std::uint32_t excess = held - target * kFrameBytes;
        drop(excess);
        skipped_.fetch_add(excess / kFrameBytes);
        skips_.fetch_add(1);
    }
    periodFill_.store(held / kFrameBytes);
    const double rate = control_.update(double(held / kFrameBytes), double(target), frames);
    const std::uint32_t taken = std::min(held, wanted);
    std::memcpy(out, tail, taken);
    RingBufferConsume(&ring_, taken);
    played_.fetch_add(taken / kFrameBytes);
    if (taken < wanted) {
        std::memset(reinterpret_cast<char*>(out) + taken, 0, wanted - taken);
        short_.fetch_add(1);
        // At 24 kHz the cushion grows by 480 frames, up to 4800. The next render waits for the new
        // fill, and rate_ keeps its previous value.
        cushion_ = std::min(cushion_ + std::uint32_t(sampleRate_ * kCushionStepSeconds),
                            std::uint32_t(sampleRate_ * kLargestCushionSeconds));
        sinceShort_ = 0;
        playing_ = false;
        return control_.rate();
    }
    rate_.store(rate);
    return rate;
}

}  // namespace vm
