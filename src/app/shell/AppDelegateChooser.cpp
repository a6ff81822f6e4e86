// Discovery, the radio chooser and the automatic open of the last radio: the chooser lists the
// radios of the local network, then the DoroLink radios marked " (R)", and is rebuilt from both
// lists at every change; within 20 s of start-up the radio opened last is opened again by itself.
// The chooser's action opens the chosen radio, after closing and saving the open one.
#include "app/shell/AppDelegate.h"
#include "session/SessionController.h"

#include "app/control/SiblingBridge.h"
#include "app/memory/ProfileController.h"
#include "app/panels/TuningController.h"
#include "app/shell/ChooserTitle.h"
#include "app/shell/KnownRadios.h"
#include "app/shell/LocalRadioTable.h"
#include "app/shell/PreferenceChoices.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "dorolink/RemoteRadioServer.h"
#include "platform/core/Log.h"
#include "platform/ui/Beep.h"
#include "platform/ui/PopUpButton.h"
#include "prefs/PreferenceValues.h"
#include "radio/RadioFacets.h"
#include "radio/RadioState.h"
#include "util/SharedFunctions.h"

#include <QFont>

#include <unordered_set>

namespace vm {

namespace {

using namespace std::chrono_literals;

// Title of the entry added after a separator whenever any radio is listed; radioChosen treats a
// choice with exactly this title as a command to end the session, not as a radio to open.
constexpr const char* kDisconnectEntry = "Disconnect";
// The automatic open is offered only this long after start-up.
constexpr auto kAutoOpenWindow = 20s;
// Wait between finding the saved radio and calling autoOpen; inhibitAutoConnect is set before it
// starts, so notifications arriving during it schedule no second open.
constexpr auto kAutoOpenDelay = 500ms;
// Wait before a chosen radio is opened, both after a closed session's teardown and, for any radio,
// when no session was open.
constexpr auto kOpenDelay = 1s;
// Wait used instead of kOpenDelay only when a session was closed first and the new radio is a
// DoroLink one, giving 250 ms plus 5 s after the profiles are saved.
constexpr auto kRemoteOpenDelay = 5s;
// Pause between the profile save finishing and radioClosed ending the old session.
constexpr auto kRadioChangeCloseDelay = 250ms;

// An entry's look: bold for a radio that is free, italic for one in use elsewhere, centred.
// `titles` holds the titles listed so far, so that each entry is added in constant time.
void addRadioEntry(PopUpButton& chooser, std::unordered_set<std::string>& titles,
                   const std::string& title, const RadioInstance& radio) {
    // insert reports false for a title already listed, so a second radio of the same name adds no
    // entry and the first one listed sets the entry's font; because titles spans both lists, a
    // remote entry only clashes with another remote of that name.
    if (!titles.insert(title).second) {
        return;
    }
    chooser.addItem(QString::fromStdString(title));
    QFont font = chooser.font();
    font.setPointSize(12);
    // Any status other than exactly "Available", an empty one included, gives an italic entry that
    // is not bold.
    const bool available = radio.status == std::string("Available");
    font.setBold(available);
    font.setItalic(!available);
    // The item just added is the last, so its index is count - 1: with two radios listed before
    // it, it sits at index 2.
    const int index = chooser.count() - 1;
    chooser.setItemData(index, font, Qt::FontRole);
    chooser.setItemData(index, int(Qt::AlignCenter), Qt::TextAlignmentRole);
}

// The last radio of the list with this name.
std::shared_ptr<RadioInstance> lastNamed(const std::vector<std::shared_ptr<RadioInstance>>& radios,
                                         const std::string& name) {
    // The loop runs to the end without stopping, so of several radios with this name the later one
    // wins; null entries are skipped, and no match returns null.
    std::shared_ptr<RadioInstance> found;
    for (const auto& radio : radios) {
        if (radio && textOf(radio->name) == name) {
            found = radio;
        }
    }
    return found;
}

}  // namespace

// False while the preference choices room is absent.
bool AppDelegate::debugEnabled() const {
    return rooms_.preferenceChoices && rooms_.preferenceChoices->debugEnabled();
}

// Being off the main thread is only logged; the method still goes on.
void AppDelegate::openDoroSDR() {
    if (!isMainThread()) {
        log("openDoroSDR not called on main thread, required for RadioFactory radioTimeoutCheck to "
            "run:\n{}",
            callStackSymbols());
    }
    // An existing radioFactory counts as already open, so a second call registers no second
    // observer or chooser action.
    if (rooms_.radioFactory) {
        log("openDoroSDR:already open");
        return;
    }
    rooms_.tuning->loadSliceTitles();
    // Callbacks hold only a weak pointer, so they do not keep the delegate alive and do nothing
    // once it is gone.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // The notification's object is cast to RadioInstance; a null object arrives as null and
    // radioFactoryNotification logs it without a name.
    observers_.push_back(NotificationCenter::defaultCenter().addObserver(
        kAvailableRadioListChanged, nullptr, DispatchQueue::main(),
        [weak](const Notification& notification) {
            if (auto self = weak.lock()) {
                self->radioFactoryNotification(
                    std::static_pointer_cast<RadioInstance>(notification.object));
            }
        }));
    // A choice in the chooser opens that radio.
    QObject::connect(rooms_.mainControls->radioPortNamePopUp, &PopUpButton::action,
                     rooms_.mainControls->radioPortNamePopUp, [weak] {
                         // cancelRadioReturn bumps openRequests_, so an open scheduled by an
                         // earlier choice no longer runs, and radioChanged then reads the radio
                         // and title from the chooser.
                         if (auto self = weak.lock()) {
                             self->cancelRadioReturn("another choice in the chooser");
                             self->radioChanged();
                         }
                     });
}

// The subscription is kept in radioListHeard_ and made only when a factory exists, while listening
// for radios starts either way.
void AppDelegate::discoveryStarted() {
    if (rooms_.radioFactory) {
        radioListHeard_ = rooms_.radioFactory->radioListChanged.subscribe(
            [weak = weak_from_this()](const std::shared_ptr<RadioInstance>& radio) {
                if (const auto self = weak.lock()) {
                    self->radioFactoryNotification(radio);
                }
            },
            DispatchQueue::main());
    }
    startListeningForRadios();
    log("openDoroSDR:Open");
}

// Off the main thread this is only logged; the chooser work below still runs.
void AppDelegate::radioFactoryNotification(const std::shared_ptr<RadioInstance>& changed) {
    if (!isMainThread()) {
        log("radioFactoryNotification not called on main thread:\n{}", callStackSymbols());
    }
    if (debugEnabled()) {
        if (changed) {
            log("radioFactoryNotification:name:[{}] serial:[{}]", textOf(changed->name),
                textOf(changed->serialNum));
        } else {
            log("radioFactoryNotification");
        }
    }
    // The chooser is rebuilt on every notification before any open is considered, and
    // reopenRadioAfterWake returning true takes over from the automatic open.
    rebuildRadioChooser();
    if (reopenRadioAfterWake()) {
        return;
    }

    const std::string name = prefs::read(prefs::lastRadioName);
    // Nothing is opened without a saved name or once 20 s have passed since startupClock_: a
    // notification at 19.9 s goes on, one at 20 s returns.
    if (name.empty() || DispatchClock::now() - startupClock_ >= kAutoOpenWindow) {
        return;
    }
    // The saved radio as the operator chose it; what else announces its serial number is shown.
    const RadioIdentity saved = KnownRadios::savedRadio();
    // listedAsItself fills change with what else claims the saved serial number; it is shown only
    // when no lost radio is being waited for.
    std::string change;
    const std::shared_ptr<RadioInstance> radio = rooms_.knownRadios->listedAsItself(saved, &change);
    if (!radio) {
        if (!rooms_.knownRadios->waitingForLostRadio()) {
            rooms_.knownRadios->showRadioChanged(
                fmt::format("radioFactoryNotification:auto open [{}]", name), change,
                radioChangeShown_);
        }
        return;
    }
    log("radioFactoryNotification:auto open [{}]", name);
    // A radio whose wanRadio is unset counts as local.
    const bool wan = radio->wanRadio.value_or(false);
    // The chooser names the saved radio even when the conditions below keep it from being opened.
    setPopupFromRadioName(name, wan);
    // While a lost radio is waited for, only its return as itself opens it.
    if (rooms_.prefsWindow->radioPage().autoConnect() && !state_.inhibitAutoConnect &&
        !state_.sleeping && !rooms_.session->radio() &&
        !rooms_.knownRadios->waitingForLostRadio()) {
        // Set before scheduling, so later notifications in the next half second fail the check
        // above and schedule no second open.
        state_.inhibitAutoConnect = true;
        std::weak_ptr<AppDelegate> weak = weak_from_this();
        // The radio is held by shared_ptr in the capture, so the instance outlives the delay.
        DispatchQueue::main()->after(kAutoOpenDelay, [weak, radio, name, wan] {
            if (auto self = weak.lock()) {
                self->autoOpen(radio, name, wan);
            }
        });
    }
}

void AppDelegate::rebuildRadioChooser() {
    PopUpButton& chooser = *rooms_.mainControls->radioPortNamePopUp;
    // The selection's title is read before clear() so it can be selected again after the rebuild.
    const std::string selected = chooser.title();
    chooser.clear();
    std::unordered_set<std::string> titles;

    // Without a factory the local list is empty and only remote radios are listed.
    const auto local = rooms_.radioFactory ? rooms_.radioFactory->availableRadioInstances()
                                           : std::vector<std::shared_ptr<RadioInstance>>{};
    for (const auto& radio : local) {
        addRadioEntry(chooser, titles, textOf(radio->name), *radio);
    }
    // The preferences page's local list is reloaded at every rebuild, not only when radios
    // changed.
    rooms_.prefsWindow->radioPage().reloadLocalRadios();

    const auto remote = rooms_.wanServer ? rooms_.wanServer->remoteRadios()
                                         : std::vector<std::shared_ptr<RadioInstance>>{};
    // The separator before the remote radios appears only when there is at least one.
    if (!remote.empty()) {
        chooser.insertSeparator(chooser.count());
        for (const auto& radio : remote) {
            // Every remote radio listed is passed to the sibling bridge at each rebuild.
            rooms_.siblingBridge->tellNewRemoteRadio(*radio);
            // The suffix keeps a remote radio and a local one of the same name on separate
            // entries.
            addRadioEntry(chooser, titles, textOf(radio->name) + std::string(kRemoteRadioSuffix),
                          *radio);
        }
    }
    if (debugEnabled()) {
        log("radioFactoryNotification:available radios local:[{}] remote:[{}]", local.size(),
            remote.size());
    }
    // Network testing and the Disconnect entry are offered only when some radio, local or remote,
    // is listed.
    const bool anyRadio = !local.empty() || !remote.empty();
    rooms_.prefsWindow->radioPage().setNetworkTestEnabled(anyRadio);
    if (anyRadio) {
        chooser.insertSeparator(chooser.count());
        chooser.addItem(kDisconnectEntry);
    }
    if (!selected.empty()) {
        if (debugEnabled()) {
            log("radioFactoryNotification:restore selection:[{}]", selected);
        }
        // The restored title must be an entry's exact title, suffix included for a remote radio.
        chooser.selectItemWithTitle(selected);
    } else {
        // A radio listed is not yet a radio chosen: the chooser asks for the choice.
        chooser.selectItemAtIndex(-1);
    }
    // Remote radios on the preferences page are reloaded after the chooser is complete.
    rooms_.prefsWindow->radioPage().reloadRemoteRadios();
    showStationState(false);
}

void AppDelegate::autoOpen(const std::shared_ptr<RadioInstance>& radio, const std::string& name,
                           bool wan) {
    // A null radio is logged and nothing is opened.
    if (!radio) {
        log("radioFactoryNotification:no radio instance to open for:[{}]", name);
        return;
    }
    if (debugEnabled()) {
        log("radioFactoryNotification:Attempt to open radio:[{}]", name);
    }
    // A local radio goes through radioChanged, which opens what the chooser's selected entry
    // finds; setPopupFromRadioName selected that entry just before.
    if (!wan) {
        radioChanged();
        return;
    }
    // A DoroLink radio gets no radioChosen pass: the server is sent a connect message by serial
    // number right away.
    rooms_.prefsWindow->radioPage().setDoroLinkBusy(true);
    showNotificationWithTitle("Connecting", "Connecting to " + name);
    if (rooms_.wanServer) {
        rooms_.wanServer->sendConnectMessageToRadio(textOf(radio->serialNum));
    }
}

void AppDelegate::setPopupFromRadioName(const std::string& name, bool remote) {
    // An empty name leaves the current selection as it is.
    if (name.empty()) {
        return;
    }
    PopUpButton& chooser = *rooms_.mainControls->radioPortNamePopUp;
    // A remote radio's entry carries the suffix, so name plus kRemoteRadioSuffix is the title
    // sought.
    chooser.selectItemWithTitle(remote ? name + std::string(kRemoteRadioSuffix) : name);
    if (debugEnabled()) {
        log("setPopupFromRadioName:titleOfSelectedItem:[{}]", chooser.title());
    }
}

std::shared_ptr<RadioInstance> AppDelegate::getRadioInstanceFromPopup(
    const PopUpButton& popup) const {
    const std::string title = popup.title();
    // An empty title, as after selectItemAtIndex(-1), means no radio is chosen.
    if (title.empty()) {
        return nullptr;
    }
    const auto local = rooms_.radioFactory ? rooms_.radioFactory->availableRadioInstances()
                                           : std::vector<std::shared_ptr<RadioInstance>>{};
    const auto remote = rooms_.wanServer ? rooms_.wanServer->remoteRadios()
                                         : std::vector<std::shared_ptr<RadioInstance>>{};
    // With both lists empty nothing is searched.
    if (local.empty() && remote.empty()) {
        return nullptr;
    }
    std::shared_ptr<RadioInstance> found;
    if (title.ends_with(kRemoteRadioSuffix)) {
        // The title's last kRemoteRadioSuffix.size() characters are cut off to recover the radio's
        // bare name.
        const std::string name = title.substr(0, title.size() - kRemoteRadioSuffix.size());
        found = lastNamed(remote, name);
        if (found) {
            log("getRadioInstanceFromPopup:found pref selected:[{}] instance:[{}]", title,
                textOf(found->serialNum));
        }
    } else {
        // Any title without the suffix is sought among the local radios, where the last of equal
        // names wins.
        found = lastNamed(local, title);
    }
    log("getRadioInstanceFromPopup:[{}] radioInstance.name:[{}]", title,
        found ? textOf(found->name) : "");
    return found;
}

// The DoroLink radios first, then the local ones: on equal names the local radio wins.
std::shared_ptr<RadioInstance> AppDelegate::getRadioInstanceFromName(
    const std::string& name) const {
    // An empty name finds nothing without searching.
    if (name.empty()) {
        return nullptr;
    }
    std::shared_ptr<RadioInstance> found;
    // Every match overwrites found, so the last match of the last list searched is returned.
    auto search = [&](const std::vector<std::shared_ptr<RadioInstance>>& radios) {
        for (const auto& radio : radios) {
            if (radio && textOf(radio->name) == name) {
                if (debugEnabled()) {
                    log("getRadioInstanceFromName:[{}] radioInstance.name:[{}]", name,
                        textOf(radio->name));
                }
                found = radio;
            }
        }
    };
    // Remote radios are searched before local ones, so a later local match replaces a remote one.
    if (rooms_.wanServer) {
        search(rooms_.wanServer->remoteRadios());
    }
    if (rooms_.radioFactory) {
        search(rooms_.radioFactory->availableRadioInstances());
    }
    return found;
}

// The radio itself is opened, not the one the chooser's entry finds by name: radios of the same
// name share one entry.
bool AppDelegate::chooseRadio(const std::shared_ptr<RadioInstance>& radio) {
    // The entry check uses the bare name, so only a title listed without the remote suffix passes
    // it.
    PopUpButton& chooser = *rooms_.mainControls->radioPortNamePopUp;
    const std::string name = radio ? textOf(radio->name) : std::string();
    if (name.empty() || chooser.indexOfItemWithTitle(name) < 0) {
        return false;
    }
    chooser.selectItemWithTitle(name);
    // The given instance is opened, not one looked up from the chooser.
    radioChosen(radio, name);
    return true;
}

void AppDelegate::radioChanged() {
    // Radio and title are both read from the chooser at the moment of the call.
    radioChosen(getRadioInstanceFromPopup(*rooms_.mainControls->radioPortNamePopUp),
                rooms_.mainControls->radioPortNamePopUp->title());
}

void AppDelegate::radioChosen(const std::shared_ptr<RadioInstance>& radio,
                              const std::string& title) {
    log("radioChanged:selectedRadio:[{}]", title);
    // Only an exact match with the Disconnect entry's title counts as the command.
    if (title == kDisconnectEntry) {
        // A command, not a state: the chooser goes back to saying where things stand.
        rooms_.mainControls->radioPortNamePopUp->selectItemAtIndex(-1);
        setRadioTooltp();
        userDisconnect();
        return;
    }
    setRadioTooltp();
    // Set before any open is scheduled, so the automatic open cannot start alongside this choice.
    state_.inhibitAutoConnect = true;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // A Disconnect or Quit before the open is due cancels it, and a later choice replaces it:
    // one choice, one session.
    const unsigned request = ++openRequests_;
    // A session is open only when the session's radio has a RadioState facet.
    if (const auto open = facetOf<RadioState>(rooms_.session->radio())) {
        log("radioChanged: closing:[{}]", open->radioName().value_or(""));
        // Profile names are always saved; the profiles themselves only once start-up has
        // completed.
        rooms_.profileController->saveProfileNames();
        if (state_.startupComplete) {
            rooms_.profileController->saveProfiles();
        }
        rooms_.profileController->waitForProfile(
            ProfileController::ProfileWait::allSaved, [weak, radio, title, request](bool saved) {
                // The close goes ahead whether or not the save succeeded; the result is only
                // logged.
                if (saved) {
                    log("radioChanged: All Profiles saved");
                } else {
                    log("radioChanged: Save All Profiles failed");
                }
                DispatchQueue::main()->after(kRadioChangeCloseDelay, [weak, radio, title, request] {
                    auto self = weak.lock();
                    if (!self) {
                        return;
                    }
                    // The old session is closed even if a later choice has replaced this one; only
                    // the open below checks the request.
                    self->rooms_.sessionController->radioClosed();
                    const auto delay =
                        radio && radio->wanRadio.value_or(false) ? kRemoteOpenDelay : kOpenDelay;
                    // An empty title closes the old session and opens nothing.
                    if (!title.empty()) {
                        // Cleared when the open is scheduled, so the next radio's start-up begins
                        // as incomplete.
                        self->state_.radioStartupComplete = false;
                        DispatchQueue::main()->after(delay, [weak, radio, title, request] {
                            if (auto again = weak.lock();
                                again && again->openRequests_ == request) {
                                again->openChosenRadio(radio, title, true);
                            }
                        });
                    }
                });
            });
        return;
    }
    // With no session open, an empty title leaves nothing to do.
    if (title.empty()) {
        return;
    }
    state_.radioStartupComplete = false;
    // Here the wait is kOpenDelay even for a DoroLink radio.
    DispatchQueue::main()->after(kOpenDelay, [weak, radio, title, request] {
        if (auto self = weak.lock(); self && self->openRequests_ == request) {
            self->openChosenRadio(radio, title, false);
        }
    });
}

void AppDelegate::openChosenRadio(const std::shared_ptr<RadioInstance>& radio,
                                  const std::string& title, bool afterClose) {
    // afterClose changes only the log message.
    if (afterClose) {
        log("radioChanged: openning:[{}]", title);
    } else {
        log("radioChanged:openning:[{}]", title);
    }
    // A DoroLink radio is not connected here: the server is asked to connect it by serial number.
    if (radio && radio->wanRadio.value_or(false)) {
        rooms_.prefsWindow->radioPage().setDoroLinkBusy(true);
        showNotificationWithTitle("Connecting", "Connecting to " + textOf(radio->name));
        if (rooms_.wanServer) {
            rooms_.wanServer->sendConnectMessageToRadio(textOf(radio->serialNum));
        }
        return;
    }
    // A null radio passes an empty address and port 0; an unset port also becomes 0.
    connectToDoroRadio(radio, radio ? textOf(radio->ipAddress) : "",
                       static_cast<std::uint16_t>(radio ? radio->port.value_or(0) : 0), false);
}

// Radio > Disconnect is the chooser's "Disconnect" entry: the session ends the same way.
void AppDelegate::disconnectMenuSelected() { radioChosen(nullptr, kDisconnectEntry); }

void AppDelegate::userDisconnect() {
    // Set so the saved radio is not opened again by itself.
    state_.inhibitAutoConnect = true;
    // Read before cancelRadioReturn, which ends the wait for a lost radio.
    const bool waitingForRadio = rooms_.knownRadios->waitingForLostRadio();
    cancelRadioReturn("Disconnect");
    if (!rooms_.session->radio()) {
        // With no session, the beep marks a Disconnect that had nothing to end; one that only
        // stopped waiting for a lost radio is silent.
        if (!waitingForRadio) {
            beep();
        }
        // The lost radio is no longer awaited: what its session's end said gives way.
        showStationState();
        return;
    }
    const auto instance = rooms_.session->record();
    // The name comes from the session's record and is empty if there is none.
    const std::string name = instance ? textOf(instance->name) : "";
    log("userDisconnect: disconnect:[{}]", name);
    showNotificationWithTitle("Radio disconnected", name + " disconnected by user");
    // The session is ended through the session controller, the same call the chooser's radio
    // change uses.
    rooms_.sessionController->radioClosed();
}

void AppDelegate::cancelRadioReturn(const char* why) {
    // Bumping the counter voids every open radioChosen has scheduled but not yet run.
    ++openRequests_;
    rooms_.knownRadios->cancelRadioReturn(why);
}

}  // namespace vm
