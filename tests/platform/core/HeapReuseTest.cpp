// The allocator's settings for blocks a frame frees and takes again.
#include "platform/core/HeapReuse.h"
#include "support/SanitizerBuild.h"

#include <malloc.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// A sanitizer brings an allocator of its own, which takes no glibc settings.
#if VM_SANITIZER_BUILD
#define VM_OWN_ALLOCATOR 1
#endif

namespace vm {
namespace {

// A 1 MiB block comes from the heap rather than a mapping of its own, and its pages stay with
// the process once it is freed, ready for the next one.
TEST(HeapReuse, ABlockOfMegabytesIsTakenFromTheHeapAndKeptAfterItsFree) {
#ifdef VM_OWN_ALLOCATOR
    GTEST_SKIP() << "a sanitizer's allocator has its own rules";
#else
    ASSERT_TRUE(keepFreedMemoryForReuse());
    const struct mallinfo2 before = mallinfo2();
    constexpr std::size_t kBlock = 1 << 20;
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
    const struct mallinfo2 holding = mallinfo2();
    EXPECT_EQ(holding.hblkhd, before.hblkhd) << "no mapping of its own";
    std::free(block);
    const struct mallinfo2 after = mallinfo2();
    EXPECT_GE(after.arena, holding.arena) << "the heap is not trimmed";
    EXPECT_GE(after.fordblks, kBlock) << "the block is free for the next one";
#endif
}

}  // namespace
}  // namespace vm
