/*
 * Watches the program's windows for the app controller: it keeps the panadapter windows by pan
 * index beside the fixed windows, connects each window's close, key, move and occlusion signals,
 * and lists the windows in the Window menu, panadapter entries first in pan order. Closing a
 * panadapter window asks the radio to remove its panafall, moving the heads-up display hands the
 * keyboard to the panadapter under it, the preferences window floats only over a main window, and
 * a change in whether any window shows goes to the host. It is built only through create, since
 * listen needs weak_from_this.
 */
#include "app/shell/WindowDelegates.h"

#include "app/dorolink/LocalRadioRows.h"
#include "app/shell/ChooserTitle.h"
#include "app/shell/HudPlace.h"
#include "app/shell/WindowDelegatesHost.h"
#include "app/windows/PanadapterWindow.h"
#include "display/Panafall.h"
#include "display/views/PanAdapterView.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowAppearance.h"
#include "platform/ui/WindowMenu.h"
#include "radio/RadioFacets.h"
#include "radio/RadioInstance.h"
#include "radio/RadioPanSliceCommands.h"
#include "session/ClientSession.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace vm {

namespace {

std::string text(const std::optional<std::string>& value) { return value.value_or(""); }

// pan is zero-based and shown one-based: pan 0 on band "20m" gives "Panadapter 1 (20m)".
std::string panEntryTitle(int pan, const std::string& band) {
    return band.empty() ? fmt::format("Panadapter {}", pan + 1)
                        : fmt::format("Panadapter {} ({})", pan + 1, band);
}

// An absent value or text without leading digits gives 0, since from_chars leaves port untouched
// when it fails; "443x" gives 443.
int portNumber(const std::optional<std::string>& value) {
    const std::string digits = text(value);
    int port = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), port);
    return port;
}

}  // namespace

std::shared_ptr<WindowDelegates> WindowDelegates::create(
    const Windows& windows, std::shared_ptr<const ClientSession> session, Around around,
    std::weak_ptr<WindowDelegatesHost> host) {
    // Private{} keeps construction inside create, where the object is already held by a
    // shared_ptr, so the weak pointers that listen hands out are valid.
    auto delegates = std::make_shared<WindowDelegates>(Private{}, windows, std::move(session),
                                                       std::move(around), std::move(host));
    for (Window* window : delegates->windows()) {
        delegates->listen(*window);
    }
    delegates->listWindows();
    return delegates;
}

WindowDelegates::WindowDelegates(Private, const Windows& windows,
                                 std::shared_ptr<const ClientSession> session, Around around,
                                 std::weak_ptr<WindowDelegatesHost> host)
    : prefsWindow_(windows.prefsWindow),
      hud_(windows.hud),
      cwxWindow_(windows.cwxWindow),
      memoryPanel_(windows.memoryPanel),
      tnfPanel_(windows.tnfPanel),
      windowMenu_(windows.windowMenu),
      radioPortNamePopUp_(windows.radioPortNamePopUp),
      session_(std::move(session)),
      around_(std::move(around)),
      host_(std::move(host)) {
    // Copied slot by slot; an empty slot stays null until addPanWindow fills it.
    for (std::size_t pan = 0; pan < panWindows_.size(); ++pan) {
        panWindows_[pan] = windows.panWindows[pan];
        panViews_[pan] = windows.panViews[pan];
    }
}

// Panadapter windows come first in pan order, then the others; null or destroyed windows are
// skipped.
std::vector<Window*> WindowDelegates::windows() const {
    std::vector<Window*> windows;
    for (const auto& window : panWindows_) {
        if (window) {
            windows.push_back(window);
        }
    }
    for (Window* window : {prefsWindow_.data(), hud_.data(), cwxWindow_.data(), memoryPanel_.data(),
                           tnfPanel_.data()}) {
        if (window) {
            windows.push_back(window);
        }
    }
    return windows;
}

void WindowDelegates::listen(Window& window) {
    std::weak_ptr<WindowDelegates> weak = weak_from_this();
    // call wraps a member handler so that each signal first checks that this object and the window
    // both still exist; the connection keeps neither alive.
    const auto call =
        [weak, target = QPointer<Window>(&window)](void (WindowDelegates::*handler)(Window&)) {
            return [weak, target, handler] {
                const auto self = weak.lock();
                if (self && target) {
                    ((*self).*handler)(*target);
                }
            };
        };
    // The window is the context object, so Qt drops these connections when it is destroyed.
    QObject::connect(&window, &Window::willClose, &window, call(&WindowDelegates::windowWillClose));
    QObject::connect(&window, &Window::didBecomeKey, &window,
                     call(&WindowDelegates::windowDidBecomeKey));
    QObject::connect(&window, &Window::didMove, &window, call(&WindowDelegates::windowDidMove));
    // Occlusion is judged across all windows, so this handler does not need the window that
    // changed.
    QObject::connect(&window, &Window::occlusionChanged, &window, [weak] {
        if (const auto self = weak.lock()) {
            self->windowOcclusionChanged();
        }
    });
}

void WindowDelegates::addPanWindow(int pan, PanadapterWindow& window, PanAdapterView* view) {
    // A pan out of range, or one that already holds a window, is ignored, so no window is listened
    // to twice.
    if (pan < 0 || pan >= int(panWindows_.size()) || panWindows_[std::size_t(pan)]) {
        return;
    }
    panWindows_[std::size_t(pan)] = &window;
    panViews_[std::size_t(pan)] = view;
    listen(window);
    if (!windowMenu_) {
        return;
    }
    // Listed without a band until titlePanWindow names it.
    windowMenu_->addWindowsItem(window, panEntryTitle(pan, {}));
    // The panadapter windows' entries come first, in pan order: this one after those of the
    // windows of lower pans.
    const auto before = std::count_if(panWindows_.begin(), panWindows_.begin() + pan,
                                      [](const auto& other) { return !other.isNull(); });
    const QList<QAction*> entries = windowMenu_->actions();
    QAction* entry = windowMenu_->itemForWindow(window);
    // Example: with windows at pans 0 and 2 and this one at pan 1, before is 1, so the entry moves
    // to second place, ahead of pan 2's; it is moved only when it is not already there.
    if (before < entries.size() && entries[before] != entry) {
        windowMenu_->insertAction(entries[before], entry);
    }
}

// True while any listed window is not occluded, and false when there are no windows.
bool WindowDelegates::applicationVisible() const {
    const auto shown = windows();
    return std::any_of(shown.begin(), shown.end(),
                       [](const Window* window) { return !window->isOccluded(); });
}

void WindowDelegates::windowOcclusionChanged() {
    const bool visible = applicationVisible();
    // The host hears only changes in the overall answer, not each window's signal.
    if (visible == visible_) {
        return;
    }
    visible_ = visible;
    if (const auto host = host_.lock()) {
        host->applicationDidChangeOcclusionState(visible);
    }
}

void WindowDelegates::applicationDidBecomeActive() { adjustPrefsWindow(); }

// Stops floating while another application is active; adjustPrefsWindow decides again when this
// one becomes active.
void WindowDelegates::applicationWillResignActive() {
    if (prefsWindow_) {
        prefsWindow_->setFloating(false);
    }
}

std::optional<int> WindowDelegates::panIndexOf(const Window& window) const {
    for (std::size_t pan = 0; pan < panWindows_.size(); ++pan) {
        if (panWindows_[pan] == &window) {
            return int(pan);
        }
    }
    return std::nullopt;
}

void WindowDelegates::windowWillClose(Window& window) {
    // Without a radio that offers pan and slice commands there is nothing to remove.
    const auto commands = facetOf<RadioPanSliceCommands>(session_->radio());
    if (!commands) {
        return;
    }
    const std::optional<int> pan = panIndexOf(window);
    if (!pan) {
        log("windowWillClose");
        return;
    }
    PanAdapterView* view = panViews_[std::size_t(*pan)];
    const std::shared_ptr<Panafall> panafall = view ? view->myPanafall() : nullptr;
    if (!panafall) {
        log("windowWillClose:could not remove panafall {}", *pan);
        return;
    }
    log("windowWillClose:removing panafall {}", *pan);
    // The radio is asked to remove the panafall by its stream id; the window and view slots are
    // left as they are.
    commands->cmdRemovePanafall(panafall->streamId());
}

// Every window is listed from the start; the menu shows the entries of the windows open when it
// opens. The panadapter windows come first, in pan order.
void WindowDelegates::listWindows() {
    if (!windowMenu_) {
        return;
    }
    for (std::size_t pan = 0; pan < panWindows_.size(); ++pan) {
        if (panWindows_[pan]) {
            windowMenu_->addWindowsItem(*panWindows_[pan], panEntryTitle(int(pan), {}));
        }
    }
    // windows() also holds the panadapter windows, but shortName names none of them, so they are
    // not listed twice.
    for (Window* window : windows()) {
        if (const char* name = shortName(*window)) {
            windowMenu_->addWindowsItem(*window, name);
        }
    }
    // The heads-up display has no other way back once its close button has closed it.
    if (hud_) {
        windowMenu_->keepListed(*hud_, "HUD");
    }
}

const char* WindowDelegates::shortName(const Window& window) const {
    if (&window == prefsWindow_) {
        return "Preferences";
    }
    if (&window == hud_) {
        return "HUD";
    }
    if (&window == cwxWindow_) {
        return "CWX";
    }
    if (&window == memoryPanel_) {
        return "Memories";
    }
    if (&window == tnfPanel_) {
        return "TNF";
    }
    return nullptr;
}

void WindowDelegates::titlePanWindow(int pan, const std::string& band) {
    if (pan < 0 || pan >= int(panWindows_.size()) || !panWindows_[std::size_t(pan)]) {
        return;
    }
    // Example: pan 1 on band "40m" gives "velmoraSDR 40m - Panadapter 2", and with no band
    // "velmoraSDR - Panadapter 2".
    PanadapterWindow& window = *panWindows_[std::size_t(pan)];
    // The band, and the pan's number: windows of several pans on one band are told apart.
    window.setWindowTitle(QString::fromStdString(
        fmt::format("velmoraSDR {}{}- Panadapter {}", band, band.empty() ? "" : " ", pan + 1)));
    if (windowMenu_) {
        windowMenu_->addWindowsItem(window, panEntryTitle(pan, band));
    }
}

void WindowDelegates::windowDidBecomeKey(Window& window) {
    const char* name = shortName(window);
    if (windowMenu_ && name) {
        windowMenu_->addWindowsItem(window, name);
    }
    if (&window == prefsWindow_) {
        adjustPrefsWindow();
    }
}

void WindowDelegates::windowDidMove(Window& window) {
    // The preferences window is judged again on every move, since it may now lie over or off a
    // main window.
    if (&window == prefsWindow_) {
        adjustPrefsWindow();
        return;
    }
    if (&window != hud_) {
        return;
    }
    // Only moves of the heads-up display go further, and only while the host exists.
    const auto host = host_.lock();
    if (!host) {
        return;
    }
    host->adjustHudTitle();
    // The panadapter under the display takes the keyboard, so that tuning keys reach it. Its
    // window comes forward, below the display, when the operator moved the display: the program's
    // own placing of it (as it follows its window, or is framed at start) leaves the window in
    // front where it is, such as the preferences restored at start.
    PanAdapterView* view = host->panViewUnderHud();
    auto* under = view ? qobject_cast<Window*>(view->window()) : nullptr;
    if (under && under->isVisible()) {
        if (HudPlace::movedByOperator(window)) {
            under->orderFront();
        }
        // Focus moves whenever the window under the display is visible, even when it stays behind.
        view->setFocus(Qt::OtherFocusReason);
    }
}

// Floating over a main window that holds it whole, an ordinary window elsewhere. It stays opaque
// and titled in both: a see-through background needs a window made translucent before it is first
// mapped and a compositing window manager, and turned on for a window already mapped it leaves the
// window showing stale or blank pixels; the window manager's title bar is drawn whatever the title,
// and an empty one reads as the main window's name.
void WindowDelegates::adjustPrefsWindow() {
    Window* prefs = prefsWindow_;
    if (!prefs) {
        return;
    }
    // Only whole containment counts: a preferences window that crosses a main window's edge does
    // not float.
    const QRect frame = prefs->frameGeometry();
    bool overMain = false;
    for (const auto& main : panWindows_) {
        if (main && main->isVisible() && main->frameGeometry().contains(frame)) {
            overMain = true;
            break;
        }
    }
    prefs->setFloating(overMain);
    // The palette changes only while the owner exists and has an appearance; otherwise it stays as
    // it was.
    if (const auto owner = around_.appearance.lock()) {
        if (const std::optional<QPalette> appearance = owner->windowAppearance()) {
            prefs->setPalette(*appearance);
        }
    }
}

// The lowest pan whose visible window overlaps the display's frame is the answer.
std::optional<int> WindowDelegates::panWindowUnderHud() const {
    if (!hud_) {
        return std::nullopt;
    }
    const QRect frame = hud_->frameGeometry();
    for (std::size_t pan = 0; pan < panWindows_.size(); ++pan) {
        // A hidden window shows no panadapter, wherever its frame lies.
        const PanadapterWindow* window = panWindows_[pan];
        if (window && window->isVisible() && window->frameGeometry().intersects(frame)) {
            return int(pan);
        }
    }
    return std::nullopt;
}

void WindowDelegates::setRadioTooltp() {
    // Runs later on the main queue; the task checks this object, the host and the chooser again,
    // since any of them may be gone by then.
    DispatchQueue::main()->async([weak = weak_from_this()] {
        const auto self = weak.lock();
        const auto host = self ? self->host_.lock() : nullptr;
        PopUpButton* chooser = self ? self->radioPortNamePopUp_.data() : nullptr;
        if (!host || !chooser) {
            return;
        }
        if (chooser->count() == 0) {
            chooser->setToolTip(QStringLiteral("No Radios on LAN"));
            return;
        }
        std::string title = chooser->title();
        if (title.empty()) {
            return;
        }
        std::vector<std::shared_ptr<RadioInstance>> radios;
        // A title that ends in the remote suffix loses the suffix and is looked up among the
        // host's DoroLink radios; any other title is looked up among the local radios.
        if (title.ends_with(kRemoteRadioSuffix)) {
            title.resize(title.size() - kRemoteRadioSuffix.size());
            radios = host->doroLinkRadios();
        } else if (const auto local = self->around_.localRadios.lock()) {
            radios = local->localRadios();
        }
        // Each radio with the title's name sets the tooltip, so the last match wins; with no match
        // the old tooltip stays.
        for (const auto& radio : radios) {
            if (radio && text(radio->name) == title) {
                chooser->setToolTip(QString::fromStdString(getDoroRadioInfo(radio.get())));
            }
        }
    });
}

std::string WindowDelegates::getDoroRadioInfo(const RadioInstance* radio) {
    if (!radio) {
        return "radioInstance is nil";
    }
    std::string address = text(radio->ipAddress);
    int port = radio->port.value_or(0);
    // A WAN radio is shown at its public address and the TLS port it publishes, the UPnP one when
    // UPnP is supported; a port that is missing or not digits shows as 0.
    if (radio->wanRadio.value_or(false)) {
        address = text(radio->publicIp);
        port = radio->upnpSupported.value_or(false) ? portNumber(radio->public_upnp_tls_port)
                                                    : portNumber(radio->public_tls_port);
    }
    return fmt::format(
        "Radio ip: \t{}\nPort:     \t{}\nModel:    \t{}\nSerial:   \t{}\nName:     \t{}\n"
        "Call:     \t{}\nVersion:  \t{}\nStatus:   \t{}",
        address, port, text(radio->model), text(radio->serialNum), text(radio->name),
        text(radio->callsign), text(radio->version), text(radio->status));
}

}  // namespace vm
