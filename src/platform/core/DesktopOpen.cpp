/*
 * Starts xdg-open with the address and sends both failures, a nonzero start error and a nonzero
 * exit code, through one lambda that logs and then calls failed.
 */
#include "platform/core/DesktopOpen.h"

#include "platform/core/Log.h"
#include "platform/core/Process.h"

namespace vm {

void openUrlWithString(const std::string& address, std::function<void()> failed) {
    const auto fail = [address, failed = std::move(failed)] {
        log("openUrlWithString:failed:[{}]", address);
        if (failed) {
            failed();
        }
    };
    const int error = startProcess("xdg-open", {address}, [fail](int exitCode) {
        if (exitCode != 0) {
            fail();
        }
    });
    if (error != 0) {
        fail();
    }
}

}  // namespace vm
