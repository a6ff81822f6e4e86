/*
 * Keeps a CAT server in step with the Radio page's CAT controls. Each page action stores its
 * choice and then calls follow(), which reads the page's switch, address and port and starts,
 * restarts or stops the server. follow() records in listening_ or failedAt_ where the server
 * listens or why it failed, and showStatus() turns that state and transmitterNote_ into the status
 * line and the address warning. Page signals and server callbacks hold the controller weakly, so
 * they do nothing once it is gone; follow() and showStatus() return early once the page is gone.
 */
#include "app/control/CatServerController.h"

#include "app/control/CatServer.h"
#include "app/control/CatServerStatus.h"
#include "app/windows/RadioPrefsPage.h"
#include "platform/ui/Beep.h"
#include "prefs/PreferenceValues.h"

#include <charconv>

namespace vm {

namespace {

// A port as the field holds it: a whole number from 1 to 65535, nothing else.
std::optional<std::uint16_t> portFrom(const std::string& text) {
    // from_chars leaves value untouched when it fails; the error and end checks below reject those
    // cases.
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A sign, a leading space or trailing text fails here: "4532" gives 4532, but "4532x", "0" and
    // "70000" give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// The stored preference, or its default when it lies outside 1..65535 (a stored 0 gives the
// default).
std::uint16_t storedPort() {
    const int stored = prefs::read(prefs::catServerPort);
    return static_cast<std::uint16_t>(
        stored >= 1 && stored <= 65535 ? stored : prefs::catServerPort.byDefault);
}

}  // namespace

// The controller is built inside a shared_ptr before connectPage(), because weak_from_this() needs
// an owner. With listening_ and failedAt_ both empty, the first status is the "Off" text plus any
// address warning; nothing listens until restoreListening().
std::shared_ptr<CatServerController> CatServerController::create(
    RadioPrefsPage& page, std::shared_ptr<CatStation> station) {
    std::shared_ptr<CatServerController> controller(
        new CatServerController(page, std::move(station)));
    controller->connectPage();
    controller->showStatus();
    return controller;
}

// debug_ starts from the page's debug check box, so a server created later gets the same setting.
CatServerController::CatServerController(RadioPrefsPage& page, std::shared_ptr<CatStation> station)
    : page_(&page), station_(std::move(station)), debug_(page.debugEnabled()) {}

// The server can also be held through server(), so it is stopped here rather than left listening.
CatServerController::~CatServerController() {
    if (server_) {
        server_->stop();
    }
}

void CatServerController::connectPage() {
    std::weak_ptr<CatServerController> weak = weak_from_this();
    // Wraps a member pointer in a lambda that locks the weak pointer on each call. Using the page
    // as the context object ends the connections when the page goes.
    const auto route = [weak](auto action) {
        return [weak, action](auto&&... arguments) {
            if (const auto self = weak.lock()) {
                ((*self).*action)(arguments...);
            }
        };
    };
    RadioPrefsPage* page = page_.data();
    QObject::connect(page, &RadioPrefsPage::catServerCheckBoxChanged, page,
                     route(&CatServerController::catServerCheckBoxChanged));
    QObject::connect(page, &RadioPrefsPage::catServerAddressChanged, page,
                     route(&CatServerController::catServerAddressChanged));
    QObject::connect(page, &RadioPrefsPage::catServerPortChanged, page,
                     route(&CatServerController::catServerPortChanged));
    QObject::connect(page, &RadioPrefsPage::debugChanged, page,
                     route(&CatServerController::setDebug));
}

void CatServerController::restoreListening() { follow(); }

void CatServerController::setDebug(bool on) {
    debug_ = on;
    if (server_) {
        server_->setDebug(on);
    }
}

// Each action stores first, and follow() then reads the page's fields, not the argument.
void CatServerController::catServerCheckBoxChanged(bool on) {
    prefs::store(prefs::catServer, on);
    follow();
}

void CatServerController::catServerAddressChanged(const std::string& address) {
    prefs::store(prefs::catServerAddress, address);
    follow();
}

void CatServerController::catServerPortChanged(const std::string& port) {
    // A rejected port beeps and puts the stored port back in the field. follow() is not called, so
    // a running server stays where it was.
    const std::optional<std::uint16_t> value = portFrom(port);
    if (!value) {
        beep();
        if (page_) {
            page_->setCatServerPort(storedPort());
        }
        return;
    }
    prefs::store(prefs::catServerPort, *value);
    follow();
}

void CatServerController::follow() {
    if (!page_) {
        return;
    }
    const bool on = page_->catServer();
    const std::string address = page_->catServerAddress();
    // A field that does not parse falls back to the stored port.
    const std::uint16_t port = portFrom(page_->catServerPort()).value_or(storedPort());
    // Compared with listening_: if the server already listens on the same address and port,
    // nothing restarts and only the status is redrawn.
    const std::pair<std::string, std::uint16_t> wanted{address, port};
    if (!on) {
        if (server_) {
            server_->stop();
        }
        // Switching off clears both records, so the status reads "Off".
        listening_.reset();
        failedAt_.reset();
    } else if (listening_ != wanted) {
        // The server is created once and reused for every later restart; its callbacks hold the
        // controller weakly.
        if (!server_) {
            std::weak_ptr<CatServerController> weak = weak_from_this();
            server_ = CatServer::create(
                station_,
                [weak](int) {
                    if (const auto self = weak.lock()) {
                        self->showStatus();
                    }
                },
                [weak](const std::string& peer, CatServer::Transmitter left) {
                    if (const auto self = weak.lock()) {
                        // The note lasts until the next start, which clears it.
                        self->transmitterNote_ = left == CatServer::Transmitter::released
                                                     ? cat::releasedText(peer)
                                                     : cat::leftKeyedText(peer);
                        self->showStatus();
                    }
                });
            server_->setDebug(debug_);
        }
        // Cleared before start() so that a failed restart shows the failure, not the old address.
        listening_.reset();
        failedAt_.reset();
        transmitterNote_.reset();
        // start() fills failure_ when it fails; showStatus() pairs that error with failedAt_.
        if (server_->start(address, port, &failure_)) {
            listening_ = wanted;
        } else {
            failedAt_ = wanted;
        }
    }
    showStatus();
}

void CatServerController::showStatus() {
    if (!page_) {
        return;
    }
    std::string text = cat::offText();
    // The port is read from the server, not from listening_.
    if (listening_ && server_) {
        text = cat::listeningText(listening_->first, server_->port(), server_->clientCount());
        if (transmitterNote_) {
            text += ". " + *transmitterNote_;
        }
    } else if (failedAt_) {
        text = cat::notListeningText(failedAt_->first, failedAt_->second, failure_);
    }
    page_->setCatServerStatus(QString::fromStdString(text));
    // The warning comes from the field's text, so it shows even while the server is off.
    const std::string warning = cat::reachWarning(page_->catServerAddress());
    page_->setCatServerAddressWarning(
        warning.empty() ? QString() : QString::fromStdString("Warning: " + warning));
}

}  // namespace vm
