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

// Hooks the Radio page's DoroLink controls to the controller. Each slot holds only a weak pointer,
// so a signal that arrives after the controller is gone does nothing. Each connection takes the
// page as its context, so Qt drops it when the page is destroyed.
void AppDelegate::connectDoroLinkControls() {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    RadioPrefsPage& page = rooms_.prefsWindow->radioPage();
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
    // The page shows the web controller's own remote radio table, and a double-click hands its row
    // back to that same table.
    page.setRemoteRadioSource(rooms_.doroLinkAuthWebController->remoteRadioTable());
    QObject::connect(&page, &RadioPrefsPage::remoteRadioTableDoubleClick, &page, [weak](int row) {
        if (const auto self = weak.lock()) {
            self->rooms_.doroLinkAuthWebController->remoteRadioTable()->remoteRadioTableDoubleClick(
                row);
        }
    });
    // When the page already has DoroLink on, the radio list is asked for at once, the same way as
    // switching it on. The page stays busy until authProcessComplete clears it.
    if (page.useDoroLink()) {
        page.setDoroLinkBusy(true);
        rooms_.doroLinkAuthWebController->listRemoteRadios();
    }
}

// Switching on marks the page busy and asks for the radio list. Switching off disconnects the WAN
// server and greys out the network test. The choice is stored in both cases.
void AppDelegate::authUseDoroLinkButtonPressed(bool on) {
    RadioPrefsPage& page = rooms_.prefsWindow->radioPage();
    if (on) {
        page.setDoroLinkBusy(true);
        rooms_.doroLinkAuthWebController->listRemoteRadios();
    } else {
        rooms_.doroLinkAuthWebController->wanServer()->disconnectWanServer();
        page.setNetworkTestEnabled(false);
    }
    prefs::store(prefs::authUseDoroLink, on);
}

// The page is marked busy before the login window opens; authProcessComplete clears it after the
// server exchange.
void AppDelegate::authLoginButton_Pressed() {
    rooms_.prefsWindow->radioPage().setDoroLinkBusy(true);
    rooms_.doroLinkAuthWebController->openLoginWindow();
}

void AppDelegate::authNetButton_Pressed() { rooms_.doroLinkAuthWebController->openNetWindow(); }

}  // namespace vm
