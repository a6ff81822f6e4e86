#pragma once
// The ranges a memory's numbers hold: what the memories file writes as numbers and what a recall
// sends to the radio are held to the same figures.
namespace vm::memoryRanges {

// A frequency in MHz: far beyond any band a transverter reaches, and short as stored text.
inline constexpr double kHighestMegahertz = 1000000;
// A repeater offset keeps within what the radio tunes.
inline constexpr double kHighestOffsetMegahertz = 54;
// A sub-audible tone.
inline constexpr double kHighestToneHertz = 300;
// Filter edges and the digital modes' offsets are audio frequencies within the widest passband.
inline constexpr double kWidestPassbandHertz = 20000;

}  // namespace vm::memoryRanges
