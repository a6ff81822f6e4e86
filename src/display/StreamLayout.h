#pragma once
// The display streams' payload layouts change together: from firmware 3.3 on, the panadapter's FFT
// packets and the waterfall's tiles both carry the newer header (PanafallStream.cpp and
// WaterfallStream.cpp describe each).

namespace vm {

// The first firmware version (the packet's fversion) whose display packets have the 3.3 layout.
inline constexpr double kDisplayLayout33Version = 3.3;

}  // namespace vm
