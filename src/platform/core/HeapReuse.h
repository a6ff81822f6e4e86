#pragma once
// The allocator keeps what the program frees for its next allocations. Every panadapter frame
// frees and allocates again blocks of up to a few megabytes (the raster engine's buffers for a
// stroke under a clip of many rectangles, pictures); left to its own thresholds, glibc gives such
// blocks back to the system on free and the next frame faults them in again, page by page.
namespace vm {

// Blocks under 2 MiB come from the heap, and free memory at the heap's top is given back only
// beyond 4 MiB. False when the allocator refused either setting.
bool keepFreedMemoryForReuse();

}  // namespace vm
