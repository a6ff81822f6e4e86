/*
 * Sets SIGPIPE to be ignored for the whole process, with an empty mask.
 */
#include "platform/core/BrokenPipes.h"

#include <signal.h>

namespace vm {

void ignoreBrokenPipes() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace vm
