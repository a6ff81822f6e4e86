#pragma once
// The colours of the waterfall's picture, which keeps a 16-bit index into this list per pixel
// instead of the pixel itself (half the memory of 32-bit pixels). Colours are added as colour maps
// bring them and never taken out, so rows painted through an earlier map keep their colours when
// the black level or the colour gain change the map. Every map is built from the default
// gradient, whose path through the colour cube holds 1,531 distinct colours whatever the
// thresholds: with the background the list stays far under its 65,536 indexes.
//
// Not thread-safe: the waterfall view keeps it on the main thread.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vm {

class WaterfallColorMap;

class WaterfallPalette {
public:
    static constexpr std::size_t kCapacity = 65536;
    // The index of the colour the palette is made with.
    static constexpr std::uint16_t kFirst = 0;

    // A palette holding `first` (an opaque pixel 0xffRRGGBB) at index kFirst.
    explicit WaterfallPalette(std::uint32_t first);

    // The index of an opaque pixel 0xffRRGGBB, added when new. A full palette answers kFirst.
    std::uint16_t indexOf(std::uint32_t pixel);
    // Reads the map's colours into the palette: mapIndexes()[v] is then the index of the colour
    // the map gives value v (as WaterfallRows::opaquePixel makes it a pixel).
    void follow(const WaterfallColorMap& map);
    // One index per 16-bit value; null before the first follow().
    const std::uint16_t* mapIndexes() const {
        return mapIndexes_.empty() ? nullptr : mapIndexes_.data();
    }

    std::size_t size() const { return colors_.size(); }
    // Opaque pixels 0xffRRGGBB, size() of them.
    const std::uint32_t* colors() const { return colors_.data(); }
    std::uint32_t color(std::uint16_t index) const { return colors_[index]; }

private:
    std::vector<std::uint32_t> colors_;
    std::unordered_map<std::uint32_t, std::uint16_t> indexes_;
    std::vector<std::uint16_t> mapIndexes_;
};

}  // namespace vm
