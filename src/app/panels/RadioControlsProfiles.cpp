// The profile pop-ups and buttons: the radio's lists shown without its modified mark ("*"), the
// current profile selected by title, and the operator's new, delete, save and switch. Every save
// disables the kind's save button until the radio has confirmed it (or 15 s have passed).
#include "app/panels/RadioControlsController.h"

#include "app/memory/ProfileNames.h"
#include "app/memory/ProfileSaves.h"
#include "platform/core/Log.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/InputDialogs.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "radio/CommandText.h"
#include "radio/Radio.h"
#include "radio/RadioProfileCommands.h"
#include "util/StringAdditions.h"

namespace vm {

namespace {

// What differs between the three kinds.
struct Kind {
    const char* name;            // "Global" in log lines
    const char* listHandler;     // "radioGlobalProfilesChanged"
    const char* currentHandler;  // "radioCurrentGlobalProfileChanged"
    const char* newAction;       // "newGlobalProfileButtonPressed"
    const char* deleteAction;    // "deleteGlobalProfileButtonPressed"
    const char* saveAction;      // "saveGlobalProfileButtonPressed"
    const char* popupAction;     // "globalProfilesPopupChanged"
    const char* command;         // "GlobalProfile" in "cmdSaveGlobalProfile"
    const char* title;           // "Global" in "Creating Global Profile"
    const char* newLog;          // the new-profile line up to the name's "["
    const char* loadLog;         // the switch's load line up to the name's "["
    // The prompt and the name filled into the text dialog when a new profile is made.
    const char* prompt;
    const char* defaultName;
    // Alert text shown when the typed name, without the modified mark, is already in the radio's
    // list.
    const char* exists;
    const char* deletePrompt;
    // Read by profileListChanged to fill the pop-up, and by newProfileButtonPressed to look for a
    // duplicate name.
    Observed<TextList> RadioState::*list;
    Observed<Text> RadioState::*current;
    // Used for the Save button, for the save before a switch, and for a new profile unless the
    // radio keeps Tx or Mic profiles itself.
    void (RadioProfileCommands::*save)(const std::string&);
    void (RadioProfileCommands::*remove)(const std::string&);
    // Sent after a new profile's or a switch's save wait has ended, to make that profile current.
    void (RadioProfileCommands::*load)(const std::string&);
};

// Rows are found by ProfileKind's numeric value, so their order must match that enum: Global, then
// Tx, then Mic.
const Kind kKinds[] = {
    {"Global",
     "radioGlobalProfilesChanged",
     "radioCurrentGlobalProfileChanged",
     "newGlobalProfileButtonPressed",
     "deleteGlobalProfileButtonPressed",
     "saveGlobalProfileButtonPressed",
     "globalProfilesPopupChanged",
     "GlobalProfile",
     "Global",
     "newGlobalProfileButtonPressed:[",
     "globalProfilesPopupChanged:setCurrentGlobalProfile:[",
     "Global Profile Name to create:",
     "velmoraSDR_Global_Profile",
     "A Global Profile with that name already exists",
     "Select Global Profile to Delete",
     &RadioState::globalProfiles,
     &RadioState::currentGlobalProfile,
     &RadioProfileCommands::cmdSaveGlobalProfile,
     &RadioProfileCommands::cmdDeleteGlobalProfile,
     &RadioProfileCommands::setCurrentGlobalProfile},
    {"Tx",
     "radioTxProfilesChanged",
     "radioCurrentTxProfileChanged",
     "newTxlProfileButtonPressed",
     "deleteTxProfileButtonPressed",
     "saveTxProfileButtonPressed",
     "txProfilesPopupChanged",
     "TxProfile",
     "TX",
     "newTxlProfileButtonPressed:cmdSaveTxProfile[",
     "txProfilesPopupChanged:setCurrentTxProfile[",
     "TX Profile Name to create:",
     "velmoraSDR_TX_Profile",
     "A Tx Profile with that name already exists",
     "Select TX Profile to Delete",
     &RadioState::txProfiles,
     &RadioState::currentTxProfile,
     &RadioProfileCommands::cmdSaveTxProfile,
     &RadioProfileCommands::cmdDeleteTxProfile,
     &RadioProfileCommands::setCurrentTxProfile},
    {"Mic",
     "radioMicProfilesChanged",
     "radioCurrentMicProfileChanged",
     "newMicProfileButtonPressed",
     "deleteMicProfileButtonPressed",
     "saveMicProfileButtonPressed",
     "micProfilesPopupChanged",
     "MicProfile",
     "Mic",
     "newMicProfileButtonPressed:cmdSaveMicProfile:[",
     "micProfilesPopupChanged:setCurrentMicProfile[",
     "Mic Profile Name to create:",
     "velmoraSDR_Mic_Profile",
     "A Mic Profile with that name already exists",
     "Select Mic Profile to Delete",
     &RadioState::micProfiles,
     &RadioState::currentMicProfile,
     &RadioProfileCommands::cmdSaveMicProfile,
     &RadioProfileCommands::cmdDeleteMicProfile,
     &RadioProfileCommands::setCurrentMicProfile},
};

// Every per-kind difference is looked up here, so the methods below need no switch on the kind.
const Kind& rule(ProfileKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

// The profile chooser of a deletion: the pop-up's profiles but the one loaded and "Default";
// when none is left, the "No Profiles" alert. The chosen name, or none.
std::optional<std::string> inputProfilePopup(const PopUpButton& popup, const std::string& message,
                                             const std::optional<QPalette>& appearance) {
    // The titles are taken from the pop-up, not from the radio, so they are already without the
    // modified mark.
    std::vector<std::string> titles;
    for (int i = 0; i < popup.numberOfItems(); ++i) {
        titles.push_back(popup.itemText(i).toStdString());
    }
    titles = deletableProfiles(titles, popup.title());
    if (titles.empty()) {
        Alert alert;
        alert.setAppearance(appearance);
        alert.setMessageText("No Profiles");
        alert.setInformativeText("There are no profiles that can be deleted");
        alert.addButtonWithTitle("OK");
        alert.runModal();
        return std::nullopt;
    }
    // The user's choice, or none if the chooser is dismissed.
    return askForChoice(message, titles, appearance);
}
// Index into the controls' per-kind arrays of pop-ups and buttons, with the same numbering as
// kKinds.
std::size_t slot(ProfileKind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

void RadioControlsController::profileListChanged(ProfileKind kind,
                                                 const std::shared_ptr<Radio>& radio) {
    if (!radio) {
        return;
    }
    const Kind& k = rule(kind);
    // The current name is read before the pop-up is cleared, because clearing drops its selection
    // and it has to be selected again.
    const std::string current = ((*radio).*k.current)().value_or("");
    if (debugEnabled()) {
        log("{}:[{}]", k.listHandler, current);
    }
    PopUpButton* popup = controls_.profilesPopup[slot(kind)];
    popup->clear();
    for (const auto& name : ((*radio).*k.list)()) {
        // Names are shown without the mark, so "Contest*" appears as "Contest" and can be matched
        // by the stripped current name.
        popup->addItem(QString::fromStdString(strings::stripAsterisk(name)));
    }
    if (!current.empty()) {
        popup->selectItemWithTitle(strings::stripAsterisk(current));
    }
    // The profile menus are rebuilt only while the profile helper still exists.
    if (const auto h = around_.profiles.lock()) {
        h->loadProfileMenus(kind);
    }
}

// The pop-up selects the current profile by its title; the menus' marks follow it.
void RadioControlsController::currentProfileChanged(ProfileKind kind,
                                                    const std::shared_ptr<Radio>& radio) {
    // A missing radio or current profile returns quietly, with no error line.
    const Text current = radio ? ((*radio).*rule(kind).current)() : std::nullopt;
    if (!current) {
        return;
    }
    if (debugEnabled()) {
        log("{}:[{}]", rule(kind).currentHandler, *current);
    }
    // An empty name selects nothing, but the menus below are still brought up to date.
    if (!current->empty()) {
        controls_.profilesPopup[slot(kind)]->selectItemWithTitle(strings::stripAsterisk(*current));
    }
    if (const auto h = around_.profiles.lock()) {
        h->setProfileSubmenuSelections(kind);
        h->profileInUseChanged();
    }
}

void RadioControlsController::connectProfileActions() {
    // The connections capture a weak pointer, so they do not keep the controller alive, and clicks
    // after it is gone do nothing.
    const std::weak_ptr<RadioControlsController> weak = weak_from_this();
    for (const ProfileKind kind : {ProfileKind::global, ProfileKind::transmit, ProfileKind::mic}) {
        // Each control type must have a signal named `action`. The control is also the
        // connection's context object, so Qt drops the connection when the control is destroyed.
        auto connect = [&](auto* control, void (RadioControlsController::*action)(ProfileKind)) {
            using Control = std::remove_pointer_t<decltype(control)>;
            QObject::connect(control, &Control::action, control, [weak, action, kind] {
                if (const auto self = weak.lock()) {
                    ((*self).*action)(kind);
                }
            });
        };
        // Four controls for each of the three kinds: twelve connections.
        connect(controls_.addProfileButton[slot(kind)],
                &RadioControlsController::newProfileButtonPressed);
        connect(controls_.deleteProfileButton[slot(kind)],
                &RadioControlsController::deleteProfileButtonPressed);
        connect(controls_.saveProfileButton[slot(kind)],
                &RadioControlsController::saveProfileButtonPressed);
        connect(controls_.profilesPopup[slot(kind)],
                &RadioControlsController::profilesPopupChanged);
    }
    // The document Save and Save As items act on the global profile only.
    controls_.saveMenuItem->setAction([weak](MenuItem&) {
        if (const auto self = weak.lock()) {
            self->saveDocument();
        }
    });
    controls_.saveAsMenuItem->setAction([weak](MenuItem&) {
        if (const auto self = weak.lock()) {
            self->saveDocumentAs();
        }
    });
}

void RadioControlsController::saveDocument() { saveProfileButtonPressed(ProfileKind::global); }

void RadioControlsController::saveDocumentAs() { newProfileButtonPressed(ProfileKind::global); }

// A profile name travels between double quotes in its command. A name that the command could
// not carry as typed (empty, a line break, a double quote) is refused with a word to the user
// rather than sent changed, which would make or delete a profile of another name.
std::optional<std::string> RadioControlsController::sendableProfileName(
    const std::string& name) const {
    // The name is accepted only if it is non-empty and quoting it just wraps it in double quotes,
    // leaving it unchanged. Any name the quoting would alter is refused.
    if (!name.empty() && quotedCommandField(name) == "\"" + name + "\"") {
        return name;
    }
    Alert alert;
    alert.setAppearance(appearance());
    alert.setMessageText("This profile name cannot be used");
    alert.setInformativeText(
        "A profile name must not be empty, and must not hold a line break or a double quote.");
    alert.addButtonWithTitle("OK");
    alert.runModal();
    return std::nullopt;
}

void RadioControlsController::newProfileButtonPressed(ProfileKind kind) {
    // Both an open radio and the profile helper are needed; otherwise the click does nothing.
    const auto radio = this->radio();
    const auto h = around_.profiles.lock();
    if (!radio || !h) {
        return;
    }
    const Kind& k = rule(kind);
    // Cancelling the dialog returns no answer and ends the action.
    const std::optional<std::string> answer = askForText(k.prompt, k.defaultName, appearance());
    if (!answer) {
        return;
    }
    // The typed name is stripped and compared with the radio's stripped names, so "Contest*" typed
    // while "Contest*" is listed counts as taken.
    const std::string typed = strings::stripAsterisk(*answer);
    for (const auto& listed : ((*radio).*k.list)()) {
        if (strings::stripAsterisk(listed) == typed) {
            Alert alert;
            alert.setAppearance(appearance());
            alert.setMessageText(k.exists);
            alert.setInformativeText("Please choose another name");
            alert.runModal();
            return;
        }
    }
    const std::optional<std::string> name = sendableProfileName(typed);
    if (!name) {
        return;
    }
    // Tx and Mic profiles are created with their own new commands only when the radio keeps
    // profiles. Global profiles are always made by saving under the new name.
    const bool create = kind != ProfileKind::global && h->profilesKeptByRadio();
    // Global creations are always logged, the other kinds only while debugging. newLog ends at "["
    // and the format closes it.
    if (kind == ProfileKind::global || debugEnabled()) {
        log("{}{}]", k.newLog, *name);
    }
    h->beginProfileSave(kind);
    controls_.saveProfileButton[slot(kind)]->setEnabled(false);
    if (kind == ProfileKind::transmit && create) {
        radio->profiles().cmdNewTxProfile(*name);
    } else if (kind == ProfileKind::mic && create) {
        radio->profiles().cmdNewMicProfile(*name);
    } else {
        (radio->profiles().*k.save)(*name);
    }
    // The name is captured by value. When the wait ends the new profile is loaded whether or not
    // the save succeeded, and the save button is enabled again.
    h->waitForProfileSave(kind, [weak = weak_from_this(), kind, name = *name](bool saved) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        const Kind& rules = rule(kind);
        if (!saved) {
            log("{}: Creating {} Profile:[{}] failed",
                kind == ProfileKind::transmit ? "newTxProfileButtonPressed" : rules.newAction,
                rules.title, name);
        }
        // The radio is looked up again, since it may have closed during the wait; then only the
        // button is re-enabled.
        if (const auto open = self->radio()) {
            (open->profiles().*rules.load)(name);
        }
        self->controls_.saveProfileButton[slot(kind)]->setEnabled(true);
    });
}

void RadioControlsController::deleteProfileButtonPressed(ProfileKind kind) {
    const auto radio = this->radio();
    const auto h = around_.profiles.lock();
    if (!radio || !h) {
        return;
    }
    const Kind& k = rule(kind);
    const std::optional<std::string> chosen =
        inputProfilePopup(*controls_.profilesPopup[slot(kind)], k.deletePrompt, appearance());
    if (!chosen || chosen->empty()) {
        return;
    }
    // Deletion has no save wait and does not disable the save button, and its line is written
    // every time.
    log("{}:cmdDelete{}:[{}]", k.deleteAction, k.command, *chosen);
    (radio->profiles().*k.remove)(*chosen);
}

void RadioControlsController::saveProfileButtonPressed(ProfileKind kind) {
    const auto radio = this->radio();
    const auto h = around_.profiles.lock();
    const Kind& k = rule(kind);
    // The pop-up title, without the modified mark, is the name saved. An empty title, meaning no
    // selection, does nothing.
    const std::string title = controls_.profilesPopup[slot(kind)]->title();
    if (!radio || !h || title.empty()) {
        return;
    }
    if (debugEnabled()) {
        log("{}:cmdSave{}:[{}]", k.saveAction, k.command, title);
    }
    h->beginProfileSave(kind);
    (radio->profiles().*k.save)(title);
    controls_.saveProfileButton[slot(kind)]->setEnabled(false);
    // When the wait ends the save button is enabled again, whatever the result.
    h->waitForProfileSave(kind, [weak = weak_from_this(), kind, title](bool saved) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        const Kind& rules = rule(kind);
        if (!saved) {
            log("{} Saving {} Profile:[{}] failed", rules.saveAction, rules.title, title);
        }
        self->controls_.saveProfileButton[slot(kind)]->setEnabled(true);
        if (self->debugEnabled()) {
            log("{}: {} Profile [{}] saved", rules.saveAction, rules.title, title);
        }
    });
}

// Switching saves the profile in use under its own name (without the radio's modified mark),
// then loads the one chosen.
void RadioControlsController::profilesPopupChanged(ProfileKind kind) {
    const auto radio = this->radio();
    const auto h = around_.profiles.lock();
    if (!radio || !h) {
        return;
    }
    const Kind& k = rule(kind);
    // `chosen` is the pop-up's new selection, while `current` is still the radio's profile in use,
    // stripped of its mark.
    const std::string chosen = controls_.profilesPopup[slot(kind)]->title();
    const std::string current = strings::stripAsterisk(((*radio).*k.current)().value_or(""));
    // With no profile in use or nothing chosen, neither the save nor the load happens.
    if (current.empty() || chosen.empty()) {
        return;
    }
    // Tx and Mic switches are always logged, Global ones only while debugging.
    if (kind != ProfileKind::global || debugEnabled()) {
        log("{}:cmdSave{}:[{}]", k.popupAction, k.command, current);
    }
    h->beginProfileSave(kind);
    controls_.saveProfileButton[slot(kind)]->setEnabled(false);
    (radio->profiles().*k.save)(current);
    // Both names are captured by value. The chosen profile is loaded after the wait, even when the
    // save of the old one failed.
    h->waitForProfileSave(kind, [weak = weak_from_this(), kind, chosen, current](bool saved) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        const Kind& rules = rule(kind);
        if (!saved) {
            log("{} Saving {} Profile:[{}] failed", rules.popupAction, rules.title, current);
        }
        self->controls_.saveProfileButton[slot(kind)]->setEnabled(true);
        if (self->debugEnabled()) {
            log("{}{}]", rules.loadLog, chosen);
        }
        // The radio is looked up again after the wait; if it has closed, nothing is loaded.
        if (const auto open = self->radio()) {
            (open->profiles().*rules.load)(chosen);
        }
    });
}

}  // namespace vm
