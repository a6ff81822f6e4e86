#pragma once
// Hands a web address or a folder to the desktop's opener ("xdg-open", found in PATH), which
// shows it in the user's browser or file viewer. Nothing waits for it: a failure to start it, or
// its report of a failure, is logged as "openUrlWithString:failed:[<address>]" and then `failed`
// (when given) is called, on the calling thread or on a thread of the opener's own.
#include <functional>
#include <string>

namespace vm {

void openUrlWithString(const std::string& address, std::function<void()> failed = {});

}  // namespace vm
