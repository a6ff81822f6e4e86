// Telling the user something outside the windows (among them a preferences file put aside), the
// station name of this client, the DoroLink table after a server exchange, and the session with a
// DoroLink radio made ready.
#include "app/shell/AppDelegate.h"

#include "app/control/RemoteEndpoint.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/RadioPrefsPage.h"
#include "app/windows/StationPrefsPage.h"
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"
#include "platform/ui/UserNotifications.h"
#include "radio/Client.h"
#include "radio/RadioFacets.h"
#include "radio/RadioState.h"

namespace vm {

// Hands the title, text and image to the user-notifications room unchanged.
void AppDelegate::showNotificationWithTitle(const std::string& title, const std::string& text,
                                            const QImage& image) {
    rooms_.userNotifications->show(title, text, image);
}

// Does nothing unless Defaults reports a preferences file put aside. The log gets the full path,
// while the user is shown only the file name.
void AppDelegate::tellPreferencesKeptAside() {
    const auto aside = Defaults::standard().fileKeptAside();
    if (!aside) {
        return;
    }
    log("tellPreferencesKeptAside:[{}]", aside->string());
    showNotificationWithTitle(
        "Preferences could not be read",
        fmt::format("velmoraSDR started with the settings it could read and kept your "
                    "preferences file as {}.",
                    aside->filename().string()));
}

// Finds this client among the radio's GUI clients by its handle and puts that client's station
// name into the Station page. Without a radio in the session nothing happens.
void AppDelegate::clientListChangedNotification() {
    const auto radio = facetOf<RadioState>(rooms_.session->radio());
    if (!radio) {
        return;
    }
    const std::string own = radio->clientHandle().value_or("");
    // The lambda returns the vector by value, so the loop walks a copy of the client list.
    std::vector<std::shared_ptr<Client>> clients =
        radio->guiClients()->with([](const auto& list) { return list; });
    for (const auto& client : clients) {
        const std::string handle = client->clientHandle.value_or("");
        const std::string station = client->station.value_or("");
        // A client counts only when its handle is non-empty, equals our own, and carries a
        // station. For example, with our handle "0x1A", a client with handle "0x1A" and station
        // "Shack" passes. If our own handle is unknown it reads as "", and then no client can
        // match.
        if (handle.empty() || handle != own || station.empty()) {
            continue;
        }
        log("clientListChangedNotification:us:openRadio.clientHandle:[{}] clientHandle:[{}] "
            "clientStatus:[{}] "
            "clientId:[{}] program:[{}] station:[{}] [{} {} {} {}]",
            own, handle, client->clientStatus.value_or(""), client->clientId.value_or(""),
            client->program.value_or(""), station, int(client->forced),
            int(client->wanValidationFailed), int(client->duplicateClientId),
            int(client->localPtt));
        std::weak_ptr<AppDelegate> weak = weak_from_this();
        // The station is captured by value and set on the main queue. A controller already gone by
        // then is skipped.
        DispatchQueue::main()->async([weak, station] {
            if (auto self = weak.lock()) {
                self->rooms_.prefsWindow->stationPage().setStationName(station);
            }
        });
    }
}

// After a DoroLink server exchange, reloads the remote radio table and ends the busy state that
// listing or login began.
void AppDelegate::authProcessComplete(const Notification&) {
    RadioPrefsPage& radio = rooms_.prefsWindow->radioPage();
    radio.reloadRemoteRadios();
    radio.setDoroLinkBusy(false);
}

// Connects to a DoroLink radio the server reports ready, unless the session already has a radio.
// In that case it only logs the name of the open record.
void AppDelegate::remoteRadioReady(const Notification& notification) {
    // The notification's object is taken as a RadioInstance; with no object there is nothing to
    // connect.
    const auto radio = std::static_pointer_cast<RadioInstance>(notification.object);
    if (!radio) {
        return;
    }
    const std::string name = radio->name.value_or("");
    if (rooms_.session->radio()) {
        const auto open = rooms_.session->record();
        log("remoteRadioReady:[{}] already connected to:[{}]", name,
            open ? open->name.value_or("") : "");
        return;
    }
    log("remoteRadioReady:[{}] connect...", name);
    const std::optional<RemoteEndpoint> endpoint = remoteRadioEndpoint(*radio);
    if (!endpoint) {
        // The server listed the radio without a usable address or port: nothing to connect to.
        log("remoteRadioReady:[{}] no public address or TLS port:[{}] [{}]", name,
            radio->publicIp.value_or(""),
            (radio->upnpSupported.value_or(false) ? radio->public_upnp_tls_port
                                                  : radio->public_tls_port)
                .value_or(""));
        // The busy state is cleared here too, so the page is not left waiting after a failed
        // connection.
        rooms_.prefsWindow->radioPage().setDoroLinkBusy(false);
        showNotificationWithTitle("Connection failed", "Connection with:" + name + " failed");
        return;
    }
    // Only reached when remoteRadioEndpoint produced both an address and a port.
    connectToDoroRadio(radio, endpoint->ip, endpoint->port, true);
}

}  // namespace vm
