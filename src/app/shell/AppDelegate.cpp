#include "app/shell/AppDelegate.h"

#include "app/shell/ReleaseVersion.h"
#include "app/shell/WindowsAndTabsSave.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainMenus.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "app/windows/StatusImages.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/SleepWatcher.h"
#include "util/VMMegahertzFormatter.h"

#include <QApplication>

namespace vm {

std::shared_ptr<AppDelegate> AppDelegate::create(Options options) {
    return std::shared_ptr<AppDelegate>(new AppDelegate(std::move(options)));
}

AppDelegate::AppDelegate(Options options) : options_(std::move(options)) {}

// The rooms are unmade in reverse of their making (Rooms.h), after the controller's own members.
AppDelegate::~AppDelegate() {
    for (auto token : observers_) {
        NotificationCenter::defaultCenter().removeObserver(token);
    }
    // Nothing the controller queued runs after it, nor after the rooms: what is on its queues (the
    // system report, the problem report's copy of the log, the knob's and the siblings' work) ends
    // before anything goes. Work queued for later holds the controller weakly and finds it gone.
    for (const auto& queue : {state_.kbrx_background_queue, kbrx_dorocontrol_queue,
                              kbrx_zenithor_queue, kbrx_sidetone_queue, state_.vmsdr_update_queue,
                              state_.vmsdr_maintenance_queue, state_.problem_report_queue}) {
        if (queue) {
            queue->sync([] {});
        }
    }
}

std::string AppDelegate::versionTitleString() const {
    return vm::versionTitleString(shortVersionString(), bundleVersionString());
}

// The windows and their rooms (Rooms.cpp), and the controller's own actions of the windows: the
// dark windows choice, the application menu's items, the Help and Window menus.
void AppDelegate::createWindows() {
    makeRoomsOfWindows();
    QObject::connect(&rooms_.prefsWindow->radioPage(), &RadioPrefsPage::darkWindowsChanged,
                     rooms_.prefsWindow.get(), [weak = weak_from_this()](bool) {
                         if (const auto self = weak.lock()) {
                             self->darkWindowsChanged();
                         }
                     });
    rooms_.menus->preferencesMenuItem->setAction(
        [this](MenuItem&) { rooms_.prefsWindow->makeKeyAndOrderFront(); });
    rooms_.menus->quitMenuItem->setAction([weak = weak_from_this()](MenuItem&) {
        if (const auto self = weak.lock()) {
            self->quit();
        }
    });
    rooms_.menus->disconnectMenuItem->setAction([weak = weak_from_this()](MenuItem&) {
        if (const auto self = weak.lock()) {
            self->disconnectMenuSelected();
        }
    });
    connectHelpMenu();
    connectWindowItems();
}

void AppDelegate::loadImages() {
    state_.greenBulb = statusImageNamed("green_ball");
    state_.greyBulb = statusImageNamed("gray_ball");
    state_.yellowBulb = statusImageNamed("yellow_ball");
    redBulb = statusImageNamed("red_ball");
    red_button = statusImageNamed("red_button");
    red_button_dark = statusImageNamed("red_button_dark");
    saveButtonDark = statusImageNamed("save");
    addButtonDark = statusImageNamed("plus");
    deleteButtonDark = statusImageNamed("delete");
    goButtonDark = statusImageNamed("go_512x512");
    saveButtonLight = statusImageNamed("save_light");
    addButtonLight = statusImageNamed("plus_light");
    deleteButtonLight = statusImageNamed("delete_light");
    goButtonLight = statusImageNamed("go_512x512_light");
}

}  // namespace vm
