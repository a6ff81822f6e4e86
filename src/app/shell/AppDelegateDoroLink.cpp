// DoroLink on the controller: the login room made at launch (with the Secret Service for its
// tokens when one answers) on the Radio preferences' DoroLink controls and the local radio table,
// the DoroLink check box and the login and network buttons.
#include "app/shell/AppDelegate.h"

#include "app/dorolink/DoroLinkAuthWebController.h"
#include "app/dorolink/RemoteRadioTable.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "prefs/PreferenceValues.h"

#include <unistd.h>

#include <cstdlib>

namespace vm {

void AppDelegate::connectDoroLinkControls() {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    RadioPrefsPage& page = prefsWindow->radioPage();
    page.showDoroLink();
    QObject::connect(&page, &RadioPrefsPage::authUseDoroLinkButtonPressed, &page, [weak](bool on) {
        if (const auto self = weak.lock()) {
            self->authUseDoroLinkButtonPressed(on);
        }
    });
    QObject::connect(&page, &RadioPrefsPage::authLoginButton_Pressed, &page, [weak] {
        if (const auto self = weak.lock()) {
            self->authLoginButton_Pressed();
        }
    });
    QObject::connect(&page, &RadioPrefsPage::authNetButton_Pressed, &page, [weak] {
        if (const auto self = weak.lock()) {
            self->authNetButton_Pressed();
        }
    });
    page.setRemoteRadioSource(doroLinkAuthWebController->remoteRadioTable());
    QObject::connect(&page, &RadioPrefsPage::remoteRadioTableDoubleClick, &page, [weak](int row) {
        if (const auto self = weak.lock()) {
            self->doroLinkAuthWebController->remoteRadioTable()->remoteRadioTableDoubleClick(row);
        }
    });
    if (page.useDoroLink()) {
        page.setDoroLinkBusy(true);
        doroLinkAuthWebController->listRemoteRadios();
    }
}

void AppDelegate::authUseDoroLinkButtonPressed(bool on) {
    RadioPrefsPage& page = prefsWindow->radioPage();
    if (on) {
        page.setDoroLinkBusy(true);
        doroLinkAuthWebController->listRemoteRadios();
    } else {
        doroLinkAuthWebController->wanServer()->disconnectWanServer();
        page.setNetworkTestEnabled(false);
    }
    prefs::store(prefs::authUseDoroLink, on);
}

void AppDelegate::authLoginButton_Pressed() {
    prefsWindow->radioPage().setDoroLinkBusy(true);
    doroLinkAuthWebController->openLoginWindow();
}

void AppDelegate::authNetButton_Pressed() { doroLinkAuthWebController->openNetWindow(); }

}  // namespace vm
