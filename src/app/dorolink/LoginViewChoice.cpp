/*
 * Chooses at start which login view the application gets, from the effective user id and an
 * environment reader that tests can replace. Only root with the sandbox still on gets the view
 * explaining the refusal; every other case gets the web engine view.
 */
#include "app/dorolink/LoginViewChoice.h"

#include "app/dorolink/LoginUnavailableView.h"
#include "app/dorolink/WebEngineLoginView.h"

#include <sstream>

namespace vm {

namespace {

bool sandboxTurnedOff(const EnvironmentReader& environment) {
    // Any value counts, even an empty string or "0": only whether the reader returns non-null is
    // checked.
    if (environment("QTWEBENGINE_DISABLE_SANDBOX")) {
        return true;
    }
    const char* flags = environment("QTWEBENGINE_CHROMIUM_FLAGS");
    std::istringstream words(flags ? flags : "");
    // The flags are split on whitespace and only a whole word matches: "--foo --no-sandbox" turns
    // the sandbox off, "--no-sandbox=1" does not.
    for (std::string word; words >> word;) {
        if (word == "--no-sandbox") {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> webEngineRefusal(uid_t euid, const EnvironmentReader& environment) {
    if (euid != 0 || sandboxTurnedOff(environment)) {
        return std::nullopt;
    }
    return "velmoraSDR runs as root, and the web engine that shows the login page ends any program "
           "that starts it as root with its sandbox on. Start velmoraSDR as your own user, or set "
           "QTWEBENGINE_DISABLE_SANDBOX=1 before starting it.";
}

std::unique_ptr<LoginView> makeLoginView(uid_t euid, const EnvironmentReader& environment) {
    if (std::optional<std::string> reason = webEngineRefusal(euid, environment)) {
        return std::make_unique<LoginUnavailableView>(std::move(*reason));
    }
    return std::make_unique<WebEngineLoginView>();
}

}  // namespace vm
