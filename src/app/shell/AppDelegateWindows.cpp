// The controller's side of its window handling: what the room made at launch asks of the
// controller, and the menu items that open the CWX, memory and TNF windows and add a notch filter
// under the mouse.
#include "app/shell/AppDelegate.h"

#include "app/cwx/CwxController.h"
#include "app/memory/TnfWindowController.h"
#include "app/memory/UserMemoryController.h"
#include "app/shell/WindowDelegates.h"
#include "app/windows/MainMenus.h"
#include "dorolink/RemoteRadioServer.h"
#include "platform/core/Log.h"

namespace vm {

// Each room opens its own window, and beeps without a radio.
void AppDelegate::connectWindowItems() {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    const auto act = [weak](void (*action)(AppDelegate&)) {
        return [weak, action](MenuItem&) {
            if (const auto self = weak.lock()) {
                action(*self);
            }
        };
    };
    rooms_.menus->cwxMenuItem->setAction(
        act([](AppDelegate& app) { app.rooms_.cwxController->openCWXWindow(); }));
    rooms_.menus->memoryMenuItem->setAction(
        act([](AppDelegate& app) { app.rooms_.userMemoryController->openMemoryWindow(); }));
    rooms_.menus->tnfMenuItem->setAction(
        act([](AppDelegate& app) { app.rooms_.tnfWindowController->openTnfWindow(); }));
    rooms_.menus->tnfAddContextMenuItem->setAction(act([](AppDelegate& app) {
        app.rooms_.tnfWindowController->tnfAddButtonPressed(TnfWindowController::AddedFrom::menu);
    }));
}

void AppDelegate::setRadioTooltp() {
    if (rooms_.windowDelegates) {
        rooms_.windowDelegates->setRadioTooltp();
    }
}

std::vector<std::shared_ptr<RadioInstance>> AppDelegate::doroLinkRadios() const {
    return rooms_.wanServer ? rooms_.wanServer->remoteRadios()
                            : std::vector<std::shared_ptr<RadioInstance>>{};
}

void AppDelegate::applicationDidChangeOcclusionState(bool visible) {
    if (debugEnabled()) {
        log("applicationDidChangeOcclusionState: {}", visible ? "Visible" : "Occluded");
    }
}

}  // namespace vm
