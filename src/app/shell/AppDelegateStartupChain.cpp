// The program's side of the start-up chain that the session controller runs after the GUI bind:
// the saved profiles' names and their loads (the profile room waits for each answer), the links
// that waited for the radio, and what the windows show once the session has started.
#include "app/shell/AppDelegate.h"

#include "app/audio/RemoteAudioController.h"
#include "app/control/SiblingBridge.h"
#include "app/memory/ProfileController.h"
#include "app/memory/ProfileNames.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "prefs/PreferenceValues.h"
#include "radio/RadioFacets.h"
#include "radio/RadioProfileCommands.h"
#include "radio/RadioState.h"

namespace vm {

namespace {

// One load of the chain: the wait, the flag it sets and the setter that sends it.
struct ProfileLoad {
    ProfileController::ProfileWait wait;
    bool ProfileController::*loading;
    void (RadioProfileCommands::*load)(const std::string& name);
};

constexpr ProfileLoad kLoads[] = {
    {ProfileController::ProfileWait::globalLoad, &ProfileController::loadingGlobalProfile,
     &RadioProfileCommands::setCurrentGlobalProfile},
    {ProfileController::ProfileWait::micLoad, &ProfileController::loadingMicProfile,
     &RadioProfileCommands::setCurrentMicProfile},
    {ProfileController::ProfileWait::transmitLoad, &ProfileController::loadingTransmitProfile,
     &RadioProfileCommands::setCurrentTxProfile},
};

}  // namespace

std::string AppDelegate::startupProfileName(const std::shared_ptr<Radio>& radio, int step) {
    const auto instance = facetOf<RadioState>(radio)->radioInstance();
    const ProfileNames saved = savedProfileNames(instance ? instance->serialNum.value_or("") : "");
    const std::string names[] = {saved.global, saved.mic, saved.transmit};
    return names[step];
}

void AppDelegate::loadStartupProfile(const std::shared_ptr<Radio>& radio, int step,
                                     const std::string& name, std::function<void(bool)> done) {
    const ProfileLoad& load = kLoads[step];
    (*rooms_.profileController).*load.loading = true;
    (*facetOf<RadioProfileCommands>(radio).*load.load)(name);
    rooms_.profileController->waitForProfile(load.wait, std::move(done));
}

void AppDelegate::startupChainComplete(const std::shared_ptr<Radio>& radio) {
    state_.radioStartupComplete = true;
    rooms_.profileController->startupProfilesLoaded(radio);
    applyPendingTuneLinks();
}

void AppDelegate::startupFinished(const std::shared_ptr<Radio>& radio) {
    const auto instance = facetOf<RadioState>(radio)->radioInstance();
    setPopupFromRadioName(instance ? instance->name.value_or("") : "",
                          instance && instance->wanRadio.value_or(false));
    setRadioTooltp();
    rooms_.prefsWindow->radioPage().setDoroLinkBusy(false);
    rooms_.remoteAudio->setRadioStartupComplete(true);
    rooms_.remoteAudio->restoreRemoteAudio();
    if (prefs::read(prefs::displayTrvlSpots)) {
        rooms_.siblingBridge->requestUpdateFromTRVL();
    }
}

}  // namespace vm
