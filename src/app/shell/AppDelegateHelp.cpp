// The Help menu's links and the check for a newer release (the problem report is its own room,
// ProblemReport.h).
#include "app/shell/AppDelegate.h"

#include "app/shell/FailureAlerts.h"
#include "app/shell/MakerLinks.h"
#include "app/windows/MainMenus.h"
#include "platform/ui/MenuItem.h"

namespace vm {

void AppDelegate::connectHelpMenu() {
    const std::pair<MenuItem*, void (AppDelegate::*)()> items[] = {
        {rooms_.menus->onlineHelpMenuItem, &AppDelegate::gotoOnlineHelp},
        {rooms_.menus->websiteMenuItem, &AppDelegate::gotoWebsite},
        {rooms_.menus->showDebugLogFolderMenuItem, &AppDelegate::showDebugLogFolder},
    };
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    for (const auto& [item, action] : items) {
        item->setAction([weak, action](MenuItem&) {
            if (const auto self = weak.lock()) {
                ((*self).*action)();
            }
        });
    }
    rooms_.menus->checkForUpdatesMenuItem->setAction([weak](MenuItem&) {
        if (const auto self = weak.lock()) {
            self->checkForUpdates(true);
        }
    });
}

void AppDelegate::checkForUpdates(bool calledFromMenu) {
    if (!updateCheck) {
        updateCheck = std::make_unique<UpdateCheck>(options_.updateCheck,
                                                    [this] { return state_.window_appearance; });
    }
    updateCheck->checkForUpdates(calledFromMenu);
}

// The file viewer opens on the debug log folder, where the current log is the newest file.
void AppDelegate::showDebugLogFolder() {
    openUrlOrWarn(state_.debugPath, "The debug log folder could not be shown",
                  state_.window_appearance);
}

void AppDelegate::gotoWebsite() {
    openUrlOrWarn(maker::kProductPage, "The velmoraSDR website could not be opened",
                  state_.window_appearance);
}

void AppDelegate::gotoOnlineHelp() {
    openUrlOrWarn(maker::kOnlineHelp, "velmoraSDR Help could not be opened",
                  state_.window_appearance);
}

}  // namespace vm
