#pragma once
// Panadapter and waterfall views for the benchmarks that stream into real panadapters.
#include "display/PanafallFFTFrame.h"
#include "display/WaterfallTile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vm::bench {

// Views that do what the real ones do first with what they get: copy the bins out.
struct CopyingViews : PanafallData, WaterfallData {
    void fftFrame(const PanafallFFTFrame& frame) override {
        std::copy(frame.bins, frame.bins + frame.numBins,
                  bins.begin() + frame.startBinIndex % 8192);
        packets.fetch_add(1, std::memory_order_relaxed);
    }
    void waterfallTile(const std::shared_ptr<WaterfallTile>& tile) override {
        benchmark::DoNotOptimize(tile->waterFallBinData.data());
    }
    std::vector<std::uint16_t> bins = std::vector<std::uint16_t>(32768);
    std::atomic<std::uint64_t> packets{0};  // FFT packets taken in
};

}  // namespace vm::bench
