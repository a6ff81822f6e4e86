#pragma once
// The composition root: the rooms and windows of the program, made here in the order they depend on
// each other and owned here, which the app controller holds and the whole-program tests read
// (through `AppDelegate::rooms()`): the windows, the slice panels and panadapters, the rooms that
// act on the radio and the computer, and the session with its life. What a room needs of the
// controller it is handed as a host interface of its own. Main thread only.
#include "radio/ClientLimits.h"
#include "session/ClientSession.h"

#include "platform/core/DispatchQueue.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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
class KnownRadios;
class KnownRadiosHost;
class LocalRadioTable;
class LocalRadioTableHost;
class MeterDisplays;
class MissingSliceRequest;
class PanDisplayChoices;
class PanadapterViews;
class PanadapterWindowsHost;
class PreferenceChoices;
class ProgramEnd;
class ProgramEndHost;
class ProblemReport;
class RadioCatStation;
class RemoteAudioHost;
class SplitWindow;
class StackSortWindow;
class TransverterAntennas;
class TransverterEditor;
class UserNotifications;
class WindowDelegates;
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
    // Before the event loop runs: the notices to the user, the windows and the rooms that work
    // them.
    void makeWindows(WindowsAround around);
    // What the rooms of the station, made once the controller's queues run, are handed.
    struct StationAround {
        // The session's life reports to the app controller (its host): the radio's objects
        // attached to each new session (its streams bound on 127.0.0.1 with `loopbackStreams`),
        // the GUI bind run on `bindQueue`.
        std::weak_ptr<SessionHost> sessionHost;
        std::function<bool()> debug;
        bool loopbackStreams = false;
        DispatchQueuePtr bindQueue;
        DispatchQueuePtr knobQueue, siblingQueue, sideToneQueue;
        std::weak_ptr<DoroControlHost> knobHost;
        std::weak_ptr<LocalRadioTableHost> radioTableHost;
        // The chooser's ways to open a radio, which the discovery room takes.
        std::weak_ptr<KnownRadiosHost> radiosHost;
        // The program's end: the controller's part of it, the state it reads and sets, and how the
        // event loop ends.
        std::weak_ptr<ProgramEndHost> endHost;
        ShellState& state;
        std::function<void()> endEventLoop;
    };
    // Before the event loop runs, once the controller's queues do: the session's life and the
    // discovery room, then the
    // rooms that drive the station from outside the windows (the knob, the transverters, the DAX
    // devices, the CWX keyer, the sibling applications, the CAT server, the local radio table and
    // the panadapters' display choices),
    // then the program's end, which drives the session, the profiles and the knob.
    void makeStation(StationAround around);
    // What the launch is handed: the host of the windows' handling, discovery's port, what the
    // DoroLink login tells the operator and its login window (none: the web engine's), the
    // program's state and the controller's steps of the periodic timers, which come after the
    // rooms' of each period.
    struct ControllerTicks {
        std::function<void()> eachSecond, eachSecondWhileFollowing, eachMinute;
    };
    struct LaunchAround {
        std::weak_ptr<WindowDelegatesHost> windowsHost;
        std::uint16_t discoveryPort = 0;
        // The controller's steps once discovery runs, before anything else is made.
        std::function<void()> discoveryStarted;
        std::function<void(const std::string& title, const std::string& text)> notice;
        std::function<std::unique_ptr<LoginView>()> loginView;
        const ShellState& state;
        QImage redBulb;
        ControllerTicks ticks;
    };
    // Once the program has launched, in the event loop's first turn, everything the rooms make
    // and restore then, in this order: the windows' handling (close, move and key events, the
    // Window menu); the band stacks, the filter presets and the user memories read back;
    // discovery, and the local radio table that lists what it finds; the knob's port opened
    // again; the sibling bridge, the CAT server's listening and the DAX devices; the DoroLink
    // login (with the Secret Service for its tokens when one answers); the periodic timers with
    // the activity light; the meter timer, the heads-up meter and the meter panels; last, the main
    // window's close button made a quit.
    void launch(LaunchAround around);

    // The members below are declared in the order they are made, so that the default destructor
    // unmakes them in reverse: a room goes before the owners it reads and the windows it works,
    // and the session goes last. What that order holds besides:
    // - the display controller outlives the panadapters, whose views ask it until they go;
    // - the heads-up display, a tool window of the main window, goes before it (the main window
    //   would take it along);
    // - the menus hang in the main window's menu bar and go before it;
    // - the DoroLink login tells the operator through the identity until it goes.

    // The open radio, its connection state, this client's slices and panadapters: what the rooms
    // ask about the session, answered in one place.
    std::shared_ptr<ClientSession> session = std::make_shared<ClientSession>();

    // --- Made with the windows.
    // The notices to the user, handed to the rooms that tell the user something.
    std::shared_ptr<UserNotifications> userNotifications;
    std::unique_ptr<PreferencesWindow> prefsWindow;
    // The Radio preferences' check boxes, each stored when the operator changes it; the debug
    // switch and the windows' appearance that the rooms read.
    std::shared_ptr<PreferenceChoices> preferenceChoices;
    // Remote audio: the Audio tab's switch and device pop-ups, the sound system and the engine
    // (`remoteAudio->audioHandler`).
    std::shared_ptr<RemoteAudioController> remoteAudio;
    // The views' way to the rooms (the views hold it by reference).
    std::unique_ptr<AppDisplayController> displayController;
    // The four panadapters, pan 0 to 3: each its window (the first is the main window), views,
    // panafall, managers and controls. The first is made at start-up, the others when their pan
    // first arrives (none until then).
    std::array<std::shared_ptr<PanadapterController>, kPanadapters> panadapters{};
    // Their life: made as their pans arrive, the session's pans shown in them and let go.
    std::shared_ptr<PanadapterWindows> panadapterWindows;
    MainControlsBar* mainControls = nullptr;  // the operating controls of the first window
    // The filter presets by mode, which the slice panels read.
    std::shared_ptr<FilterPresetController> filterPresetController;
    std::unique_ptr<HudWindow> hud;
    std::unique_ptr<CwxWindow> cwxWindow;
    std::unique_ptr<MemoryPanel> memoryPanel;
    std::unique_ptr<TnfPanel> tnfPanel;
    std::unique_ptr<SplitWindow> splitWindow;
    std::unique_ptr<StackSortWindow> stackSortWindow;
    // The station memory's rooms: the user memories with the memory window, the TNF window, the
    // band-stack editor with its window, and the controller's side of them.
    std::shared_ptr<AppStationMemory> stationMemory;
    std::shared_ptr<UserMemoryController> userMemoryController;
    std::shared_ptr<TnfWindowController> tnfWindowController;
    // The band stacks, their file and their editor (`stackSortController`).
    std::shared_ptr<BandStackController> bandStackController;
    std::unique_ptr<MainMenus> menus;
    // The problem report, the Help menu's: the debug log and the preferences' pictures mailed.
    std::shared_ptr<ProblemReport> problemReport;
    // The radio's profiles: their waits, saves and menus.
    std::shared_ptr<ProfileController> profileController;
    // The slice menu's swap, copy and remove actions.
    std::shared_ptr<SliceMenuActions> sliceMenu;
    // The radio's own controls: transmit, ATU, interlock, amplifier, CW, audio levels,
    // equalizers and profiles, bound to the open radio (its 78 keys and its equalizers).
    std::shared_ptr<RadioControlsController> radioControls;
    // Fine tuning of a slice (the steppers, the views and the knob).
    std::shared_ptr<FineTuning> fineTuning;
    // The four panadapter views at once: centred, dragged, redrawn, their heartbeat.
    std::shared_ptr<PanadapterViews> panadapterViews;
    // The request for a missing slice A or B (the tuning controls and the logger's tuning).
    std::shared_ptr<MissingSliceRequest> sliceRequest;
    // The main window's mode, frequency and split controls, the heads-up RIT and XIT switches and
    // the time of the last tuning.
    std::shared_ptr<TuningController> tuning;
    // The slice panels A to D (slices 0 to 3), each with its controller.
    std::array<std::shared_ptr<SlicePanelController>, kSlicePanels> slicePanelControllers{};

    // --- Made with the station.
    // The session's life: opening the radio, its connection states, the slices and panadapters
    // it lists, its start-up chain and its end.
    std::shared_ptr<SessionController> sessionController;
    // The discovery room: the radios discovery keeps, the ports tried, the lost radio waited for.
    std::shared_ptr<KnownRadios> knownRadios;
    // The tuning knob: its page, its serial port and its tasks.
    std::shared_ptr<DoroControlController> doroControl;
    // The transverter editor: the Transverters page's tabs and the transverter sub-menu.
    std::shared_ptr<TransverterEditor> transverters;
    // The antennas of a slice put back as it leaves a transverter band.
    std::shared_ptr<TransverterAntennas> transverterAntennas;
    // The open radio's DAX channels as devices of the desktop's sound server (the Audio tab's
    // "DAX audio devices"); it follows the session itself.
    std::shared_ptr<DaxDevicesController> daxDevices;
    // The CWX window's room: the keyer's text, macros and settings, and the local side tone.
    std::shared_ptr<CwxController> cwxController;
    // The sibling applications: their notifications, spots, band plan, presence and the logger's
    // tuning.
    std::shared_ptr<SiblingBridge> siblingBridge;
    // The CAT server that lets other programs drive the radio; it reads the session's snapshot.
    std::shared_ptr<RadioCatStation> catStation;
    std::shared_ptr<CatServerController> catServer;
    // The Radio preferences' table of the radios on the local network.
    std::shared_ptr<LocalRadioTable> localRadioTable;
    // What the panadapters show beside the spectrum (the Panadapters tab's spots and memories
    // boxes) and the Meters tab's panel source.
    std::shared_ptr<PanDisplayChoices> panDisplayChoices;
    // The program's end: the quit chain and a lost display.
    std::shared_ptr<ProgramEnd> programEnd;

    // --- Made at launch.
    // The windows' close, move and key events, the Window menu and the chooser's tool tip.
    std::shared_ptr<WindowDelegates> windowDelegates;
    // Discovery: the radios on the local network.
    std::shared_ptr<RadioFactory> radioFactory;
    // What the DoroLink login tells the operator: the identity and its warnings.
    std::unique_ptr<DoroLinkIdentity> doroLinkIdentity;
    // The DoroLink login, which owns the DoroLink server client.
    std::shared_ptr<DoroLinkAuthWebController> doroLinkAuthWebController;
    // The DoroLink client's server connection: the remote radios it lists (none until a login).
    std::shared_ptr<RemoteRadioServer> wanServer;
    // The heartbeat, one-minute and debug log size timers, and the activity light.
    std::shared_ptr<AppTimers> appTimers;
    // The meter timer, the heads-up meter and the meter panels of the preferences.
    std::shared_ptr<MeterDisplays> meterDisplays;

private:
    void makeSessionController(const StationAround& around);
    void makeStationRooms(const StationAround& around);
    void makeWindowHandling(std::weak_ptr<WindowDelegatesHost> host);
    void restoreAtLaunch();
    void startDiscovery(std::uint16_t port);
    void makeDoroLinkLogin(const LaunchAround& around);
    void makeTimers(const LaunchAround& around);
    void makeMeterDisplays();
};

}  // namespace vm
