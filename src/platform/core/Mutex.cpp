#include "platform/core/Mutex.h"

#ifdef VM_LOCK_CHECK

#include "platform/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vm::lockcheck {

void heldWhileWaiting(std::string_view wait, std::string_view on) {
    // Straight to standard error, which the application sends to its debug log: a sink that
    // tests set may itself be waiting for something.
    const std::string line = fmt::format(
        "{} LockCheck:{}:waits for [{}] while this thread holds [{}] lock(s); a wait for another "
        "queue or thread with a lock held deadlocks once that work needs the lock\n",
        logTimestamp(), wait, escapeControlCharacters(on), tHeld);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace vm::lockcheck

#endif
