#pragma once
// The controller's handling of its windows:
//
// - closing panadapter window n while a radio is open gives the radio back the panadapter that
//   window shows ("display pan remove"); a window without one, or any other window, is only
//   logged;
// - the Window menu lists every open window: the panadapter windows as "Panadapter 1" to
//   "Panadapter 4" with the band each shows, the preferences, heads-up, CWX, memory and TNF
//   windows under their short names (Preferences, HUD, CWX, Memories, TNF), any other window
//   under its title;
// - a panadapter window is titled after the band it shows and its number;
// - the preferences window, when it becomes key or moves, floats over a main window that holds it
//   whole, and is an ordinary window anywhere else;
// - moving the heads-up display retitles it after the panadapter under it and brings that
//   panadapter's window to the front, below the display and the other floating windows;
// - the radio chooser's tool tip describes the chosen radio;
// - the application becoming active floats the preferences window again where it floats over a
//   main window, and resigning active puts it back at the normal level, so that it does not
//   stay above the windows of other programs;
// - the application counts as visible while any of its windows is exposed, and the host hears
//   each change between visible and occluded.
//
// Main thread only. The room holds the windows weakly; they belong to the controller.
#include "radio/ClientLimits.h"

#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace vm {

class ClientSession;
class LocalRadioRows;
class PanAdapterView;
class PanadapterWindow;
class PopUpButton;
class Window;
class WindowAppearance;
class WindowDelegatesHost;
class WindowMenu;
struct RadioInstance;

class WindowDelegates : public std::enable_shared_from_this<WindowDelegates> {
public:
    struct Windows {
        std::array<PanadapterWindow*, kPanadapters>
            panWindows{};  // velmoraSDRWindow ... velmoraSDRWindow3
        std::array<PanAdapterView*, kPanadapters> panViews{};  // each window's panadapter view
        Window* prefsWindow = nullptr;
        Window* hud = nullptr;
        Window* cwxWindow = nullptr;
        Window* memoryPanel = nullptr;
        Window* tnfPanel = nullptr;
        WindowMenu* windowMenu = nullptr;
        PopUpButton* radioPortNamePopUp = nullptr;
    };
    // The owners of what the windows read beyond the session: the windows' appearance and the
    // radios of the local network, which the chooser's tool tip describes.
    struct Around {
        std::weak_ptr<const WindowAppearance> appearance;
        std::weak_ptr<const LocalRadioRows> localRadios;
    };

    // Listens to the windows' close, move and key events; the session's radio is told of a
    // panadapter window closed.
    static std::shared_ptr<WindowDelegates> create(const Windows& windows,
                                                   std::shared_ptr<const ClientSession> session,
                                                   Around around,
                                                   std::weak_ptr<WindowDelegatesHost> host);
    WindowDelegates(const WindowDelegates&) = delete;
    WindowDelegates& operator=(const WindowDelegates&) = delete;

    // Panadapter window `pan` (0 to 3), made after the room: its close, moves and exposure are
    // handled as the first windows' are, and its entry is listed in its place among the
    // panadapter windows'. Nothing for a pan that has a window already.
    void addPanWindow(int pan, PanadapterWindow& window, PanAdapterView* view);

    // Panadapter window `pan` (0 to 3) shows `band` ("20M"; empty when it shows no band): its
    // title "velmoraSDR 20M - Panadapter 1", its Window menu entry "Panadapter 1 (20M)".
    void titlePanWindow(int pan, const std::string& band);

    void windowWillClose(Window& window);
    void windowDidBecomeKey(Window& window);
    void windowDidMove(Window& window);
    void adjustPrefsWindow();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    // Whether any of the windows is exposed now.
    bool applicationVisible() const;
    // The first shown panadapter window (0 to 3) whose frame meets the heads-up display's; none.
    std::optional<int> panWindowUnderHud() const;

    void setRadioTooltp();
    // The tool tip's text for a radio: its address, port, model, serial number, name, call sign,
    // version and status; a DoroLink radio's public address and TLS port.
    static std::string getDoroRadioInfo(const RadioInstance* radio);

private:
    struct Private {};

public:
    WindowDelegates(Private, const Windows& windows, std::shared_ptr<const ClientSession> session,
                    Around around, std::weak_ptr<WindowDelegatesHost> host);

private:
    void listen(Window& window);
    void listWindows();
    // The Window menu's name of the preferences, heads-up, CWX, memory and TNF windows; null for
    // another window.
    const char* shortName(const Window& window) const;
    std::vector<Window*> windows() const;
    std::optional<int> panIndexOf(const Window& window) const;
    void windowOcclusionChanged();

    std::array<QPointer<PanadapterWindow>, kPanadapters> panWindows_;
    std::array<QPointer<PanAdapterView>, kPanadapters> panViews_;
    QPointer<Window> prefsWindow_, hud_, cwxWindow_, memoryPanel_, tnfPanel_;
    QPointer<WindowMenu> windowMenu_;
    QPointer<PopUpButton> radioPortNamePopUp_;
    std::shared_ptr<const ClientSession> session_;
    const Around around_;
    std::weak_ptr<WindowDelegatesHost> host_;
    bool visible_ = true;  // as last told to the host
};

}  // namespace vm
