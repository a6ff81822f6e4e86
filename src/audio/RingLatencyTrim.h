#pragma once
// Keeps the receive ring near the least fill that still never runs short: one render's worth
// plus the jitter of the packets' arrival. The render side reports, before each pull, what the
// ring holds; the least margin over a pull seen across the last second (and at least the half
// second since a restart) is the jitter the ring has had to absorb. Whatever the ring holds beyond
// that margin and a small safety is latency for nothing, and is cut out a little at a time: at
// most a few milliseconds every tenth of a second, or every render while more than 10 ms is to
// go (as after a stall, when the late packets come all at once), each cut where the audio best
// matches itself a little further on and blended over a couple of milliseconds (see
// PcmSplice.h), so that a tone carries on without a click. A render that found the ring short
// counts as a margin below nothing: no cut follows until that has left the last second, except of
// the delay the concealment added on purpose (see owe()).
//
// Render thread only; nothing allocates.
#include <array>
#include <cstdint>

namespace vm {

class RingLatencyTrim {
public:
    // Margin kept above a render's worth at the worst moment seen.
    static constexpr double kSafetySeconds = 0.002;
    // The margin is taken over this many windows of half a second each.
    static constexpr std::size_t kWindows = 2;
    static constexpr double kWindowSeconds = 0.5;
    static constexpr double kLeastCutSeconds = 0.0005;
    static constexpr double kMostCutSeconds = 0.003;
    static constexpr double kCutSpacingSeconds = 0.1;
    // Past this much to cut, a cut may follow every render.
    static constexpr double kFastExcessSeconds = 0.01;

    explicit RingLatencyTrim(double frameRate);

    // Before a pull of `pulledFrames` while the ring holds `heldFrames`.
    void observe(std::int64_t heldFrames, std::uint32_t pulledFrames);
    // The most frames this pull may cut out (0: none now); never more than leaves the safety
    // margin after the pull.
    std::uint32_t cutAllowance(std::int64_t heldFrames, std::uint32_t pulledFrames) const;
    // `frames` were cut out of the pull just observed.
    void cut(std::uint32_t frames);
    // The ring was emptied or stopped: the margin is measured afresh.
    void restart();
    // `frames` of delay were added on purpose (the concealment played them while packets were
    // late, or a backlog came at once): they are cut at the fast rate as soon as the ring holds
    // them, whatever the margins measured; what has not been cut within half a second (the late
    // packets never came) is forgiven.
    void owe(std::int64_t frames);

    std::uint32_t leastCut() const { return leastCut_; }

private:
    const std::int64_t window_;
    const std::int64_t safety_;
    const std::uint32_t leastCut_;
    const std::uint32_t mostCut_;
    const std::int64_t spacing_;
    const std::int64_t fastExcess_;
    std::array<std::int64_t, kWindows> minima_{};
    std::size_t windowsSeen_ = 0;
    std::int64_t windowMin_ = 0;
    std::int64_t windowPulled_ = 0;
    std::int64_t sinceCut_ = 0;
    std::int64_t excess_ = 0;  // frames to cut, from the complete windows since the restart
    std::int64_t owed_ = 0;
    std::int64_t owedFor_ = 0;  // frames pulled since the delay was owed
};

}  // namespace vm
