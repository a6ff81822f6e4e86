/*
 * Puts the LoginView interface on a web engine window that is loaded from a module on first use.
 * Every call that needs the window goes through makeWindow. That function makes the window once
 * or, after a failed load, refuses for the rest of the object's life without alerting again. Page
 * loads come back through the Finished callback: a failure is logged with its address redacted,
 * and a loaded page goes to pageFinished with its text.
 */
#include "app/dorolink/WebEngineLoginView.h"

#include "dorolink/LoginLinks.h"
#include "platform/core/Log.h"
#include "platform/ui/Alert.h"
#include "platform/ui/CloseKeys.h"
#include "platform/ui/ScreenPlacement.h"

namespace vm {

WebEngineLoginView::WebEngineLoginView(QString modulePath) : modulePath_(std::move(modulePath)) {}

WebEngineLoginView::~WebEngineLoginView() = default;

// The web engine starts with the first login, not with the program.
bool WebEngineLoginView::makeWindow() {
    // Once the window exists or has failed, this returns at once without trying the module again.
    if (window_ || unavailable_) {
        return !unavailable_;
    }
    std::string error;
    window_ = loadWebLoginWindow(
        [this](bool ok, const QString& url, const QString& text) {
            if (!ok) {
                log("webView:AuthWebController:didFailLoadWithError:[load of {} failed]",
                    redactedUrl(url.toStdString()));
                return;
            }
            pageFinished(url.toStdString(), text.toStdString());
        },
        &error, modulePath_.isEmpty() ? QStringList{} : QStringList{modulePath_});
    if (window_) {
        ScreenPlacement::keep(*window_->widget());  // inside the screen, also a small one
        // Escape is the page's first: the window closes on one the page leaves unhandled.
        closeOnKeys(*window_->widget(), EscapeCloses::no);
        return true;
    }
    // Set before the alert, so later calls return false without a second alert.
    unavailable_ = true;
    log("WebEngineLoginView:login window not loaded:[{}]", error);
    Alert alert;
    alert.setAlertStyle(Alert::Style::critical);
    alert.setMessageText("The DoroLink login window cannot be opened.");
    alert.setInformativeText("Its web engine module could not be loaded: " + error);
    alert.runModal();
    return false;
}

void WebEngineLoginView::show() {
    if (makeWindow()) {
        window_->show();
    }
}

void WebEngineLoginView::hide() {
    if (window_) {
        window_->hide();
    }
}

void WebEngineLoginView::load(const std::string& url) {
    if (makeWindow()) {
        window_->load(QUrl(QString::fromStdString(url)));
    }
}

std::string WebEngineLoginView::currentUrl() const {
    // Empty before the first window is made.
    return window_ ? window_->currentUrl().toStdString() : "";
}

void WebEngineLoginView::removeAuthProviderCookies() {
    if (!window_) {
        return;
    }
    // Only cookies whose domain contains authprovider are deleted, and each deletion is logged by
    // its domain.
    for (const QString& domain : window_->deleteCookies(QStringLiteral("authprovider"))) {
        log("removeAuthProviderCookies:deleted {} cookie", domain.toStdString());
    }
}

}  // namespace vm
