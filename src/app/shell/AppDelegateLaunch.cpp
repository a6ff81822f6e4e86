// Launch completion: the machine report, the preferences, discovery and the windows of the last
// run, once the event loop runs. Discovery itself is station control (AppDelegateChooser.cpp).
#include "app/shell/AppDelegate.h"
#include "app/shell/LogSeparator.h"

#include "app/control/DoroControlController.h"
#include "app/memory/BandStackController.h"
#include "app/memory/FilterPresetController.h"
#include "app/memory/UserMemoryController.h"
#include "app/panels/PanadapterController.h"
#include "app/shell/HudPlace.h"
#include "app/shell/SystemReport.h"
#include "app/shell/WindowsAndTabsSave.h"
#include "app/windows/CwxWindow.h"
#include "app/windows/HudWindow.h"
#include "app/windows/KnobPrefsPage.h"
#include "app/windows/MemoryPanel.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "app/windows/SerialPortChoice.h"
#include "app/windows/TnfPanel.h"
#include "display/views/PanAdapterView.h"
#include "localaudio/AudioUtilities.h"
#include "platform/core/Log.h"
#include "prefs/PreferenceValues.h"

#include <QGuiApplication>
#include <QScreen>

namespace vm {

namespace {

// The screens as the window system reports them, read on the main thread.
std::vector<std::string> screenLines() {
    std::vector<std::string> lines;
    int index = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect frame = screen->geometry();
        lines.push_back(fmt::format(
            "Screen {} backingScaleFactor:{:g} frame:{{{{{}, {}}}, {{{}, {}}}}} depth:{:x}",
            index++, screen->devicePixelRatio(), frame.x(), frame.y(), frame.width(),
            frame.height(), screen->depth()));
    }
    return lines;
}

}  // namespace

void AppDelegate::applicationDidFinishLaunching() {
    logLine(kLogSeparator);
    log("applicationDidFinishLaunching:{} on {}", displayLongVersionString(), my_ip);
    logSystemReport();
    logFreedObjectChecks();
    AudioUtilities::setShouldExitOnCheckResultFail(false);
    // The audio devices are listed once the sound system answers (RemoteAudioController).
    // The check box shows the stored choice already (restored at start-up).
    if (rooms_.prefsWindow->radioPage().checkForUpdates()) {
        checkForUpdates(false);
    }

    // The preferences came back at start-up; the serial ports are only listed now.
    KnobPrefsPage& knob = rooms_.prefsWindow->knobPage();
    knob.reloadSerialPorts();
    knob.restoreSerialPort();
    restoreAutoConnect();

    openDoroSDR();
    makeRoomsAtLaunch();
    showHud();
    // The mode controls as the slices allow, and with them everything that needs a radio.
    adjustSessionControls();
    reopenWindows();
    connectDoroLinkControls();
    state_.startupComplete = true;
}

void AppDelegate::showHud() {
    PanadapterController& first = *rooms_.panadapters[0];
    const auto panAt = [weak = weak_from_this()](QPoint point) -> HudPlace::Pan {
        const auto self = weak.lock();
        if (!self) {
            return {};
        }
        for (const auto& pan : self->rooms_.panadapters) {
            Window* panWindow = pan ? pan->velmoraSDRWindow.get() : nullptr;
            QWidget* view = pan ? pan->panAdapterView : nullptr;
            QWidget* waterfall = pan ? pan->waterFallView : nullptr;
            const auto holds = [point](const QWidget* shown) {
                return QRect(shown->mapToGlobal(QPoint()), shown->size()).contains(point);
            };
            if (panWindow && view && waterfall && panWindow->isVisible() &&
                (holds(view) || holds(waterfall))) {
                return {panWindow, view, waterfall};
            }
        }
        return {};
    };
    HudPlace::follow({first.velmoraSDRWindow.get(), first.panAdapterView, first.waterFallView},
                     *rooms_.hud, panAt);
    rooms_.hud->makeKeyAndOrderFront();
}

// Written from the update queue, so that a slow command never holds up the windows; the lines of
// the report stay together in the log.
void AppDelegate::logSystemReport() {
    std::vector<std::string> screens = screenLines();
    state_.vmsdr_update_queue->async([screens = std::move(screens)] {
        std::vector<std::string> lines{kLogSeparator};
        auto append = [&lines](const std::vector<std::string>& more) {
            lines.insert(lines.end(), more.begin(), more.end());
        };
        append(hardwareReportLines());
        lines.push_back(firewallLine());
        lines.push_back(std::string("User is admin: ") + (hasAdminPrivileges() ? "YES" : "NO"));
        append(screens);
        lines.push_back(kLogSeparator);
        append(kernelModuleLines());
        for (const auto& line : lines) {
            logLine(line);
        }
        findPorts(nullptr);
        logLine(kLogSeparator);
    });
}

std::array<std::pair<prefs::Flag, Window*>, 4> AppDelegate::windowsKeptOpen() const {
    return {{{prefs::prefsWindowVisible, rooms_.prefsWindow.get()},
             {prefs::cwxWindowVisible, rooms_.cwxWindow.get()},
             {prefs::memoryWindowVisible, rooms_.memoryPanel.get()},
             {prefs::tnfWindowVisible, rooms_.tnfPanel.get()}}};
}

void AppDelegate::reopenWindows() {
    std::array<Window*, 4> watched{};
    std::size_t i = 0;
    for (const auto& [key, w] : windowsKeptOpen()) {
        if (prefs::read(key)) {
            w->makeKeyAndOrderFront();
        }
        watched[i++] = w;
    }
    // From now on the operator's choices of tabs and windows are kept as they are made.
    windowsAndTabsSave_ = std::make_unique<WindowsAndTabsSave>(
        [this] {
            saveTabs();
            saveWindowsOpen();
        },
        *rooms_.prefsWindow, watched);
}

}  // namespace vm
