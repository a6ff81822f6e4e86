/*
 * Lifts the soft descriptor limit to the hard one; nothing changes when getrlimit fails or both
 * already match.
 */
#include "platform/core/DescriptorLimit.h"

#include <sys/resource.h>

namespace vm {

void raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace vm
