#pragma once
// The application's controller: it starts the program (folders, debug log, single instance,
// windows, queues, listeners), completes the launch (machine report, preferences, discovery),
// answers the hosts of the rooms it holds (the composition root, Rooms.h) and keeps the state they
// share (ShellState.h). One object per process, on the main thread. Its methods are spread over
// source files by concern (AppDelegateStartup.cpp, AppDelegateLaunch.cpp...).
#include "app/audio/RemoteAudioHost.h"
#include "app/control/DoroControlHost.h"
#include "app/dorolink/LoginView.h"
#include "app/shell/AppFolders.h"
#include "app/shell/KnownRadios.h"
#include "app/shell/LocalRadioTableHost.h"
#include "app/shell/PanadapterWindowsHost.h"
#include "app/shell/ProgramEnd.h"
#include "app/shell/Rooms.h"
#include "app/shell/ShellState.h"
#include "app/shell/UpdateCheck.h"
#include "app/shell/WindowDelegatesHost.h"
#include "platform/core/ArchiveValue.h"
#include "platform/core/DispatchClock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSource.h"
#include "platform/core/Event.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Observable.h"
#include "platform/core/SerialPortMonitor.h"
#include "prefs/PreferenceKeys.h"
#include "radio/ClientLimits.h"
#include "radio/RadioFactory.h"
#include "radio/RadioIdentity.h"
#include "radio/RadioTypes.h"
#include "session/ClientSession.h"
#include "session/SessionHost.h"
#include "util/URLParameters.h"

#include <QImage>
#include <QPalette>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vm {

namespace test {
class ProgramRig;
}

class AppDisplayController;
class AppStationMemory;
class BandStackController;
class BandStacks;
class CatServerController;
class CwxController;
class DaxDevicesController;
class CwxWindow;
class DoroControlController;
class FilterPresetController;
class FineTuning;
class MissingSliceRequest;
class PanadapterViews;
class HudWindow;
class DoroLinkIdentity;
class MainControlsBar;
class MainMenus;
class MemoryPanel;
class MemorySlot;
class MenuItem;
class Panafall;
class DoroLinkAuthWebController;
class PanadapterController;
class PanAdapterView;
class PanSpotObject;
class PopUpButton;
class PreferencesWindow;
class ProfileController;
class Radio;
class RadioCatStation;
class RadioControlsController;
class RemoteAudioController;
class RemoteRadioServer;
class SingleInstance;
class SleepWatcher;
class Slice;
class SliceMenuActions;
class SlicePanelController;
class SplitWindow;
class StackSortWindow;
class TnfPanel;
class TuningController;
class TransverterAntennas;
class TransverterEditor;
class TnfWindowController;
class UserMemoryController;
class UserNotifications;
class SessionController;
class SiblingBridge;
class PreferenceChoices;
class AppTimers;
class LocalRadioTable;
class MeterDisplays;
class WindowDelegates;
class ViewArea;
class VMKVOManager;
class VMMegahertzFormatter;
class Waterfall;
class Window;
class WindowsAndTabsSave;

using Date = std::chrono::system_clock::time_point;

struct AppOptions {
    std::vector<std::string> arguments;  // the program's arguments after its name
    std::uint16_t discoveryPort = RadioFactory::kDiscoveryPort;
    // Makes the DoroLink login window; none: the web engine's. Tests give a view of their own.
    std::function<std::unique_ptr<LoginView>()> loginView{};
    // Ends the event loop once a quit is answered yes; none: the application's quit.
    std::function<void()> endEventLoop{};
    // Where the update check reads the latest release number, and the running program's version.
    UpdateCheckOptions updateCheck{};
    // The bus of the login manager that reports sleep and wake; empty: the system bus. Tests
    // give the address of a bus of their own.
    std::string loginManagerBus{};
    // The sessions' stream sockets bind 127.0.0.1 rather than every interface: tests that reach
    // the simulated radio's stream port on a loopback address of its own (127.0.0.2) bind so,
    // that the two ports can have the same number.
    bool loopbackStreams = false;
};

class AppDelegate : public SessionHost,
                    public DoroControlHost,
                    public RemoteAudioHost,
                    public LocalRadioTableHost,
                    public WindowDelegatesHost,
                    public PanadapterWindowsHost,
                    public ProgramEndHost,
                    public KnownRadiosHost,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    using Options = AppOptions;

    // Start-up answers `run` when the program goes on; any other answer ends it with status 0.
    enum class Start { run, handedOver, alreadyRunning, preferencesReset, instanceCheckFailed };

    static std::shared_ptr<AppDelegate> create(Options options = {});
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // --- Start-up (before the event loop runs) and launch completion (once it runs) ---
    Start awakeFromNib();
    void applicationDidFinishLaunching();

    // --- The program's end, the room `programEnd`'s (src/app/shell/ProgramEnd.h) ---
    // The Quit menu, SIGTERM and the end of the desktop session: asks applicationShouldTerminate
    // and ends the event loop once the answer is yes. A second request while one runs is ignored.
    void quit();
    // The connection to the display broke: the event loop will not run again, so no later step of
    // a quit would. What the quit saves is saved now (a failed save is kept for the next start to
    // tell), the radio is told what a quit under way has not told it (its notch filters, this
    // client's slices and panadapters) and its session closed once that is written (1 s at most).
    // The caller then ends the process at once, without freeing what the program's threads use.
    void displayLost();

    // The rooms and windows the controller holds, to read: the one way in for `main` (the first
    // window shown) and the whole-program tests (tests/app/program), which reach no room otherwise.
    const Rooms& rooms() const { return rooms_; }
    // The controller's state besides its rooms, which those tests read.
    const ShellState& state() const { return state_; }

private:
    // The program's state, and the rooms and windows made in the order of Rooms.h. Declared
    // before the controller's other members, so that they go after them, the rooms before the
    // state they were handed.
    ShellState state_;
    Rooms rooms_;

    // What a whole-program test stages before it acts (no heartbeat, a stand-in DoroLink server,
    // a quit under way...), each a named step of the rig (tests/support/ProgramRig.h).
    friend class test::ProgramRig;

    // --- The update check and the maker's pages: the Help menu's actions
    // (src/app/shell/AppDelegateHelp.cpp; the problem report is a room of its own) ---
    void checkForUpdates(bool calledFromMenu);

    // --- A notice to the user, with a picture (src/app/shell/AppDelegateNotifications.cpp) ---
    void showNotificationWithTitle(const std::string& title, const std::string& text,
                                   const QImage& image = {});

    // --- Serial ports, sleep and wake, URL events (the audio devices are `remoteAudio`'s) ---
    // `sleepLock` holds the system's sleep back until the radio's connection has closed.
    void receiveSleepNote(std::shared_ptr<void> sleepLock = nullptr);
    void receiveWakeNote();
    void handleURLEvent(const std::string& url);

    // --- Station control: the radio chooser (src/app/shell/AppDelegateChooser.cpp) ---
    std::shared_ptr<RadioInstance> getRadioInstanceFromPopup(const PopUpButton& popup) const;
    std::shared_ptr<RadioInstance> getRadioInstanceFromName(const std::string& name) const override;

    // --- Connecting a radio (src/app/shell/AppDelegateConnection.cpp): the session controller
    // opens it, the discovery room (`knownRadios`) saves it; the controls that need a radio are
    // offered.
    bool connectToDoroRadio(const std::shared_ptr<RadioInstance>& radio, const std::string& ip,
                            std::uint16_t port, bool wan) override;

    // Tunes a slice by a step in Hz (`fineTuning`'s).
    void fineTuneHz(double hz, const std::shared_ptr<Slice>& slice) override;

    // --- The heads-up display's title from the knob's lamps and the active slice
    // (src/app/shell/AppDelegateDoroControl.cpp).
    void adjustHudTitle() override;

    // The program's name and version for the window titles.
    std::string versionTitleString() const;

    explicit AppDelegate(Options options);

    // --- Keeping groups of controls in line with the slices and panadapters there are
    // (src/app/shell/AppDelegateControlSync.cpp): the menus and pop-ups that name slices, the
    // panels' controls offered for their slices, the antenna pop-ups of a new slice, the slice
    // menu's enabling and marks, the split pop-up and the panadapter menu items.
    void adjustSliceControls();

    // Refreshes the radio chooser's tool tip (on the main queue).
    void setRadioTooltp();

    // The knob's, the sibling bridge's and the side tone's queues.
    DispatchQueuePtr kbrx_dorocontrol_queue, kbrx_zenithor_queue, kbrx_sidetone_queue;

    // --- DoroLink: the check box and the buttons of the Radio preferences, and what the login
    // room needs of the controller (src/app/shell/AppDelegateDoroLink.cpp)
    void authUseDoroLinkButtonPressed(bool on);
    void authLoginButton_Pressed();
    void authNetButton_Pressed();
    bool chooseRadio(const std::shared_ptr<RadioInstance>& radio) override;

    // --- What follows a change of the active slice (src/app/shell/AppDelegateSlicePanels.cpp):
    // the muting of the others when the operator asked for it, the links waiting for an active
    // slice.
    void activeSliceFollowUp();
    // Each panel's FM and peak filter controls follow its slice's mode (disabled without one).
    void adjustModeControls();

    // --- Remote audio switched, and the side tone with it (src/app/shell/AppDelegateCwx.cpp).
    void remoteAudioSwitched(bool on, const std::shared_ptr<Radio>& radio) override;
    // --- What the tuning knob drives outside its page (src/app/shell/AppDelegateDoroControl.cpp):
    // the window that shows the active slice brought to the front.
    void bringUsFront() override;

    // --- Controls filled and restored at start-up ---
    void setDbmSliderRanges();
    void restorePreferences();
    // Stores the dark windows choice and gives its appearance to every window.
    void darkWindowsChanged();

    // --- The controller's steps of the periodic timers' ticks
    // (src/app/shell/AppDelegateTimers.cpp): each second the uptime, the tabs' and windows' titles
    // and the panadapter controls; with a radio connected and an active slice, the quick recorder's
    // times of slices A and B; each minute the status line without a radio and a frequency kept for
    // over a minute entered into its band stack, handed to the timers at launch.
    void refreshEachSecond();
    void adjustQuickRecordDisplay();
    void oneMinute();
    // The window handling's host (src/app/shell/AppDelegateWindows.cpp).
    PanAdapterView* panViewUnderHud() const override { return hudOverPanView; }
    std::vector<std::shared_ptr<RadioInstance>> doroLinkRadios() const override;
    void applicationDidChangeOcclusionState(bool visible) override;

    // --- What only the controller itself calls: its steps, handlers and actions ---
    void showDebugLogFolder();
    void gotoWebsite();
    void gotoOnlineHelp();
    // Tells the user, once, that the preferences file was put aside at start (it could not be
    // read, or held values that could not).
    void tellPreferencesKeptAside();
    // Tells the user, once at start, what keeps the program from writing its files: settings
    // that could not be saved when the last session ended and could not be told then, a settings
    // folder that takes no files now (a read-only or full disk: settings will not be kept), a
    // debug log that cannot be written for the same reasons.
    void tellStorageProblems();
    // At the quit, once every setting has been stored: a save that failed is logged and told
    // (a desktop notice; when none can be shown, at the next start), unless the start said already
    // that settings would not be kept. With the display gone no desktop notice is waited for.
    void tellSettingsNotSaved(bool displayGone);
    // The open radio's GUI clients changed (the session's `guiClientsChanged`).
    void clientListChangedNotification();
    void authProcessComplete(const Notification& notification);
    // A DoroLink radio has its handle: its session opens over TLS at its public address.
    void remoteRadioReady(const Notification& notification);
    // The Radio tab's DoroLink controls, once the login room is made at launch.
    void connectDoroLinkControls();
    void portsChanged(bool added);
    // After a wake: opens the radio that sleep closed when it is listed; true when it did.
    bool reopenRadioAfterWake();
    // Tunes the active slice to the links that arrived before the radio was ready for them, in
    // their order, once a radio is bound as GUI client, its start-up complete, with an active
    // slice (src/app/shell/AppDelegateUrl.cpp).
    void applyPendingTuneLinks();
    // A link may tune now: the radio is bound as GUI client and its start-up is complete.
    bool startupTuned() const;
    // Discovery, the radio chooser and the automatic open of the last radio: the chooser
    // follows the radios listed from before discovery starts at launch (a later call finds it
    // open), and discovery keeps the program's radios once it runs.
    void openDoroSDR();
    void discoveryStarted();
    // The list of radios changed: discovery's (`radioListChanged`) or the DoroLink server's
    // (kAvailableRadioListChanged); `changed` the one added or replaced last, or none.
    void radioFactoryNotification(const std::shared_ptr<RadioInstance>& changed);
    void setPopupFromRadioName(const std::string& name, bool remote);
    // The radio chooser's action: opens the chosen radio, closing the open one first.
    void radioChanged();
    // The same for a radio chosen elsewhere (the radio table) under the chooser's title `title`.
    void radioChosen(const std::shared_ptr<RadioInstance>& radio, const std::string& title);
    void userDisconnect();
    // Where things stand, on screen (AppDelegateStationState.cpp): the chooser's text while
    // nothing is chosen, the status lines and, without a radio, what to do across the first
    // panadapter. With `overEndOfSession` false, what an ended session said stays.
    void showStationState(bool overEndOfSession = true);
    // A session ended by itself, or its radio is back: the status lines and every view say so.
    void showEndOfSession(const std::string& text) override;
    // The main window's status line and the Radio tab's.
    void setStatusLines(const QString& text);
    // Discovery has started: the state is said again once it has listened long enough.
    void startListeningForRadios();
    // Radio > Disconnect: the chooser's "Disconnect" entry chosen.
    void disconnectMenuSelected();
    // The slice, pan and tuning controls as the session allows (none without a radio).
    void adjustSessionControls();
    // The window frames, tabs, open windows, debug setting and band stacks saved; the uptime
    // logged (src/app/shell/AppDelegateTermination.cpp).
    void cleanUpAndGo(bool displayGone) override;
    void saveTabs();
    void saveWindowsOpen();
    // The four windows opened again at start when they were open at the end, with their keys.
    std::array<std::pair<prefs::Flag, Window*>, 4> windowsKeptOpen() const;
    // Stores the tabs and the windows open shortly after each change, from the launch to the quit.
    std::unique_ptr<WindowsAndTabsSave> windowsAndTabsSave_;
    void printUpTime();
    // "1 day, 02:03:04" since start-up.
    std::string upTimeString() const;
    // The Slices tab's titles: "Slice A" for each slice of this client, else "Off".
    void adjustSliceTabTitles();
    // The Panadapters tab's titles and the panadapter windows' titles from the band of each pan's
    // centre ("Off" without a pan); the Disconnect item enabled with an open radio.
    void adjustPanTabTitles();

    // --- The controller's own state ---
    // The check for a newer release, made at its first use.
    std::unique_ptr<UpdateCheck> updateCheck;
    Date startupTime{};
    std::string dataFilesPath;
    std::string macAddress, my_ip, osVersionString;
    QImage redBulb, red_button, red_button_dark, saveButtonDark, addButtonDark, deleteButtonDark,
        goButtonDark, saveButtonLight, addButtonLight, deleteButtonLight, goButtonLight;
    // Connection
    PanAdapterView* hudOverPanView = nullptr;
    long majorVersion = 0, minorVersion = 0, patchVersion = 0;

    // The rooms made at each step of the start (src/app/shell/AppDelegateRooms.cpp): the
    // windows', the station's once the queues run, and at launch.
    void makeRoomsOfWindows();
    void makeRoomsOfStation();
    void makeRoomsAtLaunch();
    // Start-up steps
    void redirectConsoleLogToDocumentFolder();
    // A full or read-only disk is told later, with the settings (tellStorageProblems); any other
    // cause at once.
    void tellDebugLogNotRedirected(int error);
    void logMachineFacts();
    // Notes in the log when the environment asks for freed-object checks ("NSZombieEnabled",
    // "NSAutoreleaseFreedObjectCheckEnabled").
    void logFreedObjectChecks();
    bool claimSingleInstance(Start* refusal);
    void createWindows();
    void prepareControls();
    void loadImages();
    void readOperatingSystemVersion();
    void registerObservers();
    void createQueues();
    bool resetPreferencesAsked() const;
    void resetPreferences();
    void startSerialDeviceNotification();
    void startAudioDeviceListeners();
    void startSleepWatcher();
    // Launch steps
    void logSystemReport();
    void reopenWindows();
    // Shows the heads-up display at its own place over the first panadapter's waterfall
    // (HudPlace).
    void showHud();
    void restoreAutoConnect();
    void connectHelpMenu();
    void connectWindowItems();

    void showInitialImages();
    void applicationStateChanged(bool active);

    // Station control
    bool debugEnabled() const;
    void rebuildRadioChooser();
    void autoOpen(const std::shared_ptr<RadioInstance>& radio, const std::string& name, bool wan);
    void openChosenRadio(const std::shared_ptr<RadioInstance>& radio, const std::string& title,
                         bool afterClose);
    std::string chooserTitle() const;
    std::size_t localRadioCount() const;

    // --- The session's host (src/app/shell/AppDelegateConnection.cpp,
    // AppDelegateStartupChain.cpp) and what the windows do as it changes
    // (AppDelegateTeardown.cpp, AppDelegateKvoWiring.cpp).
    void subscribeToSession();
    void sessionStateReported(const std::shared_ptr<Radio>& radio, std::uint32_t state) override;
    InUseAnswer askRadioInUse(const std::shared_ptr<Radio>& radio) override;
    void sessionEnded(const std::shared_ptr<Radio>& radio, std::uint32_t state) override;
    std::string startupProfileName(const std::shared_ptr<Radio>& radio, int step) override;
    void loadStartupProfile(const std::shared_ptr<Radio>& radio, int step, const std::string& name,
                            std::function<void(bool)> done) override;
    void startupChainComplete(const std::shared_ptr<Radio>& radio) override;
    void startupFinished(const std::shared_ptr<Radio>& radio) override;
    void unlistedPanRemoved(const std::shared_ptr<Panafall>& pan) override;
    void sessionOpened();
    void sessionClosed();
    void sliceAdded(const std::shared_ptr<Slice>& slice);
    SessionSubscription sessionEvents_;

    // The panadapter windows' host (src/app/shell/AppDelegatePanadapters.cpp): what every window
    // is given, the titles that name the pans, and the heads-up display kept in sight.
    void panadapterMade(int pan, PanadapterController& made) override;
    void pansChanged(bool removed) override;
    std::vector<QRect> keptInSight() const override;

    // When the program started, on the dispatch clock (the automatic open's 20 s window).
    DispatchClock::time_point startupClock_{};
    // When discovery started, on the dispatch clock.
    DispatchClock::time_point discoveryStarted_{};
    // The status lines and the views say how the last session ended (or that its radio is back).
    bool endOfSessionShown_ = false;

    Options options_;
    bool hudHiddenInBackground_ = false;
    std::unique_ptr<SingleInstance> singleInstance_;
    std::unique_ptr<SleepWatcher> sleepWatcher_;
    std::unique_ptr<SerialPortMonitor> serialPortMonitor_;
    std::unique_ptr<VMMegahertzFormatter> megahertzFormatter_;
    std::vector<NotificationCenter::Token> observers_;
    EventSubscription radioListHeard_;
    // Links of the program's scheme waiting for a radio with an active slice, oldest first.
    struct PendingTuneLink {
        std::string url;
        url::TuneLink link;
    };
    std::deque<PendingTuneLink> pendingTuneLinks_;
    // Why the debug log could not be opened, when a read-only or full disk is the reason (errno;
    // 0 otherwise): told by tellStorageProblems.
    int debugLogRefused_ = 0;
    // The debug log file was made by this start (not one of the same second's running program).
    bool debugLogMadeHere_ = false;
    // The start told the user that settings will not be kept.
    bool settingsRefusalTold_ = false;
    // The radio that sleep closed, reopened once it is listed as itself after the wake (empty
    // when none).
    RadioIdentity reopenAfterWake_;
    bool reopenAfterWakeIsRemote_ = false;
    // What the operator was told last of a radio opened by itself (after a wake, or at start) that
    // announces itself otherwise than when it was chosen.
    std::string radioChangeShown_;

    // Moves on with each choice of a radio and when the operator disconnects or quits, so that
    // an open scheduled before does nothing: the last choice opens its one session.
    unsigned openRequests_ = 0;
    // Every open scheduled is cancelled, and the watch for a lost radio ends (the operator's
    // Disconnect, Quit or another choice); `why` is logged when there was one.
    void cancelRadioReturn(const char* why) override;
};

}  // namespace vm
