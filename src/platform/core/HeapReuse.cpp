/*
 * Sets glibc's mmap and trim thresholds through mallopt, which returns 1 on success, and reports
 * true only when both settings are accepted.
 */
#include "platform/core/HeapReuse.h"

#include <malloc.h>

namespace vm {

namespace {

constexpr int kHeapBlocksBelow = 2 << 20;
constexpr int kTrimBeyond = 4 << 20;

}  // namespace

bool keepFreedMemoryForReuse() {
    const bool heap = mallopt(M_MMAP_THRESHOLD, kHeapBlocksBelow) == 1;
    const bool kept = mallopt(M_TRIM_THRESHOLD, kTrimBeyond) == 1;
    return heap && kept;
}

}  // namespace vm
