#pragma once
// The profile bookkeeping the radio's profile controls share with the start-up chain and the
// quit: whether the radio keeps its profiles itself, the saving marks and the waits on the
// radio's answers, and the profile menus. The profile room owns them and implements it; tests
// implement it in a few lines. Main thread only.
#include "radio/ProfileKind.h"

#include <functional>

namespace vm {

class ProfileSaves {
public:
    virtual ~ProfileSaves() = default;

    // The open radio keeps its profiles itself (newer radios): new transmit and microphone
    // profiles are then created, not saved.
    virtual bool profilesKeptByRadio() const = 0;
    // A save of the kind is outstanding from now until the radio answers it.
    virtual void beginProfileSave(ProfileKind kind) = 0;
    // `done(true)` on the main queue once the radio has confirmed the kind's save, `done(false)`
    // without a radio bound as GUI client, after 15 s without an answer, or on a refusal.
    virtual void waitForProfileSave(ProfileKind kind, std::function<void(bool)> done) = 0;
    // The kind's profile menus rebuilt from the radio's list, and their marks set to the profile
    // selected in the kind's pop-up.
    virtual void loadProfileMenus(ProfileKind kind) = 0;
    virtual void setProfileSubmenuSelections(ProfileKind kind) = 0;
    // The radio reports another profile in use: the names of the profiles in use are kept for the
    // next session with this radio shortly after, not only at the quit.
    virtual void profileInUseChanged() = 0;
};

}  // namespace vm
