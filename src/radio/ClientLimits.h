#pragma once
// How much of a radio this client shows at once: the slice panels A to D (slices 0 to 3) and the
// panadapters 0 to 3, each with its window, views and settings. Slices and panadapters beyond
// them are the radio's, but nothing here shows them.
namespace vm {

inline constexpr int kSlicePanels = 4;
inline constexpr int kPanadapters = 4;

}  // namespace vm
