/*
 * Flushes every C stream, then ends the process with _Exit, so no static destructors run after
 * exit is called.
 */
#include "platform/core/ProcessEnd.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

namespace vm {

void endProcess(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

void endProcessAtExit() {
    ::on_exit([](int status, void*) { endProcess(status); }, nullptr);
}

}  // namespace vm
