// What the app controller gives the panadapter windows' room: each window made after start-up gets
// what the first has (the panadapter menu, the windows' appearance, the window handling's duties),
// the titles that name the pans follow the pans, and added windows leave the heads-up display in
// sight where they can.
#include "app/shell/AppDelegate.h"

#include "app/panels/PanadapterController.h"
#include "app/shell/PanadapterWindows.h"
#include "app/shell/WindowDelegates.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainMenus.h"
#include "app/windows/PanadapterWindow.h"
#include "display/views/PanAdapterView.h"

namespace vm {

void AppDelegate::panadapterMade(int pan, PanadapterController& made) {
    made.panAdapterView->setContextMenu(rooms_.menus->panContextMenu());
    if (state_.window_appearance) {
        made.velmoraSDRWindow->setPalette(*state_.window_appearance);
    }
    if (rooms_.windowDelegates) {
        rooms_.windowDelegates->addPanWindow(pan, *made.velmoraSDRWindow, made.panAdapterView);
    }
}

void AppDelegate::pansChanged(bool removed) {
    if (removed) {
        adjustPanTabTitles();
    }
    adjustHudTitle();
}

std::vector<QRect> AppDelegate::keptInSight() const {
    if (!rooms_.hud || !rooms_.hud->isVisible()) {
        return {};
    }
    return {rooms_.hud->frameGeometry()};
}

void AppDelegate::unlistedPanRemoved(const std::shared_ptr<Panafall>& pan) {
    rooms_.panadapterWindows->panRemoved(pan);
}

}  // namespace vm
