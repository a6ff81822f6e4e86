// Start-up: everything the controller does before the event loop runs, in this order: folders,
// debug log, machine facts, single instance, windows and controls, observers, queues, the
// preference reset, and the listeners for serial ports, URLs, audio devices and sleep.
#include "app/shell/AppDelegate.h"
#include "app/shell/LogSeparator.h"

#include "app/panels/SlicePanelController.h"
#include "app/panels/TuningController.h"
#include "app/shell/DebugLogFiles.h"
#include "app/shell/FailureAlerts.h"
#include "app/shell/MachineFacts.h"
#include "app/shell/StorageRemedies.h"
#include "app/windows/EqualizerPanel.h"
#include "app/windows/EqualizerPrefsPage.h"
#include "app/windows/HudWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"
#include "platform/core/WriteProbe.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/SingleInstance.h"
#include "util/VMMegahertzFormatter.h"

#include <QGuiApplication>
#include <QSysInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace vm {

namespace {

// The text field formatter of a frequency in megahertz.
NumberFormatter megahertzFieldFormatter(const VMMegahertzFormatter& formatter) {
    return NumberFormatter{[&formatter](double mhz) { return formatter.stringForObjectValue(mhz); },
                           [&formatter](const std::string& text) -> std::optional<double> {
                               double mhz = 0;
                               if (!formatter.getObjectValue(&mhz, text, nullptr)) {
                                   return std::nullopt;
                               }
                               return mhz;
                           },
                           [&formatter](const std::string& text) {
                               return formatter.isPartialStringValid(text, nullptr);
                           }};
}

}  // namespace

AppDelegate::Start AppDelegate::awakeFromNib() {
    const AppFolders folders = checkFolders();
    state_.debugPath = folders.debugPath;
    state_.tmpPath = folders.tmpPath;
    state_.soundFilesPath = folders.soundFilesPath;
    dataFilesPath = folders.dataFilesPath;
    redirectConsoleLogToDocumentFolder();
    logLine(kLogSeparator);
    logMachineFacts();

    Start refusal = Start::run;
    if (!claimSingleInstance(&refusal)) {
        return refusal;
    }

    createWindows();

    prepareControls();
    // Links given to the first start wait for the radio as those of a later start do.
    for (const auto& url : SingleInstance::urlsFromArguments(options_.arguments)) {
        handleURLEvent(url);
    }

    logFreedObjectChecks();
    state_.was_connected = state_.sleeping = false;

    loadImages();
    showInitialImages();
    readOperatingSystemVersion();
    // The stored choices come back before any window shows: the appearance first of all.
    restorePreferences();
    darkWindowsChanged();

    registerObservers();

    showStationState();

    state_.radioStartupComplete = false;
    startupTime = std::chrono::system_clock::now();
    startupClock_ = DispatchClock::now();

    tellPreferencesKeptAside();
    tellStorageProblems();

    createQueues();
    // The controller hears the session before the rooms of the station do.
    subscribeToSession();
    makeRoomsOfStation();

    if (resetPreferencesAsked()) {
        resetPreferences();
        return Start::preferencesReset;
    }

    startSerialDeviceNotification();
    rooms_.hud->setWindowTitle(QString::fromStdString(versionTitleString()));
    startAudioDeviceListeners();
    startSleepWatcher();
    log("awakeFromNib:getOSVersion:{} {}.{}.{}", osVersionString, majorVersion, minorVersion,
        patchVersion);
    return Start::run;
}

void AppDelegate::logFreedObjectChecks() {
    if (std::getenv("NSZombieEnabled") || std::getenv("NSAutoreleaseFreedObjectCheckEnabled")) {
        log("NSZombieEnabled/NSAutoreleaseFreedObjectCheckEnabled enabled!");
    }
}

void AppDelegate::redirectConsoleLogToDocumentFolder() {
    state_.debugLogFilePath =
        (std::filesystem::path(state_.debugPath) / debugLogFileName(std::time(nullptr))).string();
    std::error_code unknown;
    debugLogMadeHere_ = !std::filesystem::exists(state_.debugLogFilePath, unknown) && !unknown;
    if (redirectStandardError(state_.debugLogFilePath)) {
        log("stderr redirected to {}", state_.debugLogFilePath);
    } else {
        tellDebugLogNotRedirected(errno);
    }
    if (!state_.debugPath.empty()) {
        purgeFilesAtPath(state_.debugPath, 604800, "txt");
    }
}

void AppDelegate::tellDebugLogNotRedirected(int error) {
    // A folder that could not be made fails as a missing one: the disk tells the real cause.
    if (const auto refused = folderRefusesWrites(state_.debugPath);
        refused && diskRefusesWrites(int(refused->code))) {
        debugLogRefused_ = int(refused->code);  // told by tellStorageProblems, with its remedy
        return;
    }
    Alert alert;
    alert.setAlertStyle(Alert::Style::critical);
    alert.setMessageText("Could not redirect debug log.");
    alert.setInformativeText(
        fmt::format("Error:{}({}), Ant-Virus software may be blocking your file access.",
                    std::strerror(error), error));
    alert.addButtonWithTitle("OK");
    alert.runModal();
}

void AppDelegate::logMachineFacts() {
    const NetworkFacts facts = readNetworkFacts();
    if (facts.macFailed) {
        log("getMacAddress:Error: {}", facts.macAddress);
    }
    macAddress = facts.macAddress;
    my_ip = facts.myIp;
    log("awakeFromNib:MAC Address: {}, ip Address: {}", macAddress, my_ip);
    log("cpu:{}, rosetta:{}", processorFamily(), "NO");
}

bool AppDelegate::claimSingleInstance(Start* refusal) {
    singleInstance_ = std::make_unique<SingleInstance>();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    const SingleInstance::Claim claim = singleInstance_->claim([weak](const std::string& url) {
        if (auto self = weak.lock()) {
            self->handleURLEvent(url);
        }
    });
    if (claim == SingleInstance::Claim::first) {
        return true;
    }
    if (claim == SingleInstance::Claim::failed) {
        // No other start answers, and this one cannot listen for later ones: say what stands in
        // the way rather than claim that the program is running.
        log("velmoraSDR cannot tell whether it is already running: {}. This instance will quit",
            singleInstance_->failure());
        const std::string remedy =
            storageRemedy(singleInstance_->failureCode(), singleInstance_->socketFolder())
                .value_or("Remove what stands at that path");
        warn("velmoraSDR cannot tell whether it is already running.",
             "It " + singleInstance_->failure() + ". " + remedy +
                 " and start velmoraSDR again. This instance will quit.",
             std::nullopt);
        *refusal = Start::instanceCheckFailed;
        return false;
    }
    // A start that only carries links hands them to the running program, as opening a link does
    // on other systems, and ends quietly; a start by hand is told why it ends.
    const auto urls = SingleInstance::urlsFromArguments(options_.arguments);
    if (!urls.empty() && singleInstance_->forward(urls)) {
        // The running program logs the links; this start leaves no log file of its own behind.
        if (debugLogMadeHere_) {
            std::error_code ignored;
            std::filesystem::remove(state_.debugLogFilePath, ignored);
        }
        *refusal = Start::handedOver;
        return false;
    }
    log("velmoraSDR is already running. This instance will quit");
    Alert alert;
    alert.setAlertStyle(Alert::Style::informational);
    alert.setMessageText("velmoraSDR is already running.");
    alert.setInformativeText("This instance will quit.");
    alert.addButtonWithTitle("OK");
    alert.runModal();
    *refusal = Start::alreadyRunning;
    return false;
}

void AppDelegate::prepareControls() {
    megahertzFormatter_ = std::make_unique<VMMegahertzFormatter>();
    megahertzFormatter_->setShowHz(true);
    megahertzFormatter_->setBeep([] { beep(); });
    const NumberFormatter formatter = megahertzFieldFormatter(*megahertzFormatter_);
    rooms_.tuning->setFrequencyFormatter(formatter);
    for (const auto& panel : rooms_.slicePanelControllers) {
        panel->setFrequencyFormatter(formatter);
    }
    const EqualizerPrefsPage& equalizers = rooms_.prefsWindow->equalizerPage();
    for (auto* equalizer : {equalizers.rxEqualizer(), equalizers.txEqualizer()}) {
        for (auto* slider : equalizer->sliders) {
            slider->setMinValue(-10.0);
            slider->setMaxValue(10.0);
        }
    }
    setDbmSliderRanges();
}

void AppDelegate::readOperatingSystemVersion() {
    osVersionString = QSysInfo::prettyProductName().toStdString();
    // The running kernel's release, "6.1.0-18-amd64": its first three numbers.
    const std::string release = QSysInfo::kernelVersion().toStdString();
    long* parts[] = {&majorVersion, &minorVersion, &patchVersion};
    const char* p = release.c_str();
    for (long* part : parts) {
        char* end = nullptr;
        *part = std::strtol(p, &end, 10);
        if (end == p || *end != '.') {
            break;
        }
        p = end + 1;
    }
}

void AppDelegate::createQueues() {
    state_.kbrx_background_queue =
        DispatchQueue::serial("com.velmorasoftware.vmsdr_app_controller_background_queue");
    kbrx_dorocontrol_queue =
        DispatchQueue::serial("com.velmorasoftware.vmsdr_app_controller_dorocontrol_queue");
    kbrx_zenithor_queue =
        DispatchQueue::serial("com.velmorasoftware.vmsdr_app_controller_zenithor_queue");
    kbrx_sidetone_queue =
        DispatchQueue::serial("com.velmorasoftware.vmsdr_app_controller_sidetone_queue");
    state_.vmsdr_update_queue =
        DispatchQueue::serial("com.velmorasoftware.vmsdr_app_controller_update_queue");
    state_.vmsdr_maintenance_queue =
        DispatchQueue::serial("com.velmorasoftware.vmsdr_app_controller_maintenance_queue");
    state_.problem_report_queue =
        DispatchQueue::serial("com.velmorasoftware.vmsdr_problem_report_queue");
}

bool AppDelegate::resetPreferencesAsked() const {
    for (const auto& argument : options_.arguments) {
        if (argument == "--reset-preferences") {
            return true;
        }
    }
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

void AppDelegate::resetPreferences() {
    Alert alert;
    alert.setAppearance(state_.window_appearance);
    alert.setMessageText("Are you sure you want to reset all velmoraSDR Preferences ?");
    alert.setInformativeText("This action cannot be undone");
    alert.addButtonWithTitle("Reset");
    alert.addButtonWithTitle("Cancel");
    if (alert.runModal() == Alert::firstButtonReturn) {
        Defaults& defaults = Defaults::standard();
        for (const auto& [key, value] : defaults.dictionaryRepresentation()) {
            defaults.remove(key);
        }
    }
}

}  // namespace vm
