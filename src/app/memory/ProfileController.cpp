// The profile room: the waits on the radio's answers, the saves, creating a profile and the
// profile menus.
#include "app/memory/ProfileController.h"

#include "app/memory/ProfileNames.h"
#include "app/windows/MainMenus.h"
#include "app/windows/ProfilesPrefsPage.h"
#include "platform/core/ConditionWait.h"
#include "platform/core/DebugSwitch.h"
#include "platform/core/Log.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopUpButton.h"
#include "radio/RadioFacets.h"
#include "radio/RadioInstance.h"
#include "radio/RadioProfileCommands.h"
#include "session/ClientSession.h"
#include "util/StringAdditions.h"

#include <any>

namespace vm {

namespace {

using namespace std::chrono_literals;
using ProfileWait = ProfileController::ProfileWait;

// Each wait tests its flag every 10 ms for at most 15 s, which is up to 1500 tests before it gives
// up.
constexpr auto kPollInterval = 10ms;
constexpr auto kProfileTimeout = 15s;
// The transmit and microphone saves leave no sooner than this after the global one.
constexpr auto kSaveSpacing = 250ms;

// One wait: its name in the log, the flag it watches and the value it waits for, and the debug
// line of the notification handler that answers it.
struct WaitRule {
    const char* name;
    bool ProfileController::*flag;
    // The wait ends when the flag equals this value: true for the all-saved wait, false for each
    // load or save, whose flag profileAnswered clears.
    bool until;
    const char* answered;
};

// In the order of ProfileWait.
const WaitRule kWaits[] = {
    {"waitForAllSaved", &ProfileController::profilesAreSaved, true, nullptr},
    {"waitForGlobalLoad", &ProfileController::loadingGlobalProfile, false,
     "globalProfileDidFinishLoading"},
    {"waitForTransmitLoad", &ProfileController::loadingTransmitProfile, false,
     "transmitProfileDidFinishLoading"},
    {"waitForMicLoad", &ProfileController::loadingMicProfile, false, "micProfileDidFinishLoading"},
    {"waitForGlobalSave", &ProfileController::savingGlobalProfile, false,
     "globalProfileDidFinishSaving"},
    {"waitForTransmitSave", &ProfileController::savingTransmitProfile, false,
     "transmitProfileDidFinishSaving"},
    {"waitForMicSave", &ProfileController::savingMicProfile, false, "micProfileDidFinishSaving"},
};

// The enum value indexes the table directly, so kWaits must keep ProfileWait's order and length.
const WaitRule& rule(ProfileWait wait) { return kWaits[static_cast<std::size_t>(wait)]; }

// One kind of profile: its texts in the log, its saving flag and wait, what the radio keeps of it,
// the command that saves it, its pop-up and its two menus.
struct KindRule {
    const char* createLine;   // "createGlobal:{}"
    const char* saveCommand;  // "Global" in "saveProfiles:cmdSaveGlobalProfile:[...]"
    const char* saveTitle;    // "Global" in "saveProfiles:Save Global Profile:[...] done"
    bool ProfileController::*saving;
    ProfileWait saveWait;
    Observed<TextList> RadioState::*list;
    Observed<Text> RadioState::*current;
    void (RadioProfileCommands::*save)(const std::string& name);
    ProfilesPrefsPage::Kind page;
};

// In the order of ProfileKind.
const KindRule kKinds[] = {
    {"createGlobal:{}", "Global", "Global", &ProfileController::savingGlobalProfile,
     ProfileWait::globalSave, &RadioState::globalProfiles, &RadioState::currentGlobalProfile,
     &RadioProfileCommands::cmdSaveGlobalProfile, ProfilesPrefsPage::Kind::global},
    {"createTx:{}", "Tx", "TX", &ProfileController::savingTransmitProfile,
     ProfileWait::transmitSave, &RadioState::txProfiles, &RadioState::currentTxProfile,
     &RadioProfileCommands::cmdSaveTxProfile, ProfilesPrefsPage::Kind::transmit},
    {"createMic:{}", "Mic", "Mic", &ProfileController::savingMicProfile, ProfileWait::micSave,
     &RadioState::micProfiles, &RadioState::currentMicProfile,
     &RadioProfileCommands::cmdSaveMicProfile, ProfilesPrefsPage::Kind::mic},
};

// The same holds for kKinds and ProfileKind: global, transmit, mic.
const KindRule& rule(ProfileKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

}  // namespace

std::shared_ptr<ProfileController> ProfileController::create(
    MainMenus& menus, ProfilesPrefsPage& page, std::shared_ptr<const ClientSession> session,
    std::weak_ptr<const DebugSwitch> debug) {
    // The constructor is private and the handlers are bound to the room, so subscribing happens
    // only once a shared_ptr owns it.
    std::shared_ptr<ProfileController> room(
        new ProfileController(menus, page, std::move(session), std::move(debug)));
    // The closed radio's profiles are not offered by the menus.
    room->sessionEvents_ = room->session_->subscribe({
        .closed = whileAlive(room, &ProfileController::clearProfileMenus),
        .profileAnswered = whileAlive(room, &ProfileController::profileAnswered),
    });
    return room;
}

// Each kind's menus are rebuilt from the open radio's list. With no radio the list is empty, so
// every item gets an empty, disabled submenu.
void ProfileController::clearProfileMenus() {
    for (const ProfileKind kind : {ProfileKind::global, ProfileKind::transmit, ProfileKind::mic}) {
        loadProfileMenus(kind);
    }
}

ProfileController::ProfileController(MainMenus& menus, ProfilesPrefsPage& page,
                                     std::shared_ptr<const ClientSession> session,
                                     std::weak_ptr<const DebugSwitch> debug)
    : menus_(menus), page_(page), session_(std::move(session)), debug_(std::move(debug)) {}

std::shared_ptr<RadioState> ProfileController::radio() const {
    return facetOf<RadioState>(session_->radio());
}

std::shared_ptr<RadioProfileCommands> ProfileController::profileCommands() const {
    return facetOf<RadioProfileCommands>(session_->radio());
}

std::shared_ptr<RadioState> ProfileController::loadedRadio() const {
    const std::shared_ptr<RadioState> open = radio();
    // The open radio counts as loaded only if it is the very state recorded by
    // startupProfilesLoaded. A radio opened later gives nullptr until its own start-up chain
    // reports in.
    return open && open == loaded_.lock() ? open : nullptr;
}

void ProfileController::startupProfilesLoaded(const std::shared_ptr<Radio>& radio) {
    loaded_ = facetOf<RadioState>(radio);
}

void ProfileController::waitForProfile(ProfileWait wait, std::function<void(bool)> done) {
    const WaitRule& waitRule = rule(wait);
    if (!session_->connectedAsGui()) {
        log("{}:no radio", waitRule.name);
        DispatchQueue::main()->async([done = std::move(done)] { done(false); });
        return;
    }
    // An all-saved wait can only be answered by saveProfiles setting profilesAreSaved. If that
    // flag is false and no save of the three runs, nothing would ever set it.
    if (wait == ProfileWait::allSaved && !profilesAreSaved && !savingAll_) {
        log("{}:nothing is being saved", waitRule.name);
        DispatchQueue::main()->async([done = std::move(done)] { done(false); });
        return;
    }
    // The answer to what is waited for comes after this call, on this thread.
    profileRefused_[static_cast<std::size_t>(wait)] = false;
    // The refusal flag is reset just before this, so a refusal left from an earlier load or save
    // does not fail this wait.
    std::weak_ptr<ProfileController> weak = weak_from_this();
    waitForCondition(
        DispatchQueue::main(),
        [weak, &waitRule] {
            const auto self = weak.lock();
            // A destroyed room ends the wait at once; the completion below then reports false.
            return !self || (*self).*waitRule.flag == waitRule.until;
        },
        kPollInterval, kProfileTimeout,
        [weak, wait, done = std::move(done)](bool held) {
            const auto self = weak.lock();
            // `held` is false on timeout. A confirmed answer that the radio refused still reports
            // false.
            done(held && self && !self->profileRefused_[static_cast<std::size_t>(wait)]);
        });
}

// The radio's answer ends a load or save: its result tells whether the radio did it.
void ProfileController::profileAnswered(const std::shared_ptr<const ProfileAnswer>& answer) {
    static constexpr ProfileWait kLoads[] = {ProfileWait::globalLoad, ProfileWait::transmitLoad,
                                             ProfileWait::micLoad};
    static constexpr ProfileWait kSaves[] = {ProfileWait::globalSave, ProfileWait::transmitSave,
                                             ProfileWait::micSave};
    const std::size_t kind = static_cast<std::size_t>(answer->kind);
    // For example, a transmit answer (kind 1) with `saved` set maps to kSaves[1], transmitSave,
    // whose flag is savingTransmitProfile.
    const ProfileWait wait = answer->saved ? kSaves[kind] : kLoads[kind];
    const WaitRule& waitRule = rule(wait);
    if (debugOn(debug_)) {
        log("{}", waitRule.answered);
    }
    // The refusal is recorded before the flag is cleared. Both happen on the main thread, so the
    // poll that sees the flag clear also sees the refusal.
    profileRefused_[static_cast<std::size_t>(wait)] = answer->result != 0;
    (*this).*waitRule.flag = false;
}

// The global, transmit and microphone profiles saved in turn, each once the previous save is
// confirmed (or its wait has given up); an empty transmit or microphone name skips its save.
void ProfileController::saveProfiles() {
    if (!session_->connectedAsGui()) {
        return;
    }
    // Cleared before the checks below. If one of them returns early, savingAll_ stays false and an
    // all-saved wait answers false at once.
    profilesAreSaved = false;
    const std::shared_ptr<RadioState> openRadio = loadedRadio();
    if (!openRadio) {
        log("saveProfiles:the session's profiles are not loaded yet: nothing saved");
        return;
    }
    // One deadline for the whole chain. If the global save is confirmed after 100 ms, the transmit
    // send waits a further 150 ms. If the transmit save is confirmed at 400 ms, the mic send goes
    // at once, because the delay is held at zero.
    const auto deadline = DispatchClock::now() + kSaveSpacing;
    if (openRadio->currentGlobalProfile().value_or("").empty()) {
        log("saveProfiles:no current global profile: nothing saved");
        return;
    }
    // Set before the chain starts, so an all-saved wait begun during the three saves waits instead
    // of refusing.
    savingAll_ = true;
    std::weak_ptr<ProfileController> weak = weak_from_this();
    // One step per kind in table order. Each step moves on only by calling `next`, which only the
    // save wait's completion does, so the saves never overlap. The last closure marks the three as
    // saved.
    runChain(
        std::size(kKinds),
        [weak, deadline](std::size_t i, std::function<void()> next) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            const KindRule& kind = kKinds[i];
            auto send = [weak, &kind, next] {
                const auto me = weak.lock();
                if (!me) {
                    return;
                }
                const std::shared_ptr<RadioState> session = me->radio();
                // The name is read when the save is sent, not when saveProfiles was called, so a
                // profile changed in between is the one saved.
                const std::string name =
                    session ? ((*session).*kind.current)().value_or("") : std::string();
                // An empty name sends nothing, but the wait below still runs. If no other save of
                // the kind is outstanding, its flag is already false, so the wait answers at its
                // first test and the chain goes on.
                if (!name.empty()) {
                    log("saveProfiles:cmdSave{}Profile:[{}]", kind.saveCommand, name);
                    (*me).*kind.saving = true;
                    if (const auto commands = me->profileCommands()) {
                        ((*commands).*kind.save)(name);
                    }
                }
                me->waitForProfile(kind.saveWait, [weak, &kind, next](bool saved) {
                    const auto again = weak.lock();
                    const std::shared_ptr<RadioState> answered = again ? again->radio() : nullptr;
                    // The log names the profile current once the wait ends, which can differ from
                    // the name that was sent.
                    const std::string current =
                        answered ? ((*answered).*kind.current)().value_or("") : std::string();
                    if (saved) {
                        log("saveProfiles:Save {} Profile:[{}] done", kind.saveTitle, current);
                    } else {
                        log("saveProfiles:Save {} Profile:[{}] failed", kind.saveTitle, current);
                    }
                    next();
                });
            };
            if (i == 0) {
                send();
            } else {
                // The global save goes at once; later kinds respect the 250 ms spacing measured
                // from the chain's start.
                DispatchQueue::main()->after(
                    std::max(DispatchClock::duration::zero(), deadline - DispatchClock::now()),
                    send);
            }
        },
        [weak] {
            // Runs only after all three steps have called `next`.
            if (const auto self = weak.lock()) {
                self->savingAll_ = false;
                self->profilesAreSaved = true;
            }
        });
}

void ProfileController::profileInUseChanged() { namesSave_.changed(); }

// The profiles in use, kept for the next session with this radio.
void ProfileController::saveProfileNames() {
    namesSave_.saved();
    const std::shared_ptr<RadioState> openRadio = loadedRadio();
    if (!openRadio) {
        // The message is logged only when a radio is open whose profiles are not loaded yet; with
        // no radio it returns silently.
        if (radio()) {
            log("saveProfileNames:the session's profiles are not loaded yet: names kept");
        }
        return;
    }
    const ProfileNames names{openRadio->currentGlobalProfile().value_or(""),
                             openRadio->currentTxProfile().value_or(""),
                             openRadio->currentMicProfile().value_or("")};
    const auto instance = openRadio->radioInstance();
    const std::string serial = instance ? instance->serialNum.value_or("") : "";
    // storeProfileNames refuses an empty serial, so a radio without a serial number stores and
    // logs nothing.
    if (storeProfileNames(serial, names)) {
        log("saveProfileNames:radioSerialNumber:[{}] savedProfileName:[{}] ", serial, names.global);
    }
}

bool ProfileController::createGlobal(const std::string& name) {
    return createProfile(ProfileKind::global, name);
}

bool ProfileController::createTx(const std::string& name) {
    return createProfile(ProfileKind::transmit, name);
}

bool ProfileController::createMic(const std::string& name) {
    return createProfile(ProfileKind::mic, name);
}

// Saving the current settings under a new name creates the profile. A name the radio already
// lists (modified or not) is refused, and so is any name without an open radio to keep it.
bool ProfileController::createProfile(ProfileKind kind, const std::string& name) {
    const std::shared_ptr<RadioState> openRadio = radio();
    if (!openRadio) {
        return false;
    }
    const KindRule& kindRule = rule(kind);
    for (const auto& listed : ((*openRadio).*kindRule.list)()) {
        // The radio marks a modified profile with an asterisk, so "*Contest" blocks creating
        // "Contest".
        if (strings::stripAsterisk(listed) == name) {
            return false;
        }
    }
    // The format comes from the table at run time rather than from a literal, hence fmt::runtime.
    log(fmt::runtime(kindRule.createLine), name);
    (*this).*kindRule.saving = true;
    if (const auto commands = profileCommands()) {
        ((*commands).*kindRule.save)(name);
    }
    return true;
}

std::array<MenuItem*, 2> ProfileController::kindMenus(ProfileKind kind) const {
    switch (kind) {
        case ProfileKind::global:
            return {menus_.globalProfilesShortcutsMenu, menus_.globalProfilesContextualMenu};
        case ProfileKind::transmit:
            return {menus_.transmitProfilesShortcutsMenu, menus_.transmitProfilesContextualMenu};
        // The mic case falls through to the return after the switch, so every path returns a pair.
        case ProfileKind::mic: break;
    }
    return {menus_.micProfilesShortcutsMenu, menus_.micProfilesContextualMenu};
}

void ProfileController::loadProfileMenus(ProfileKind kind) {
    const KindRule& kindRule = rule(kind);
    const std::shared_ptr<RadioState> openRadio = radio();
    const TextList names = openRadio ? ((*openRadio).*kindRule.list)() : TextList{};
    std::weak_ptr<ProfileController> weak = weak_from_this();
    for (MenuItem* menuItem : kindMenus(kind)) {
        // Each call builds a fresh submenu and replaces the previous one, so removed profiles
        // disappear.
        auto submenu = std::make_unique<Menu>("SubMenus");
        int tag = 0;
        for (const auto& name : names) {
            // Skipped items take no tag. For the list {"A","*B","C"}, "A" gets tag 0 and "C" gets
            // tag 1.
            if (name.starts_with('*')) {
                continue;  // the radio's mark of a modified profile
            }
            MenuItem* item = submenu->addItem(name, [weak, kind](MenuItem& chosen) {
                if (const auto self = weak.lock()) {
                    self->profilesSubMenuChanged(kind, chosen);
                }
            });
            item->setTag(tag++);
            item->setEnabled(true);
        }
        menuItem->setSubmenu(std::move(submenu));
        // An item is enabled only if at least one unmarked profile was added.
        menuItem->setEnabled(tag > 0);
    }
    setProfileSubmenuSelections(kind);
}

// The mark goes by title: positions differ between the menu, which leaves modified profiles out,
// and the pop-up, which lists every profile.
void ProfileController::setProfileSubmenuSelections(ProfileKind kind) {
    const KindRule& kindRule = rule(kind);
    const std::string selected = page_.selectedProfile(kindRule.page);
    for (MenuItem* menuItem : kindMenus(kind)) {
        Menu* submenu = menuItem->submenu();
        if (!submenu) {
            continue;
        }
        for (int i = 0; i < submenu->numberOfItems(); ++i) {
            MenuItem* item = submenu->itemAtIndex(i);
            // An empty selection marks nothing, even an item whose title is empty.
            item->setState(!selected.empty() && strings::stripAsterisk(item->title()) == selected);
        }
    }
}

void ProfileController::profilesSubMenuChanged(ProfileKind kind, const MenuItem& item) {
    // The asterisk is stripped so that the title matches the name the pop-up knows the profile by.
    page_.chooseProfile(rule(kind).page, strings::stripAsterisk(item.title()));
}

// Must be set before the radio can answer. profileAnswered clears it, and if it were set
// afterwards the save wait would run its full 15 s and report false.
void ProfileController::beginProfileSave(ProfileKind kind) { (*this).*rule(kind).saving = true; }

bool ProfileController::profilesKeptByRadio() const {
    const auto record = session_->record();
    // With no record for the session, the radio is treated as not keeping its profiles.
    return record && record->supportsV3_API;
}

void ProfileController::waitForProfileSave(ProfileKind kind, std::function<void(bool)> done) {
    waitForProfile(rule(kind).saveWait, std::move(done));
}

}  // namespace vm
