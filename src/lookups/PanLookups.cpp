/*
 * Picks panadapters out of a list, as indexes, by the frequency they show or by their stream id.
 * The frequency search rests on frequencyOutSidePanadapter's margin-trimmed span. The id search
 * rests on sameStreamId, which compares ids as hex numbers so that case and the "0x" prefix do not
 * matter.
 */
#include "lookups/PanLookups.h"

#include "platform/core/Log.h"
#include "radio/RadioStreams.h"

#include <array>
#include <cmath>

namespace vm::lookups {

std::optional<std::size_t> panForFrequency(const std::vector<PanSpan>& pans, double mhz) {
    for (std::size_t i = 0; i < pans.size(); ++i) {
        // An exact hit in an earlier panadapter wins over a nearer centre in a later one.
        if (frequencyOutSidePanadapter(pans[i], mhz) == 0.0) {
            return i;
        }
    }
    std::optional<std::size_t> nearest;
    double best = kFarthest;
    for (std::size_t i = 0; i < pans.size(); ++i) {
        const double distance = std::fabs(mhz - pans[i].center);
        // Strict comparison keeps the earlier of equal distances, and a centre 10000 MHz or more
        // away is never picked. An empty list gives nullopt.
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

std::optional<std::size_t> streamIdToPan(const std::vector<PanSpan>& pans,
                                         const std::string& streamId) {
    if (streamId.empty()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < pans.size(); ++i) {
        if (sameStreamId(pans[i].streamId, streamId)) {
            return i;
        }
    }
    return std::nullopt;
}

double frequencyOutSidePanadapter(const PanSpan& pan, double mhz) {
    // A 14.1 MHz pan 0.2 MHz wide shows 14.001 to 14.199 after the margins, so 14.25 MHz gives
    // 0.051 and 14.0 MHz gives -0.001.
    const double low = pan.center - pan.bandwidth / 2 + kPanEdgeMargin;
    const double high = pan.center + pan.bandwidth / 2 - kPanEdgeMargin;
    if (mhz < low) {
        return mhz - low;
    }
    if (mhz > high) {
        return mhz - high;
    }
    return 0.0;
}

int streamToInt(const std::string& streamId) {
    static const std::array<const char*, 8> kPanIds{"0x40000000", "0x40000001", "0x40000002",
                                                    "0x40000003", "0x40000004", "0x40000005",
                                                    "0x40000006", "0x40000007"};
    for (std::size_t i = 0; i < kPanIds.size(); ++i) {
        if (streamId == kPanIds[i]) {
            return static_cast<int>(i);
        }
    }
    // Unknown ids fall back to pan 0 after logging, so a caller cannot tell them from
    // "0x40000000".
    log("streamToInt:streamID:{} not recognized", streamId);
    return 0;
}

// An id that does not read as a number matches nothing.
bool sameStreamId(const std::string& a, const std::string& b) {
    const std::uint32_t value = RadioStreams::intFromHexString(a);
    return value != 0 && value == RadioStreams::intFromHexString(b);
}

}  // namespace vm::lookups
