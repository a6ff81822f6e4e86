#pragma once
// The rooms and windows of the program that the app controller holds and the shell's adapters and
// the whole-program tests reach (through `AppDelegate::rooms()`): the windows, the slice panels and
// panadapters, the rooms that act on the radio and the computer, and the session with its life.
// Main thread only.
#include "radio/ClientLimits.h"
#include "session/ClientSession.h"

#include <array>
#include <memory>

namespace vm {

class AppTimers;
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
};

}  // namespace vm
