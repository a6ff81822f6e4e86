#include "app/shell/AppDelegate.h"
#include "app/control/MissingSliceRequest.h"

#include "app/audio/RemoteAudioController.h"
#include "app/memory/BandStackController.h"
#include "app/memory/FilterPresetController.h"
#include "app/memory/ProfileController.h"
#include "app/memory/StackSortController.h"
#include "app/memory/TnfWindowController.h"
#include "app/memory/UserMemoryController.h"
#include "app/panels/PanadapterController.h"
#include "app/panels/RadioControlsController.h"
#include "app/panels/SliceMenuActions.h"
#include "app/panels/SlicePanelController.h"
#include "app/panels/TuningController.h"
#include "app/shell/AppDisplayController.h"
#include "app/shell/AppStationMemory.h"
#include "app/shell/DoroLinkIdentity.h"
#include "app/shell/FineTuning.h"
#include "app/shell/PanadapterViews.h"
#include "app/shell/PanadapterWindows.h"
#include "app/shell/PreferenceChoices.h"
#include "app/shell/ReleaseVersion.h"
#include "app/windows/AudioPrefsPage.h"
#include "app/windows/CwxWindow.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/MainMenus.h"
#include "app/windows/MemoryPanel.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "app/windows/SlicePrefsPage.h"
#include "app/windows/SplitWindow.h"
#include "app/windows/StackSortWindow.h"
#include "app/windows/StatusImages.h"
#include "app/windows/TnfPanel.h"
#include "display/views/PanAdapterView.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/SleepWatcher.h"
#include "platform/ui/UserNotifications.h"
#include "util/SharedFunctions.h"
#include "util/VMMegahertzFormatter.h"

#include <QApplication>

namespace vm {

std::shared_ptr<AppDelegate> AppDelegate::create(Options options) {
    return std::shared_ptr<AppDelegate>(new AppDelegate(std::move(options)));
}

AppDelegate::AppDelegate(Options options) : options_(std::move(options)) {}

AppDelegate::~AppDelegate() {
    // The DoroLink login tells the operator through `doroLinkIdentity_` until it goes.
    doroLinkAuthWebController.reset();
    // The heads-up display, a tool window of the main window, stays with the other windows until
    // they go.
    if (hud) {
        hud->setParent(nullptr);
    }
    // The panadapters' views ask the display controller until they go.
    panadapterWindows.reset();
    for (auto& panadapter : panadapters) {
        panadapter.reset();
    }
    for (auto token : observers_) {
        NotificationCenter::defaultCenter().removeObserver(token);
    }
    // Nothing the controller queued runs after it: what is on its queues (the system report, the
    // problem report's copy of the log) ends first. Work queued for later holds the controller
    // weakly and finds it gone.
    for (const auto& queue : {kbrx_background_queue, kbrx_dorocontrol_queue, kbrx_zenithor_queue,
                              kbrx_sidetone_queue, vmsdr_update_queue, vmsdr_all_profiles_queue,
                              vmsdr_maintenance_queue, problem_report_queue}) {
        if (queue) {
            queue->sync([] {});
        }
    }
}

std::string AppDelegate::versionTitleString() const {
    return vm::versionTitleString(shortVersionString(), bundleVersionString());
}

void AppDelegate::createWindows() {
    auto own = [this](auto* widget) {
        ownedWindows_.emplace_back(widget);
        return widget;
    };
    prefsWindow = own(new PreferencesWindow);
    // The Radio tab's check boxes come first: the rooms made below read the debug switch and
    // the windows' appearance from them.
    preferenceChoices = PreferenceChoices::create(prefsWindow->radioPage(), session);
    QObject::connect(&prefsWindow->radioPage(), &RadioPrefsPage::darkWindowsChanged, prefsWindow,
                     [weak = weak_from_this()](bool) {
                         if (const auto self = weak.lock()) {
                             self->darkWindowsChanged();
                         }
                     });
    // The Audio tab's room answers the master volume, which the tuning controls show.
    remoteAudio = RemoteAudioController::create(prefsWindow->audioPage(), session, soundFilesPath,
                                                weak_from_this());
    // The views' way to the controller, which the panadapters hold from the first on.
    displayController_ = std::make_unique<AppDisplayController>(rooms(), state());
    panadapterWindows = PanadapterWindows::create(
        panadapters, session, prefsWindow->panadapterPage(), *displayController_,
        {preferenceChoices, std::static_pointer_cast<PanadapterWindowsHost>(shared_from_this())});
    PanadapterWindow* mainWindow = panadapters[0]->velmoraSDRWindow.get();
    window = mainWindow;
    mainControls = mainWindow->controlsBar;
    filterPresetController = std::make_shared<FilterPresetController>();
    hud = own(new HudWindow(mainWindow));
    cwxWindow = own(new CwxWindow);
    memoryPanel = own(new MemoryPanel);
    tnfPanel = own(new TnfPanel);
    splitWindow = own(new SplitWindow);
    stackSortWindow = own(new StackSortWindow);
    stationMemory = std::make_shared<AppStationMemory>(rooms(), state());
    userMemoryController = UserMemoryController::create(*memoryPanel, dataFilesPath, session,
                                                        userNotifications_, stationMemory);
    tnfWindowController = TnfWindowController::create(*tnfPanel, session, stationMemory);
    bandStackController = std::make_shared<BandStackController>(
        StackSortController::create(*stackSortWindow, stationMemory), session, dataFilesPath,
        preferenceChoices, userNotifications_);
    ownedMenus_ = std::make_unique<MainMenus>(mainWindow->menuBar());
    menus = ownedMenus_.get();
    profileController =
        ProfileController::create(*menus, prefsWindow->profilesPage(), session, preferenceChoices);
    menus->preferencesMenuItem->setAction(
        [this](MenuItem&) { prefsWindow->makeKeyAndOrderFront(); });
    menus->quitMenuItem->setAction([weak = weak_from_this()](MenuItem&) {
        if (const auto self = weak.lock()) {
            self->quit();
        }
    });
    menus->disconnectMenuItem->setAction([weak = weak_from_this()](MenuItem&) {
        if (const auto self = weak.lock()) {
            self->disconnectMenuSelected();
        }
    });
    connectHelpMenu();
    connectWindowItems();
    sliceMenu = SliceMenuActions::create(*menus, session);
    radioControls = RadioControlsController::create(
        RadioControls::of(*prefsWindow, *mainControls, *tnfPanel, *menus), session,
        {preferenceChoices, preferenceChoices, remoteAudio, sliceMenu, bandStackController,
         profileController});
    fineTuning = std::make_shared<FineTuning>(session, preferenceChoices, panadapters);
    panadapterViews =
        std::make_shared<PanadapterViews>(session, preferenceChoices, radioControls, panadapters);
    sliceRequest = std::make_shared<MissingSliceRequest>(session);
    tuning = TuningController::create(
        *mainControls, session,
        {fineTuning, sliceRequest, bandStackController, remoteAudio, sliceMenu}, userNotifications_,
        splitWindow, hud);
    QObject::connect(&prefsWindow->audioPage(), &AudioPrefsPage::volumesShown, mainControls,
                     [weak = std::weak_ptr<TuningController>(tuning)] {
                         // Once the change has gone through: a slider's value is shown before
                         // its action sets the level it stands for.
                         DispatchQueue::main()->async([weak] {
                             if (const auto room = weak.lock()) {
                                 room->showVolume();
                             }
                         });
                     });
    createSlicePanels();
    for (const auto& panadapter : panadapters) {
        if (panadapter) {
            panadapter->panAdapterView->setContextMenu(menus->panContextMenu());
        }
    }
}

void AppDelegate::loadImages() {
    greenBulb = statusImageNamed("green_ball");
    greyBulb = statusImageNamed("gray_ball");
    yellowBulb = statusImageNamed("yellow_ball");
    redBulb = statusImageNamed("red_ball");
    blueBulb = statusImageNamed("blue_ball");
    orangeBulb = statusImageNamed("orange_ball");
    play_button_green = statusImageNamed("play_green");
    play_button_black = statusImageNamed("play_black");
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
