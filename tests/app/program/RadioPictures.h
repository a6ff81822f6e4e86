#pragma once
// What the simulated radio draws on a 200 kHz pan starting at `lowMHz`: waterfall lines and a
// spectrum frame, each a noise floor with carriers 74 and 150 kHz above the low edge and, on the
// waterfall, a keyed signal between them.
#include "display/views/PanAdapterView.h"
#include "support/sim/SimRadio.h"
#include "support/sim/SimVita.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vm::test {

inline constexpr double kPictureSpanMHz = 0.2;

inline void sendWaterfallLines(sim::SimRadio& radio, std::uint32_t waterfall, double lowMHz,
                               int count) {
    ASSERT_TRUE(radio.waitForStreamDestination());
    constexpr int kBins = 800;
    std::uint32_t seed = 7;
    for (int line = 0; line < count; ++line) {
        sim::WaterfallTile tile;
        tile.firstPixelFreq = sim::tileFrequency(lowMHz);
        tile.binBandwidth = sim::tileFrequency(kPictureSpanMHz / kBins);
        tile.lineDuration = 80;
        tile.width = kBins;
        tile.height = 1;
        tile.totalBins = kBins;
        tile.timecode = static_cast<std::uint32_t>(line + 1);
        tile.autoBlack = 3000;
        for (int bin = 0; bin < kBins; ++bin) {
            seed = seed * 1103515245u + 12345u;
            const double noise = 3000 + double((seed >> 16) % 1400);
            const bool carrier = std::abs(bin - 296) < 3 || std::abs(bin - 600) < 2;
            const bool keyed = std::abs(bin - 450) < 12 && (line / 4) % 3 != 0;
            tile.data.push_back(static_cast<std::uint16_t>(carrier ? 9000 : keyed ? 7000 : noise));
        }
        ASSERT_TRUE(radio.sendWaterfall(waterfall, tile));
    }
}

// One spectrum frame as wide as the panadapter view: each bin the pixels down from its top.
inline void sendSpectrum(sim::SimRadio& radio, std::uint32_t pan, const PanAdapterView& view) {
    const int width = std::max(view.width(), 1);
    const int height = std::max(view.height(), 1);
    std::vector<std::uint16_t> bins;
    std::uint32_t seed = 11;
    for (int x = 0; x < width; ++x) {
        seed = seed * 1103515245u + 12345u;
        const double at = kPictureSpanMHz * x / width;  // MHz above the low edge
        const bool carrier = std::abs(at - 0.074) < 0.0008 || std::abs(at - 0.150) < 0.0005;
        const double down = carrier ? 0.3 * height : 0.72 * height + double((seed >> 16) % 12);
        bins.push_back(static_cast<std::uint16_t>(down));
    }
    ASSERT_TRUE(radio.sendFftFrame(pan, bins, 1, 3));
}

}  // namespace vm::test
