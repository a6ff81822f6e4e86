#pragma once
// The composition root: the rooms and windows of the program, made here in the order they depend on
// each other and owned here, which the app controller holds and the shell's adapters and the
// whole-program tests reach (through `AppDelegate::rooms()`): the windows, the slice panels and
// panadapters, the rooms that act on the radio and the computer, and the session with its life.
// What a room needs of the controller it is handed as a host interface of its own. Main thread
// only.
#include "radio/ClientLimits.h"
#include "session/ClientSession.h"

#include "platform/core/DispatchQueue.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace vm {

class AppDisplayController;
class AppStationMemory;
class AppTimers;
class CwxController;
class DoroControlController;
class DoroControlHost;
class DoroLinkIdentity;
class LoginView;
class SessionHost;
class WindowDelegatesHost;
class FilterPresetController;
class LocalRadioTable;
class LocalRadioTableHost;
class MeterDisplays;
class MissingSliceRequest;
class PanadapterViews;
class PanadapterWindowsHost;
class PreferenceChoices;
class RadioCatStation;
class RemoteAudioHost;
class SplitWindow;
class StackSortWindow;
class TransverterAntennas;
class TransverterEditor;
class UserNotifications;
class WindowDelegates;
class Window;
struct ShellState;
class BandStackController;
class CatServerController;
class CwxWindow;
class DaxDevicesController;
class DoroLinkAuthWebController;
class FineTuning;
class HudWindow;
class MainControlsBar;
class MainMenus;
class MemoryPanel;
class PanadapterController;
class PanadapterWindows;
class PreferencesWindow;
class ProfileController;
class RadioControlsController;
class RadioFactory;
class RemoteAudioController;
class RemoteRadioServer;
class SessionController;
class SiblingBridge;
class SliceMenuActions;
class SlicePanelController;
class TnfPanel;
class TnfWindowController;
class TuningController;
class UserMemoryController;

struct Rooms {
    Rooms();
    ~Rooms();
    Rooms(const Rooms&) = delete;
    Rooms& operator=(const Rooms&) = delete;

    // What the rooms made with the windows are handed: the hosts the app controller answers,
    // the program's state the shell's adapters read and the folder of the data files.
    struct WindowsAround {
        std::weak_ptr<RemoteAudioHost> audioHost;
        std::weak_ptr<PanadapterWindowsHost> panadapterHost;
        ShellState& state;
        std::string dataFilesPath;
    };
    // The notices to the user, the windows and the rooms that work them, before the event loop
    // runs.
    void makeWindows(WindowsAround around);
    // What the rooms of the station made once the controller's queues run are handed.
    struct StationAround {
        DispatchQueuePtr knobQueue, siblingQueue, sideToneQueue;
        std::weak_ptr<DoroControlHost> knobHost;
        std::weak_ptr<LocalRadioTableHost> radioTableHost;
    };
    // The rooms that drive the station from outside the windows: the knob, the transverters, the
    // DAX devices, the CWX keyer, the sibling applications, the CAT server and the local radio
    // table.
    void makeStationRooms(StationAround around);
    // The session's life, which reports to the app controller (its host): the radio's objects
    // attached to each new session (its streams bound on 127.0.0.1 with `loopbackStreams`), the
    // GUI bind run on `bindQueue`.
    void makeSessionController(std::weak_ptr<SessionHost> host, std::function<bool()> debug,
                               bool loopbackStreams, DispatchQueuePtr bindQueue);
    // Discovery on `port`, and the local radio table that lists what it finds.
    void startDiscovery(std::uint16_t port);
    // At launch, once the windows stand: their handling (close, move and key events, the Window
    // menu), which answers to the app controller.
    void makeWindowHandling(std::weak_ptr<WindowDelegatesHost> host);
    // Once the program has launched: what restores then (the sibling bridge, the CAT server's
    // listening, the DAX devices).
    void launched();
    // At launch: the DoroLink login on the Radio tab's DoroLink controls and the local radio
    // table, with the Secret Service for its tokens when one answers; `notice` tells the operator
    // what its server says, `loginView` makes its login window (none: the web engine's).
    struct DoroLinkAround {
        std::function<void(const std::string& title, const std::string& text)> notice;
        std::function<std::unique_ptr<LoginView>()> loginView;
        const ShellState& state;
    };
    void makeDoroLinkLogin(DoroLinkAround around);
    // At launch: the periodic timers with the activity light, and the steps of every owner; the
    // controller's steps come after the rooms' of each period.
    struct ControllerTicks {
        std::function<void()> eachSecond, eachSecondWhileFollowing, eachMinute;
    };
    void makeTimers(const ShellState& state, QImage redBulb, ControllerTicks ticks);
    // At launch: the meter timer, the heads-up meter and the meter panels, which read the radio's
    // controls, the remote audio and the sibling bridge.
    void makeMeterDisplays();

    // Windows
    PreferencesWindow* prefsWindow = nullptr;
    HudWindow* hud = nullptr;
    CwxWindow* cwxWindow = nullptr;
    MemoryPanel* memoryPanel = nullptr;
    TnfPanel* tnfPanel = nullptr;
    MainMenus* menus = nullptr;
    MainControlsBar* mainControls = nullptr;  // the operating controls of the first window
    // The slice panels A to D (slices 0 to 3), each with its controller.
    std::array<std::shared_ptr<SlicePanelController>, kSlicePanels> slicePanelControllers{};
    // The four panadapters, pan 0 to 3: each its window (the first is the main window), views,
    // panafall, managers and controls. The first is made at start-up, the others when their pan
    // first arrives (none until then).
    std::array<std::shared_ptr<PanadapterController>, kPanadapters> panadapters{};
    // Their life: made as their pans arrive, the session's pans shown in them and let go.
    std::shared_ptr<PanadapterWindows> panadapterWindows;
    // The radio's own controls: transmit, ATU, interlock, amplifier, CW, audio levels,
    // equalizers and profiles, bound to the open radio (its 78 keys and its equalizers).
    std::shared_ptr<RadioControlsController> radioControls;
    // Fine tuning of a slice (the steppers, the views and the knob).
    std::shared_ptr<FineTuning> fineTuning;
    // The slice menu's swap, copy and remove actions.
    std::shared_ptr<SliceMenuActions> sliceMenu;
    // The main window's mode, frequency and split controls, the heads-up RIT and XIT switches and
    // the time of the last tuning.
    std::shared_ptr<TuningController> tuning;
    // The station memory's rooms: the user memories with the memory window, the TNF window, the
    // band-stack editor with its window; the controller's side of them.
    std::shared_ptr<UserMemoryController> userMemoryController;
    std::shared_ptr<TnfWindowController> tnfWindowController;
    // The radio's profiles: their waits, saves and menus.
    std::shared_ptr<ProfileController> profileController;
    // The band stacks, their file and their editor (`stackSortController`).
    std::shared_ptr<BandStackController> bandStackController;
    // Remote audio: the Audio tab's switch and device pop-ups, the sound system and the engine
    // (`remoteAudio->audioHandler`).
    std::shared_ptr<RemoteAudioController> remoteAudio;
    // The open radio's DAX channels as devices of the desktop's sound server (the Audio tab's
    // "DAX audio devices"); it follows the session itself.
    std::shared_ptr<DaxDevicesController> daxDevices;
    // The sibling applications: their notifications, spots, band plan, presence and the logger's
    // tuning.
    std::shared_ptr<SiblingBridge> siblingBridge;
    // The CAT server that lets other programs drive the radio; it reads the session's snapshot.
    std::shared_ptr<CatServerController> catServer;
    // The heartbeat, one-minute and debug log size timers, and the activity light.
    std::shared_ptr<AppTimers> appTimers;

    // Radio
    std::shared_ptr<RadioFactory> radioFactory;
    // The DoroLink login, which owns the DoroLink server client.
    std::shared_ptr<DoroLinkAuthWebController> doroLinkAuthWebController;
    // The DoroLink client's server connection: the remote radios it lists (none until a login).
    std::shared_ptr<RemoteRadioServer> wanServer;
    // The open radio, its connection state, this client's slices and panadapters: what the rooms
    // ask about the session, answered in one place.
    std::shared_ptr<ClientSession> session = std::make_shared<ClientSession>();
    // The session's life: opening the radio, its connection states, the slices and panadapters
    // it lists, its start-up chain and its end.
    std::shared_ptr<SessionController> sessionController;

    Window* window = nullptr;  // the default window: the first panadapter window
    // The tuning knob: its page, its serial port and its tasks.
    std::shared_ptr<DoroControlController> doroControl;
    // The four panadapter views at once: centred, dragged, redrawn, their heartbeat.
    std::shared_ptr<PanadapterViews> panadapterViews;
    // The request for a missing slice A or B (the tuning controls and the logger's tuning).
    std::shared_ptr<MissingSliceRequest> sliceRequest;
    SplitWindow* splitWindow = nullptr;
    // The transverter editor: the Transverters page's tabs and the transverter sub-menu.
    std::shared_ptr<TransverterEditor> transverters;
    // The antennas of a slice put back as it leaves a transverter band.
    std::shared_ptr<TransverterAntennas> transverterAntennas;
    StackSortWindow* stackSortWindow = nullptr;
    std::shared_ptr<AppStationMemory> stationMemory;
    // The filter presets by mode, which the slice panels read.
    std::shared_ptr<FilterPresetController> filterPresetController;
    // The CWX window's room: the keyer's text, macros and settings, and the local side tone.
    std::shared_ptr<CwxController> cwxController;
    // The Radio preferences' check boxes, each stored when the operator changes it; the debug
    // switch and the windows' appearance that the rooms read.
    std::shared_ptr<PreferenceChoices> preferenceChoices;
    std::shared_ptr<RadioCatStation> catStation;
    // The meter timer, the heads-up meter and the meter panels of the preferences.
    std::shared_ptr<MeterDisplays> meterDisplays;
    // The Radio preferences' table of the radios on the local network.
    std::shared_ptr<LocalRadioTable> localRadioTable;
    // The windows' close, move and key events, the Window menu and the chooser's tool tip.
    std::shared_ptr<WindowDelegates> windowDelegates;
    // The views' way to the controller (the views hold it by reference).
    std::unique_ptr<AppDisplayController> displayController;
    // The notices to the user, handed to the rooms that tell the user something.
    std::shared_ptr<UserNotifications> userNotifications;
    std::vector<std::unique_ptr<QWidget>> ownedWindows;
    std::unique_ptr<MainMenus> ownedMenus;
    // What the DoroLink login tells the operator: the identity and its warnings.
    std::unique_ptr<DoroLinkIdentity> doroLinkIdentity;
};

}  // namespace vm
