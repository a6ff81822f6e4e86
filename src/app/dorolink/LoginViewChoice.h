#pragma once
// The application's login window: the web engine's, or, where the web engine cannot start, one
// that says why. The engine ends the whole process (exit(1), no clean-up, the radio left as it
// was) when it is started as root with its sandbox on, so the program asks first and never starts
// it where it would.
#include "app/dorolink/LoginView.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vm {

// The environment as `getenv` reads it: the value of a variable, or null when it is not set.
using EnvironmentReader = std::function<const char*(const char* name)>;

// Why the web engine cannot start for a process of the effective user `euid` in `environment`, or
// nullopt when it can: as root, the sandbox must be turned off, by QTWEBENGINE_DISABLE_SANDBOX
// (set to anything) or by "--no-sandbox" among the words of QTWEBENGINE_CHROMIUM_FLAGS.
std::optional<std::string> webEngineRefusal(uid_t euid, const EnvironmentReader& environment);

// A WebEngineLoginView (which starts the engine only when first shown or loaded), or, when
// webEngineRefusal gives a reason, a LoginUnavailableView showing it.
std::unique_ptr<LoginView> makeLoginView(uid_t euid, const EnvironmentReader& environment);

}  // namespace vm
