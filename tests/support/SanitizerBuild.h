#pragma once
// VM_THREAD_SANITIZER_BUILD is 1 in a build with ThreadSanitizer, which finds races between
// threads and nothing in code that one thread runs. VM_SANITIZER_BUILD is 1 in a build with
// AddressSanitizer, ThreadSanitizer or MemorySanitizer: their runtimes bring an allocator of their
// own and open descriptors of their own as they check. GCC names the sanitizers by macros, clang
// by features.
#if defined(__SANITIZE_THREAD__)
#define VM_THREAD_SANITIZER_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VM_THREAD_SANITIZER_BUILD 1
#endif
#endif
#ifndef VM_THREAD_SANITIZER_BUILD
#define VM_THREAD_SANITIZER_BUILD 0
#endif

#if VM_THREAD_SANITIZER_BUILD || defined(__SANITIZE_ADDRESS__)
#define VM_SANITIZER_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define VM_SANITIZER_BUILD 1
#endif
#endif
#ifndef VM_SANITIZER_BUILD
#define VM_SANITIZER_BUILD 0
#endif
