// Preloaded into the compilers and linkers of the build (cmake/VmHugePages.cmake): asks the kernel
// for transparent huge pages on every large anonymous mapping, where the compilers keep their
// heaps. Where huge pages are given only on request ("madvise" in
// /sys/kernel/mm/transparent_hugepage/enabled), a compiler otherwise touches its heap a 4 KiB page
// at a time, and on a virtual machine each first touch costs a fault. The request is advisory: it
// changes nothing the program sees.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/types.h>

typedef void* (*MmapFunction)(void*, size_t, int, int, int, off_t);

static MmapFunction realMmap;

__attribute__((constructor)) static void findRealMmap(void) {
    realMmap = (MmapFunction)dlsym(RTLD_NEXT, "mmap");
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    if (!realMmap) {
        findRealMmap();
    }
    void* mapped = realMmap(address, length, protection, flags, fd, offset);
    if (mapped != MAP_FAILED && (flags & MAP_ANONYMOUS) && length >= ((size_t)1 << 20)) {
        int saved = errno;
        madvise(mapped, length, MADV_HUGEPAGE);
        errno = saved;
    }
    return mapped;
}
