#pragma once
// The radio's global, transmit and microphone profiles on the program's side: the flags that say a
// load or save is outstanding, the waits on them, the save of the three current profiles,
// creating a profile, the profile menus, and the record of which profiles a radio had loaded.
// It reads the open radio and its binding from the client session, and the debug switch.
//
// The flags are written and read on the main thread: the waits test them there every 10 ms as
// delayed tasks, so nothing blocks while the radio answers.
#include "app/memory/ProfileSaves.h"
#include "platform/core/SaveSoon.h"
#include "radio/ProfileKind.h"
#include "session/SessionEvents.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace vm {

class ClientSession;
class MainMenus;
class MenuItem;
class DebugSwitch;
class ProfilesPrefsPage;
class Radio;
class RadioProfileCommands;
class RadioState;

class ProfileController : public ProfileSaves,
                          public std::enable_shared_from_this<ProfileController> {
public:
    // The room of the profile menus and pop-ups, which outlive it.
    static std::shared_ptr<ProfileController> create(MainMenus& menus, ProfilesPrefsPage& page,
                                                     std::shared_ptr<const ClientSession> session,
                                                     std::weak_ptr<const DebugSwitch> debug);
    ProfileController(const ProfileController&) = delete;
    ProfileController& operator=(const ProfileController&) = delete;

    // What a profile wait waits for: all three saved, or one load or save confirmed.
    enum class ProfileWait {
        allSaved,
        globalLoad,
        transmitLoad,
        micLoad,
        globalSave,
        transmitSave,
        micSave
    };

    // Waits without holding a thread: `done(true)` on the main queue once the radio has confirmed
    // (and not refused) what was asked, `done(false)` at once without a radio bound as GUI client,
    // after 15 s without an answer, or on a refusal. A wait for all saved while no save of the
    // three runs answers `done(false)` at once: nothing was asked that could answer it.
    void waitForProfile(ProfileWait wait, std::function<void(bool)> done);
    // The session's start-up chain has loaded the radio's saved profiles: from now on its current
    // profiles are the operator's, to be saved.
    void startupProfilesLoaded(const std::shared_ptr<Radio>& radio);
    // The global, transmit and microphone profiles saved in turn; `profilesAreSaved` once done.
    // Only once the program's launch has completed (the application's controller sees to that)
    // and the start-up chain has loaded the session's profiles; nothing is saved without a current
    // global profile.
    void saveProfiles();
    // The profiles in use, kept for the next session with this radio; before the start-up chain
    // has loaded them, the names kept from the last session stay.
    void saveProfileNames();
    bool createGlobal(const std::string& name);
    bool createTx(const std::string& name);
    bool createMic(const std::string& name);
    // A save of the kind is outstanding from now until the radio answers it, and the wait on it.
    void beginProfileSave(ProfileKind kind) override;
    void waitForProfileSave(ProfileKind kind, std::function<void(bool)> done) override;
    // The open radio keeps its profiles itself: its interface is the newer one.
    bool profilesKeptByRadio() const override;
    // The kind's shortcut and contextual submenus, rebuilt from the radio's list, and the mark on
    // the item of the profile selected in the kind's pop-up.
    void loadProfileMenus(ProfileKind kind) override;
    void setProfileSubmenuSelections(ProfileKind kind) override;
    // The names saved (saveProfileNames) kNamesSaveDelay after the last change.
    void profileInUseChanged() override;
    static constexpr std::chrono::seconds kNamesSaveDelay{2};
    // A profile submenu item chosen: selects its profile in the kind's pop-up by title and sends
    // the pop-up's action.
    void profilesSubMenuChanged(ProfileKind kind, const MenuItem& item);
    bool profilesAreSaved = false, loadingGlobalProfile = false, loadingTransmitProfile = false,
         loadingMicProfile = false, savingGlobalProfile = false, savingTransmitProfile = false,
         savingMicProfile = false;

private:
    ProfileController(MainMenus& menus, ProfilesPrefsPage& page,
                      std::shared_ptr<const ClientSession> session,
                      std::weak_ptr<const DebugSwitch> debug);

    // The open radio's state (its profile lists and those in use), and its profile commands.
    std::shared_ptr<RadioState> radio() const;
    std::shared_ptr<RadioProfileCommands> profileCommands() const;
    // The open radio, once its start-up chain has loaded its profiles; nullptr before.
    std::shared_ptr<RadioState> loadedRadio() const;
    // The open radio's answer to a profile load or save.
    void profileAnswered(const std::shared_ptr<const ProfileAnswer>& answer);
    bool createProfile(ProfileKind kind, const std::string& name);
    // The kind's sub-menu items in the Profiles menu and in the panadapters' contextual menu.
    std::array<MenuItem*, 2> kindMenus(ProfileKind kind) const;

    MainMenus& menus_;
    ProfilesPrefsPage& page_;
    const std::shared_ptr<const ClientSession> session_;
    SessionSubscription sessionEvents_;
    void clearProfileMenus();
    std::weak_ptr<const DebugSwitch> debug_;
    // The radio refused the last load or save of that kind (indexed by ProfileWait).
    std::array<bool, 7> profileRefused_{};
    // The radio whose profiles the start-up chain has loaded.
    std::weak_ptr<RadioState> loaded_;
    // A save of the three (saveProfiles) runs.
    bool savingAll_ = false;
    SaveSoon namesSave_{kNamesSaveDelay, [this] { saveProfileNames(); }};
};

}  // namespace vm
