// The program's files meeting a disk that does not take them: a settings folder on a read-only or
// full disk is told at start (settings will not be kept), a save that failed at the quit is told
// then by a desktop notice, or, when none was taken, in the main window at the next start.
#include "app/shell/AppDelegate.h"

#include "app/shell/FailureAlerts.h"
#include "app/shell/StorageRemedies.h"
#include "app/shell/UnsavedSettingsNote.h"
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"
#include "platform/core/WriteProbe.h"
#include "platform/ui/UserNotifications.h"

namespace vm {

namespace {

using namespace std::chrono_literals;

// How long the quit waits for the desktop to take its last notice.
constexpr auto kLastNoticeWait = 2s;

// "<what> in <folder>: <cause>. <remedy>."
std::string refusal(const std::string& what, const std::string& folder, int code) {
    std::string text =
        fmt::format("velmoraSDR cannot write {} in {}: {}.", what, folder, errnoText(code));
    if (const auto remedy = storageRemedy(code, folder)) {
        text += " " + *remedy + ".";
    }
    return text;
}

}  // namespace

void AppDelegate::tellStorageProblems() {
    const std::string folder = Defaults::configFolder().string();
    // Told in the main window: where no desktop took the notice at the quit, none may take it now.
    if (const auto cause = unsavedSettingsNote::take()) {
        log("tellStorageProblems:Settings of the last session could not be saved: {}", *cause);
        warnLater("Settings of the last session were not saved.",
                  fmt::format("velmoraSDR could not save its settings in {} when the last session "
                              "ended: {}.",
                              folder, *cause),
                  state_.window_appearance, AlertTurn::lost);
    }
    if (const auto refused = folderRefusesWrites(folder)) {
        settingsRefusalTold_ = true;
        log("tellStorageProblems:settings will not be kept:[{}] error:[{}]", folder,
            refused->description);
        std::string text = refusal("its settings", folder, int(refused->code)) +
                           " Settings changed now are lost when velmoraSDR quits.";
        if (debugLogRefused_ != 0) {
            text += " No debug log is written either.";
        }
        warnLater("Settings will not be kept.", text, state_.window_appearance);
    } else if (debugLogRefused_ != 0) {
        log("tellStorageProblems:no debug log:[{}] error:[{}]", state_.debugPath,
            errnoText(debugLogRefused_));
        warnLater("Could not redirect debug log.",
                  refusal("its debug log", state_.debugPath, debugLogRefused_),
                  state_.window_appearance);
    }
}

void AppDelegate::tellSettingsNotSaved(bool displayGone) {
    Defaults& defaults = Defaults::standard();
    if (defaults.flush()) {
        return;
    }
    const Error error = defaults.lastSaveError().value_or(Error{});
    const std::string cause = error.code != 0 ? errnoText(int(error.code)) : error.description;
    log("tellSettingsNotSaved:settings not saved:[{}] error:[{}]", defaults.path().string(),
        error.description);
    if (settingsRefusalTold_) {
        return;  // the start said so already
    }
    const std::string text = "Settings of this session could not be saved: " + cause;
    if (!displayGone && rooms_.userNotifications &&
        rooms_.userNotifications->showNow("Settings could not be saved", text, kLastNoticeWait)) {
        return;
    }
    log("tellSettingsNotSaved:no desktop notice: told at the next start{}",
        unsavedSettingsNote::keep(cause) ? "" : " (the note could not be kept either)");
}

}  // namespace vm
