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
#include "app/dorolink/DoroLinkAuthWebController.h"
#include "app/dorolink/LoginViewChoice.h"
#include "app/dorolink/NetTestController.h"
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
#include "app/shell/AppTimers.h"
#include "app/shell/DoroLinkIdentity.h"
#include "app/shell/FineTuning.h"
#include "app/shell/KnownRadios.h"
#include "app/shell/LocalRadioTable.h"
#include "app/shell/MeterDisplays.h"
#include "app/shell/PanDisplayChoices.h"
#include "app/shell/PanadapterViews.h"
#include "app/shell/PanadapterWindows.h"
#include "app/shell/PreferenceChoices.h"
#include "app/shell/ProblemReport.h"
#include "app/shell/ProgramEnd.h"
#include "app/shell/ShellState.h"
#include "app/shell/WindowDelegates.h"
#include "app/windows/AudioPrefsPage.h"
#include "app/windows/CwxWindow.h"
#include "app/windows/HudWindow.h"
#include "app/windows/KnobPrefsPage.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/MainMenus.h"
#include "app/windows/MemoryPanel.h"
#include "app/windows/MetersPrefsPage.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "app/windows/SlicePrefsPage.h"
#include "app/windows/SplitWindow.h"
#include "app/windows/StackSortWindow.h"
#include "app/windows/TnfPanel.h"
#include "attach/RadioObjects.h"
#include "cat/RadioCatStation.h"
#include "display/views/PanAdapterView.h"
#include "dorolink/DoroLinkTokens.h"
#include "dorolink/RemoteRadioServer.h"
#include "platform/audio/PipeWireServer.h"
#include "platform/core/Log.h"
#include "platform/core/SecretServiceStore.h"
#include "platform/ui/DistributedNotificationCenter.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/UserNotifications.h"
#include "radio/Radio.h"
#include "radio/RadioFactory.h"
#include "radio/RadioStreams.h"
#include "session/SessionController.h"

#include <QDBusConnection>

#include <unistd.h>

#include <cstdlib>

namespace vm {

namespace {

void attachWithLoopbackStreams(Radio& radio) {
    attachRadioObjects(radio);
    radio.streams().setStreamInterface("127.0.0.1");
}

constexpr const char* kProgramName = "velmoraSDR";

}  // namespace

Rooms::Rooms() = default;
Rooms::~Rooms() = default;

void Rooms::makeWindows(WindowsAround around) {
    // The user's answer to one of the program's notices, where the desktop reports one. The
    // rooms made with the windows tell the user through it.
    userNotifications = std::make_shared<UserNotifications>(
        QDBusConnection::sessionBus(), [](const std::string& reply) {
            log("userNotificationCenter:didActivateNotification:[{}]", reply);
        });
    prefsWindow = std::make_unique<PreferencesWindow>();
    // The Radio tab's check boxes come first: the rooms made below read the debug switch and
    // the windows' appearance from them.
    preferenceChoices = PreferenceChoices::create(prefsWindow->radioPage(), session);
    // The Audio tab's room answers the master volume, which the tuning controls show.
    remoteAudio = RemoteAudioController::create(prefsWindow->audioPage(), session,
                                                around.state.soundFilesPath, around.audioHost);
    // The first panadapter window is the main window, which the other windows stand beside; its
    // views ask the display controller from the first on.
    displayController = std::make_unique<AppDisplayController>(
        session, preferenceChoices, prefsWindow->panadapterPage(), panadapters, around.state);
    panadapterWindows =
        PanadapterWindows::create(panadapters, session, prefsWindow->panadapterPage(),
                                  *displayController, {preferenceChoices, around.panadapterHost});
    PanadapterWindow* mainWindow = panadapters[0]->velmoraSDRWindow.get();
    mainControls = mainWindow->controlsBar;
    filterPresetController = std::make_shared<FilterPresetController>();
    hud = std::make_unique<HudWindow>(mainWindow);
    cwxWindow = std::make_unique<CwxWindow>();
    memoryPanel = std::make_unique<MemoryPanel>();
    tnfPanel = std::make_unique<TnfPanel>();
    splitWindow = std::make_unique<SplitWindow>();
    stackSortWindow = std::make_unique<StackSortWindow>();
    // The station memory's rooms reach the windows above through their adapter.
    stationMemory = std::make_shared<AppStationMemory>(session, around.state);
    userMemoryController = UserMemoryController::create(*memoryPanel, around.dataFilesPath, session,
                                                        userNotifications, stationMemory);
    tnfWindowController = TnfWindowController::create(*tnfPanel, session, stationMemory);
    bandStackController = std::make_shared<BandStackController>(
        StackSortController::create(*stackSortWindow, stationMemory), session, around.dataFilesPath,
        preferenceChoices, userNotifications);
    stationMemory->useBandStacks(bandStackController);
    // The menus hang in the main window's menu bar; the profiles fill their sub-menus.
    menus = std::make_unique<MainMenus>(mainWindow->menuBar());
    // The report pictures the preferences' tabs and lays its note over the main window.
    problemReport = ProblemReport::create(*prefsWindow, *mainWindow, around.state);
    menus->sendDebugLogMenuItem->setAction([weak = std::weak_ptr(problemReport)](MenuItem&) {
        if (const auto report = weak.lock()) {
            report->sendDebugLog();
        }
    });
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
        {fineTuning, sliceRequest, bandStackController, remoteAudio, sliceMenu}, userNotifications,
        splitWindow.get(), hud.get());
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
            {preferenceChoices, session, tuning, sliceMenu, memoryPanel.get()});
    }
    for (const auto& panadapter : panadapters) {
        if (panadapter) {
            panadapter->panAdapterView->setContextMenu(menus->panContextMenu());
        }
    }
    // The views' actions reach the rooms made after the first of them.
    displayController->readFrom({radioControls, userMemoryController, tnfWindowController,
                                 tnfPanel.get(), sliceMenu, fineTuning});
}

void Rooms::makeStation(StationAround around) {
    makeSessionController(around);
    // The radios discovery keeps follow the session; discovery itself comes at launch.
    knownRadios = KnownRadios::create(session, sessionController, userNotifications, around.state,
                                      around.radiosHost);
    makeStationRooms(around);
}

void Rooms::makeStationRooms(const StationAround& around) {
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
        {preferenceChoices, sliceRequest, tuning, panadapterViews, prefsWindow.get()});
    siblingBridge->registerDistributedNotifications();
    fineTuning->tellSiblings(siblingBridge);
    displayController->tellSiblings(siblingBridge);
    catStation = std::make_shared<RadioCatStation>(session);
    catServer = CatServerController::create(prefsWindow->radioPage(), catStation);
    localRadioTable =
        LocalRadioTable::create(prefsWindow->radioPage(), session, around.radioTableHost);
    // The logger is asked for its spots through the sibling bridge, made above.
    panDisplayChoices =
        PanDisplayChoices::create(prefsWindow->panadapterPage(), prefsWindow->metersPage(), session,
                                  {siblingBridge, panadapterViews});
    // The end drives the session, the profiles and the knob, made before it.
    programEnd = ProgramEnd::create(session, around.state,
                                    {sessionController, profileController, doroControl,
                                     prefsWindow->radioPage(), around.endEventLoop},
                                    around.endHost);
}

void Rooms::makeSessionController(const StationAround& around) {
    sessionController = SessionController::create(
        session, around.sessionHost,
        {kProgramName, around.debug,
         around.loopbackStreams ? attachWithLoopbackStreams : attachRadioObjects,
         around.bindQueue});
}

void Rooms::startDiscovery(std::uint16_t port) {
    radioFactory = RadioFactory::create(port);
    localRadioTable->setDiscoveredRadios(radioFactory);
    knownRadios->useDiscovery(radioFactory);
}

void Rooms::makeWindowHandling(std::weak_ptr<WindowDelegatesHost> host) {
    WindowDelegates::Windows windows;
    // The windows made so far; the panadapter windows hand the room the later ones.
    for (std::size_t pan = 0; pan < panadapters.size(); ++pan) {
        if (const auto& panadapter = panadapters[pan]) {
            windows.panWindows[pan] = panadapter->velmoraSDRWindow.get();
            windows.panViews[pan] = panadapter->panAdapterView;
        }
    }
    windows.prefsWindow = prefsWindow.get();
    windows.hud = hud.get();
    windows.cwxWindow = cwxWindow.get();
    windows.memoryPanel = memoryPanel.get();
    windows.tnfPanel = tnfPanel.get();
    windows.windowMenu = menus->windowMenu;
    windows.radioPortNamePopUp = mainControls->radioPortNamePopUp;
    windowDelegates = WindowDelegates::create(
        windows, session, {preferenceChoices, localRadioTable}, std::move(host));
}

void Rooms::launch(LaunchAround around) {
    makeWindowHandling(around.windowsHost);
    restoreAtLaunch();
    startDiscovery(around.discoveryPort);
    around.discoveryStarted();
    // The knob's port opens again a moment after the launch, as the operator left it.
    if (prefsWindow->knobPage().doroControl()) {
        DispatchQueue::main()->after(std::chrono::milliseconds(100),
                                     [weak = std::weak_ptr(doroControl)] {
                                         if (const auto knob = weak.lock()) {
                                             knob->openCloseDoroControl(true);
                                         }
                                     });
    }
    siblingBridge->start();
    catServer->restoreListening();
    daxDevices->restore();
    makeDoroLinkLogin(around);
    programEnd->readFrom(radioFactory, doroLinkAuthWebController);
    makeTimers(around);
    makeMeterDisplays();
    programEnd->quitOnMainWindowClose(*panadapters[0]->velmoraSDRWindow);
}

void Rooms::restoreAtLaunch() {
    bandStackController->loadBandStacks();
    filterPresetController->setupPresetDictionary();
    userMemoryController->loadUserMemories();
}

void Rooms::makeDoroLinkLogin(const LaunchAround& around) {
    DoroLinkAuthOptions options;
    options.server.userNotice = around.notice;
    auto tokens = std::make_shared<DoroLinkTokens>(SecretServiceStore::connect(), around.notice);
    std::unique_ptr<LoginView> view =
        around.loginView ? around.loginView() : makeLoginView(::geteuid(), ::getenv);
    doroLinkIdentity =
        std::make_unique<DoroLinkIdentity>(prefsWindow->radioPage(), preferenceChoices);
    doroLinkAuthWebController = DoroLinkAuthWebController::create(
        *doroLinkIdentity, prefsWindow->radioPage(), *localRadioTable, session, *userNotifications,
        std::move(view), std::move(tokens), std::move(options));
    // Made whatever the desktop offers: a login window that cannot be shown says why itself, so
    // the line of a controller that could not be made ("DoroLinkAuth load failed") never comes.
    logLine("DoroLinkAuth loaded");
    doroLinkAuthWebController->startAuthWithDelegate();
    wanServer = doroLinkAuthWebController->wanServer();
    if (around.state.window_appearance) {
        doroLinkAuthWebController->netTest().netWindow().setPalette(
            *around.state.window_appearance);
    }
}

void Rooms::makeTimers(const LaunchAround& around) {
    const ShellState& state = around.state;
    appTimers = AppTimers::create(
        *mainControls->pollButton, *mainControls->transmitButton,
        {state.greenBulb, state.greyBulb, state.yellowBulb, around.redBulb}, state.debugLogFilePath,
        state.vmsdr_maintenance_queue, session, radioControls, panadapterViews, userNotifications);
    using Tick = AppTimers::Tick;
    const auto step = [](auto owner, auto action) {
        return [weak = std::weak_ptr(owner), action] {
            if (const auto self = weak.lock()) {
                action(*self);
            }
        };
    };
    // The logger's spots aged and the logger tuned, the steppers and the slice pop-up, then the
    // controller's windows.
    appTimers->onTick(Tick::eachSecond,
                      step(siblingBridge, [](SiblingBridge& b) { b.heartBeat(); }));
    appTimers->onTick(Tick::eachSecond, step(tuning, [](TuningController& t) { t.eachSecond(); }));
    appTimers->onTick(Tick::eachSecond, around.ticks.eachSecond);
    appTimers->onTick(Tick::eachSecondWhileFollowing, around.ticks.eachSecondWhileFollowing);
    // The siblings' presence, then the controller's status line and band stack.
    appTimers->onTick(Tick::eachMinute,
                      step(siblingBridge, [](SiblingBridge& b) { b.checkSiblings(false); }));
    appTimers->onTick(Tick::eachMinute, around.ticks.eachMinute);
    appTimers->start();
}

void Rooms::makeMeterDisplays() {
    meterDisplays = MeterDisplays::create(*hud, *prefsWindow, session,
                                          {radioControls, remoteAudio, siblingBridge});
    meterDisplays->start();
}

}  // namespace vm
