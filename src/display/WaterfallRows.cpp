/*
 * Keeps the waterfall's rows newest first, joins a row's later segments onto the row in front by
 * timecode, and paints a stored row as palette indexes. store() cuts each tile to its first line
 * before filing it. paintRow() finds bins through the row's own first pixel frequency and bin
 * bandwidth, so rows stay in place as the view moves.
 */
#include "display/WaterfallRows.h"

#include <algorithm>
#include <cmath>

namespace vm {
namespace {

// Tiles with an fversion below this always start a new row.
constexpr double kFirstLayoutWithSegments = 3.3;
// A joined row's width is kept in a u16, so it can count no more bins than this.
constexpr std::size_t kMaxBins = 65535;

// The tile's first line only: its width, never more than its data holds.
void keepFirstLine(WaterfallTile& tile) {
    tile.width =
        static_cast<std::uint16_t>(std::min<std::size_t>(tile.width, tile.waterFallBinData.size()));
    tile.waterFallBinData.resize(tile.width);
}

// The frame's total when the tile gave one, capped at 65535; a total of 0 leaves only the cap.
std::size_t rowLimit(const WaterfallTile& row) {
    return row.totalBinsInFrame ? std::min<std::size_t>(row.totalBinsInFrame, kMaxBins) : kMaxBins;
}

}  // namespace

WaterfallRows::Intake WaterfallRows::store(const std::shared_ptr<WaterfallTile>& tile,
                                           int maxRows) {
    if (!tile || tile->height == 0) {
        return Intake::Dropped;
    }
    keepFirstLine(*tile);
    Intake intake = Intake::Complete;
    // Older tiles, and segments starting at bin 0, begin a new row in front.
    if (tile->fversion < kFirstLayoutWithSegments || tile->firstBinIndex == 0) {
        rows_.push_front(tile);
        // A first segment narrower than its frame waits for more: 1024 of 4096 bins gives
        // Incomplete.
        if (tile->fversion >= kFirstLayoutWithSegments && tile->width < tile->totalBinsInFrame) {
            intake = Intake::Incomplete;
        }
    } else {
        if (rows_.empty()) {
            return Intake::Dropped;
        }
        WaterfallTile& row = *rows_.front();
        const std::size_t limit = rowLimit(row);
        // A segment with another timecode, or one for a row already at its limit, joins nothing.
        if (row.timecode != tile->timecode || row.width >= limit) {
            return Intake::Dropped;
        }
        // Clipped to the room left: with a limit of 4096, a row of 3500 and a tile of 1024, 596
        // bins are added.
        const std::size_t added = std::min<std::size_t>(tile->width, limit - row.width);
        row.waterFallBinData.insert(row.waterFallBinData.end(), tile->waterFallBinData.begin(),
                                    tile->waterFallBinData.begin() + static_cast<long>(added));
        row.width = static_cast<std::uint16_t>(row.width + added);
        if (row.width < row.totalBinsInFrame) {
            intake = Intake::Incomplete;
        }
    }
    // A negative maxRows counts as 0, which leaves no row at all.
    while (size() > std::max(maxRows, 0)) {
        rows_.pop_back();
    }
    return intake;
}

void WaterfallRows::paintRow(int row, std::uint16_t* line, int pixels, double startMHz,
                             double mhzPerPixel, const std::uint16_t* colors,
                             std::uint16_t background) const {
    if (pixels <= 0) {
        return;
    }
    if (row < 0 || row >= size()) {
        std::fill(line, line + pixels, background);
        return;
    }
    const WaterfallTile& tile = at(row);
    const double binsPerPixel = mhzPerPixel / tile.binBandwidth;
    // With startMHz 14.1, firstPixelFreq 14.0 and a bandwidth of 0.001, pixel 0 shows bin 100.
    const double firstBin = std::round((startMHz - tile.firstPixelFreq) / tile.binBandwidth);
    const double width = tile.width;
    const std::uint16_t* bins = tile.waterFallBinData.data();
    for (int x = 0; x < pixels; ++x) {
        // In doubles, so that a zero bin bandwidth or a far-off row reads no bin at all.
        const double bin = std::round(x * binsPerPixel) + firstBin;
        const std::uint16_t value =
            bin >= 0 && bin < width ? bins[static_cast<std::size_t>(bin)] : 0;
        line[x] = colors[value];
    }
}

std::uint32_t WaterfallRows::opaquePixel(std::uint32_t color) {
    // Swaps the lowest and the third byte: 0x00112233 becomes 0xff332211.
    return 0xff000000u | (color & 0xffu) << 16 | (color & 0xff00u) | (color >> 16 & 0xffu);
}

}  // namespace vm
