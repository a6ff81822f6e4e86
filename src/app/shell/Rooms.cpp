// The composition root: every room and window of the program made in the order they depend on each
// other. A room is made after the owners of what it reads (its `Around`), and hands itself to the
// rooms made after it; an owner made later is handed over once it exists.
#include "app/shell/Rooms.h"

#include "app/audio/DaxDevicesController.h"
#include "app/audio/RemoteAudioController.h"
#include "app/control/CatServerController.h"
#include "app/control/DoroControlController.h"
#include "app/control/MissingSliceRequest.h"
#include "app/control/SiblingBridge.h"
#include "app/cwx/CwxController.h"
#include "app/memory/BandStackController.h"
#include "app/memory/FilterPresetController.h"
#include "app/memory/ProfileController.h"
#include "app/memory/StackSortController.h"
#include "app/memory/TnfWindowController.h"
#include "app/memory/TransverterAntennas.h"
#include "app/memory/TransverterEditor.h"
#include "app/memory/UserMemoryController.h"
#include "app/panels/PanadapterController.h"
#include "app/panels/RadioControlsController.h"
#include "app/panels/SliceMenuActions.h"
#include "app/panels/SlicePanelController.h"
#include "app/panels/TuningController.h"
#include "app/shell/AppDisplayController.h"
#include "app/shell/AppStationMemory.h"
#include "app/shell/FineTuning.h"
#include "app/shell/LocalRadioTable.h"
#include "app/shell/PanadapterViews.h"
#include "app/shell/PanadapterWindows.h"
#include "app/shell/PreferenceChoices.h"
#include "app/shell/ShellState.h"
#include "app/windows/AudioPrefsPage.h"
#include "app/windows/CwxWindow.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/MainMenus.h"
#include "app/windows/MemoryPanel.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/SlicePrefsPage.h"
#include "app/windows/SplitWindow.h"
#include "app/windows/StackSortWindow.h"
#include "app/windows/TnfPanel.h"
#include "cat/RadioCatStation.h"
#include "display/views/PanAdapterView.h"
#include "platform/audio/PipeWireServer.h"
#include "platform/ui/DistributedNotificationCenter.h"
#include "platform/ui/UserNotifications.h"

#include <QDBusConnection>

namespace vm {

Rooms::Rooms() = default;
Rooms::~Rooms() = default;

void Rooms::makeWindows(WindowsAround around) {
    auto own = [this](auto* widget) {
        ownedWindows.emplace_back(widget);
        return widget;
    };
    prefsWindow = own(new PreferencesWindow);
    // The Radio tab's check boxes come first: the rooms made below read the debug switch and
    // the windows' appearance from them.
    preferenceChoices = PreferenceChoices::create(prefsWindow->radioPage(), session);
    // The Audio tab's room answers the master volume, which the tuning controls show.
    remoteAudio = RemoteAudioController::create(prefsWindow->audioPage(), session,
                                                around.state.soundFilesPath, around.audioHost);
    // The first panadapter window is the main window, which the other windows stand beside; its
    // views ask the display controller from the first on.
    displayController = std::make_unique<AppDisplayController>(*this, around.state);
    panadapterWindows =
        PanadapterWindows::create(panadapters, session, prefsWindow->panadapterPage(),
                                  *displayController, {preferenceChoices, around.panadapterHost});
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
    // The station memory's rooms reach the windows above through their adapter.
    stationMemory = std::make_shared<AppStationMemory>(*this, around.state);
    userMemoryController = UserMemoryController::create(*memoryPanel, around.dataFilesPath, session,
                                                        around.notices, stationMemory);
    tnfWindowController = TnfWindowController::create(*tnfPanel, session, stationMemory);
    bandStackController = std::make_shared<BandStackController>(
        StackSortController::create(*stackSortWindow, stationMemory), session, around.dataFilesPath,
        preferenceChoices, around.notices);
    // The menus hang in the main window's menu bar; the profiles fill their sub-menus.
    ownedMenus = std::make_unique<MainMenus>(mainWindow->menuBar());
    menus = ownedMenus.get();
    profileController =
        ProfileController::create(*menus, prefsWindow->profilesPage(), session, preferenceChoices);
    sliceMenu = SliceMenuActions::create(*menus, session);
    // The radio's controls read the volume, the slice menus, the band stacks and the profiles.
    radioControls = RadioControlsController::create(
        RadioControls::of(*prefsWindow, *mainControls, *tnfPanel, *menus), session,
        {preferenceChoices, preferenceChoices, remoteAudio, sliceMenu, bandStackController,
         profileController});
    fineTuning = std::make_shared<FineTuning>(session, preferenceChoices, panadapters);
    panadapterViews =
        std::make_shared<PanadapterViews>(session, preferenceChoices, radioControls, panadapters);
    sliceRequest = std::make_shared<MissingSliceRequest>(session);
    // The tuning controls drive fine tuning, the missing slice request, the band stacks, the
    // volume and the slice menus, all made above.
    tuning = TuningController::create(
        *mainControls, session,
        {fineTuning, sliceRequest, bandStackController, remoteAudio, sliceMenu}, around.notices,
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
    // The slice panels read the tuning room's VFO controls, the slice menus and the memory
    // window's antenna pop-ups.
    for (std::size_t panel = 0; panel < slicePanelControllers.size(); ++panel) {
        slicePanelControllers[panel] = SlicePanelController::create(
            int(panel), prefsWindow->slicePage().panel(int(panel)),
            filterPresetController->presetDictionary, session,
            {preferenceChoices, session, tuning, sliceMenu, memoryPanel});
    }
    for (const auto& panadapter : panadapters) {
        if (panadapter) {
            panadapter->panAdapterView->setContextMenu(menus->panContextMenu());
        }
    }
}

void Rooms::makeStationRooms(StationAround around) {
    doroControl = DoroControlController::create(
        prefsWindow->knobPage(), around.knobQueue, session,
        {preferenceChoices, remoteAudio, mainControls->transmitButton}, around.knobHost);
    transverters =
        TransverterEditor::create(prefsWindow->transverterPage(), *menus->xvtrShortcutsMenu,
                                  session, preferenceChoices, preferenceChoices);
    transverterAntennas = TransverterAntennas::create(session);
    daxDevices = DaxDevicesController::create(prefsWindow->audioPage(), session,
                                              [] { return PipeWireServer::start("velmoraSDR"); });
    // The CWX room's side tone plays on the remote audio's output; the radio's controls, made
    // before it, are handed it now.
    cwxController = CwxController::create(*cwxWindow, around.sideToneQueue, session,
                                          {preferenceChoices, &prefsWindow->cwPage(),
                                           std::shared_ptr<const AudioOutputChoice>(remoteAudio)});
    radioControls->driveSideTone(cwxController);
    // The sibling bridge tunes through the tuning room and the slice request, and centres the
    // views; fine tuning, made before it, is handed it now.
    siblingBridge = SiblingBridge::create(
        DistributedNotificationCenter::defaultCenter(), QDBusConnection::sessionBus(),
        around.siblingQueue, session,
        {preferenceChoices, sliceRequest, tuning, panadapterViews, prefsWindow});
    siblingBridge->registerDistributedNotifications();
    fineTuning->tellSiblings(siblingBridge);
    catStation = std::make_shared<RadioCatStation>(session);
    catServer = CatServerController::create(prefsWindow->radioPage(), catStation);
    localRadioTable =
        LocalRadioTable::create(prefsWindow->radioPage(), session, around.radioTableHost);
}

void Rooms::launched() {
    siblingBridge->start();
    catServer->restoreListening();
    daxDevices->restore();
}

}  // namespace vm
