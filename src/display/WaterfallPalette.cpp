/*
 * Gives each opaque pixel a 16-bit index in order of arrival and turns a colour map into a table
 * of those indexes, one per map value, so rows can be painted as indexes. The lookup table finds a
 * known colour in one probe, and the list holds the colours by index.
 */
#include "display/WaterfallPalette.h"

#include "display/WaterfallColorMap.h"
#include "display/WaterfallRows.h"

namespace vm {

// Goes through indexOf on the empty list, so `first` takes index 0, which is kFirst.
WaterfallPalette::WaterfallPalette(std::uint32_t first) { indexOf(first); }

std::uint16_t WaterfallPalette::indexOf(std::uint32_t pixel) {
    if (const auto known = indexes_.find(pixel); known != indexes_.end()) {
        return known->second;
    }
    // A new colour past 65,536 entries is drawn in the first colour, as no index is left for it.
    if (colors_.size() >= kCapacity) {
        return kFirst;
    }
    const auto index = static_cast<std::uint16_t>(colors_.size());
    colors_.push_back(pixel);
    indexes_.emplace(pixel, index);
    return index;
}

void WaterfallPalette::follow(const WaterfallColorMap& map) {
    const std::uint32_t* const entries = map.entries();
    if (!entries) {
        return;
    }
    mapIndexes_.resize(WaterfallColorMap::kEntries);
    // The map runs in long stretches of one colour: only a change of colour is looked up.
    std::uint32_t entry = entries[0];
    // Seeded from entry 0, so the loop's first step reuses this index; a map of 300 reds then 200
    // oranges is looked up only twice.
    std::uint16_t index = indexOf(WaterfallRows::opaquePixel(entry));
    for (int value = 0; value < WaterfallColorMap::kEntries; ++value) {
        if (entries[value] != entry) {
            entry = entries[value];
            index = indexOf(WaterfallRows::opaquePixel(entry));
        }
        mapIndexes_[static_cast<std::size_t>(value)] = index;
    }
}

}  // namespace vm
