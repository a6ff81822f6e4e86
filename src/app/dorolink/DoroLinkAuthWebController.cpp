/*
 * Runs the DoroLink login from set-up to registration on the server. startAuthWithDelegate wires
 * the login view's page callback and builds the server client, which the network test and the
 * remote radio table then share. listRemoteRadios either posts the stored refresh token to the
 * delegation endpoint or shows the provider's login page; a page that reports "OK" is read
 * kCaptureDelay later for its tokens. Both paths end in takeIdToken, which shows and stores the
 * claims, then connects the server or, if it is already connected, schedules registration. Each
 * delayed or network callback holds only a weak pointer, so one arriving after the controller is
 * gone does nothing.
 */
#include "app/dorolink/DoroLinkAuthWebController.h"

#include "app/dorolink/NetTestController.h"
#include "app/dorolink/RemoteRadioTable.h"
#include "app/windows/DoroLinkControls.h"
#include "app/windows/StatusImages.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "util/SharedFunctions.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace vm {

// The constructor is private so the controller always lives in a shared_ptr: startAuthWithDelegate
// and every later callback rely on weak_from_this, which gives an empty pointer for an object not
// owned that way.
std::shared_ptr<DoroLinkAuthWebController> DoroLinkAuthWebController::create(
    DoroLinkAuthHost& host, DoroLinkControls& controls, const LocalRadioRows& localRows,
    std::shared_ptr<const ClientSession> session, UserNotice& notice,
    std::unique_ptr<LoginView> view, std::shared_ptr<DoroLinkTokens> tokens,
    DoroLinkAuthOptions options) {
    return std::shared_ptr<DoroLinkAuthWebController>(
        new DoroLinkAuthWebController(host, controls, localRows, std::move(session), notice,
                                      std::move(view), std::move(tokens), std::move(options)));
}

// Only stores its collaborators and makes the network manager; the server client, network test and
// remote table stay null until startAuthWithDelegate, so openNetWindow, refreshNetWindow,
// takeIdToken and registration all need that call first.
DoroLinkAuthWebController::DoroLinkAuthWebController(
    DoroLinkAuthHost& host, DoroLinkControls& controls, const LocalRadioRows& localRows,
    std::shared_ptr<const ClientSession> session, UserNotice& notice,
    std::unique_ptr<LoginView> view, std::shared_ptr<DoroLinkTokens> tokens,
    DoroLinkAuthOptions options)
    : host_(host),
      controls_(controls),
      localRows_(localRows),
      session_(std::move(session)),
      notice_(notice),
      authView_(std::move(view)),
      tokens_(std::move(tokens)),
      options_(std::move(options)),
      network_(std::make_unique<QNetworkAccessManager>()) {}

// The server client is shared with the network test and the remote table, which others may still
// hold, so the connection is ended here explicitly rather than left to the pointer's release.
DoroLinkAuthWebController::~DoroLinkAuthWebController() {
    if (wanServer_) {
        wanServer_->disconnectWanServer();
    }
}

void DoroLinkAuthWebController::startAuthWithDelegate() {
    controls_.setNetworkTestEnabled(true);
    // Any login page from before is no longer awaited, so an "OK" page it reports is ignored until
    // openLoginWindow loads a new one.
    session_active = false;
    std::weak_ptr<DoroLinkAuthWebController> weak = weak_from_this();
    // The view holds only a weak pointer to the controller, so the view does not keep the
    // controller alive, and a page finishing after the controller is destroyed is dropped.
    authView_->setPageFinished([weak](const std::string& url, const std::string& text) {
        if (const auto self = weak.lock()) {
            self->pageFinished(url, text);
        }
    });
    // The server takes the weak self as its delegate; the network test and remote table made next
    // share this one client.
    wanServer_ = WanServer::create(weak, options_.server);
    netTest_ = std::make_unique<NetTestController>(controls_, localRows_, session_, wanServer_);
    remoteTable_ = std::make_shared<RemoteRadioTable>(controls_, session_, notice_, wanServer_);
    log("AuthWebController:WanServer loaded");
    // The identity-token item holds the decoded claims that takeIdToken saved, not the encoded
    // token, so the last identity is shown at start without any network request.
    const std::string claims = tokens_->load(kIdTokenItem);
    if (!claims.empty()) {
        host_.displayIdToken(claims);
    }
}

void DoroLinkAuthWebController::listRemoteRadios() {
    // With a stored refresh token no page is shown; a refresh that fails only logs and does not
    // fall back to the login page.
    const std::string refreshToken = tokens_->load(kRefreshTokenItem);
    if (!refreshToken.empty()) {
        refreshTokens(refreshToken);
    } else {
        openLoginWindow();
    }
}

void DoroLinkAuthWebController::openLoginWindow() {
    log("openLoginWindow");
    // The window is shown and the provider's cookies removed on every call, even when the page
    // already open is kept.
    authView_->show();
    authView_->removeAuthProviderCookies();
    const std::string authorize = options_.endpoints.authorize();
    // A second call while the authorize page is up and awaited returns here with loginState_
    // unchanged, so the page's eventual redirect still carries the state extractTokensFromURL
    // checks against.
    if (session_active && authView_->currentUrl().starts_with(authorize)) {
        // The login page is still up: keep it (and the state it was opened with).
        return;
    }
    // Each page loaded gets a new state; extractTokensFromURL compares the returned address with
    // it and clears it after one capture.
    loginState_ = makeLoginState();
    authView_->load(authorizeUrl(options_.endpoints, kDoroLinkClientId, loginState_));
    session_active = true;
}

void DoroLinkAuthWebController::pageFinished(const std::string& url, const std::string& text) {
    // Only a page whose text is exactly "OK" while a login is awaited counts; clearing
    // session_active first makes later "OK" pages of the same login no-ops.
    if (!session_active || text != "OK") {
        return;
    }
    session_active = false;
    std::weak_ptr<DoroLinkAuthWebController> weak = weak_from_this();
    // The address captured now is read kCaptureDelay (2 s) later; logged_in takes the result, and
    // the window is hidden whether or not tokens were found.
    DispatchQueue::main()->after(kCaptureDelay, [weak, url] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->logged_in = self->extractTokensFromURL(url);
        self->authView_->hide();
        if (!self->logged_in) {
            self->host_.showWarning(QStringLiteral("Login Failed"),
                                    QStringLiteral("could not extract tokens from URL"));
        }
    });
}

bool DoroLinkAuthWebController::extractTokensFromURL(const std::string& url) {
    // Tokens are taken from the provider's own redirect page only.
    const std::string redirect = options_.endpoints.redirect() + "#";
    // An address from any other page is refused before parsing; an empty url is not refused here
    // but passed on to captureTokens.
    if (!url.empty() && !url.starts_with(redirect)) {
        log("AuthWebController:extractTokensFromURL: not the login provider's page:[{}]",
            redactedUrl(url));
        return false;
    }
    // The capture is checked against the state of the page opened last, not any earlier one.
    const TokenCapture capture = captureTokens(url, loginState_);
    if (!capture.tokens) {
        switch (capture.failure) {
            case CaptureFailure::missingUrl:
                log("AuthWebController:extractTokensFromURL: URL is missing:[{}]", url);
                break;
            case CaptureFailure::missingFragment:
                log("AuthWebController:extractTokensFromURL: mobile#access_token missing:[{}]",
                    redactedUrl(url));
                break;
            case CaptureFailure::wrongState:
                log("AuthWebController:extractTokensFromURL: state does not match the login "
                    "page:[{}]",
                    redactedUrl(url));
                break;
            case CaptureFailure::missingIdToken:
                log("AuthWebController:extractTokensFromURL: id_token missing:[{}]",
                    redactedUrl(url));
                break;
        }
        return false;
    }
    // A state is good for one login only.
    loginState_.clear();
    const CapturedTokens& tokens = *capture.tokens;
    if (!takeIdToken(tokens.idToken)) {
        return false;
    }
    // The refresh token is saved only once the identity token has been taken; an empty one leaves
    // the stored refresh token as it was.
    if (!tokens.refreshToken.empty()) {
        tokens_->save(kRefreshTokenItem, tokens.refreshToken);
    }
    return true;
}

bool DoroLinkAuthWebController::takeIdToken(const std::string& token) {
    const std::optional<std::string> claims = decodeJWT(token);
    // Unreadable claims: nothing is shown, stored or connected; the page path then warns "Login
    // Failed", while the refresh path ignores the result.
    if (!claims) {
        log("AuthWebController:the identity token has no readable claims");
        return false;
    }
    // This in-memory token is what wanServerReadyCallback sends when registering.
    id_token = token;
    host_.displayIdToken(*claims);
    tokens_->save(kIdTokenItem, *claims);
    if (!wanServer_->connected()) {
        wanServer_->connectWanServer();
    } else {
        // An already connected client gets the registration step straight away, through the same
        // callback with secured false.
        wanServerReadyCallback(false);
    }
    return true;
}

void DoroLinkAuthWebController::refreshTokens(const std::string& refreshToken) {
    // The body trades the refresh token for a new identity token; the client id is also sent as
    // the target.
    QJsonObject body{{"client_id", kDoroLinkClientId},
                     {"target", kDoroLinkClientId},
                     {"grant_type", "urn:ietf:params:oauth:grant-type:jwt-bearer"},
                     {"refresh_token", QString::fromStdString(refreshToken)},
                     {"scope", "openid email given_name family_name picture"}};
    QNetworkRequest request(QUrl(QString::fromStdString(options_.endpoints.delegation())));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The reply is always fetched from the network, never cached, and no cookies are stored from
    // it, so each refresh is a fresh exchange.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // kRefreshTimeout of 15 s becomes 15000 ms; a request taking longer ends with an error, which
    // the finished handler only logs.
    request.setTransferTimeout(
        static_cast<int>(std::chrono::milliseconds(kRefreshTimeout).count()));
    // An empty list leaves the default configuration and so the system's authorities.
    if (!options_.trustedAuthorities.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(options_.trustedAuthorities);
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply =
        network_->post(request, QJsonDocument(body).toJson(QJsonDocument::Indented));
    std::weak_ptr<DoroLinkAuthWebController> weak = weak_from_this();
    // The reply is the connection's context, so the handler cannot outlive it; deleteLater runs
    // first so the reply is freed on every path, including when the controller is gone.
    QObject::connect(reply, &QNetworkReply::finished, reply, [weak, reply] {
        reply->deleteLater();
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // On a network error the body is not read and no token is taken.
        if (reply->error() != QNetworkReply::NoError) {
            log("AuthWebController:refreshTokens:error:[{}]", reply->errorString().toStdString());
            return;
        }
        self->refreshFinished(reply->readAll().toStdString());
    });
}

void DoroLinkAuthWebController::refreshFinished(const std::string& body) {
    QJsonParseError error{};
    const QJsonDocument reply = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
    // Both failures end here: invalid JSON logs the parser's message, while valid JSON that is not
    // an object, such as [1,2], logs "not an object".
    if (error.error != QJsonParseError::NoError || !reply.isObject()) {
        log("AuthWebController:refreshTokens:reply is not a JSON object:[{}]",
            error.error != QJsonParseError::NoError ? error.errorString().toStdString()
                                                    : std::string("not an object"));
        return;
    }
    const QJsonValue token = reply.object().value(QStringLiteral("id_token"));
    // toString gives an empty string for a non-string value, so {"id_token": 5}, a missing key and
    // "   " are all rejected below.
    const std::string idToken = token.toString().trimmed().toStdString();
    if (!token.isString() || idToken.empty()) {
        log("AuthWebController:refreshTokens:reply holds no id_token");
        return;
    }
    // The result is not used: a token whose claims cannot be read only leaves the log line from
    // takeIdToken.
    takeIdToken(idToken);
}

void DoroLinkAuthWebController::openNetWindow() { netTest_->openNetWindow(); }

void DoroLinkAuthWebController::refreshNetWindow() { netTest_->refreshNetWindow(); }

void DoroLinkAuthWebController::displaySmartServerStatus(bool up) {
    // Up: the tooltip changes and the light flashes grey then green; down: it turns grey at once.
    if (up) {
        controls_.setDoroLinkServerToolTip(QStringLiteral("DoroLink secure server is connected"));
        flashBulb();
    } else {
        controls_.setDoroLinkServerToolTip(
            QStringLiteral("DoroLink secure server is not connected"));
        controls_.setDoroLinkServerImage(statusImageNamed("gray_ball"));
    }
}

void DoroLinkAuthWebController::flashBulb() {
    controls_.setDoroLinkServerImage(statusImageNamed("gray_ball"));
    std::weak_ptr<DoroLinkAuthWebController> weak = weak_from_this();
    // The green follows one second later only if the controller still exists.
    DispatchQueue::main()->after(std::chrono::seconds(1), [weak] {
        if (const auto self = weak.lock()) {
            self->controls_.setDoroLinkServerImage(statusImageNamed("green_ball"));
        }
    });
}

void DoroLinkAuthWebController::uncheckDoroLinkButton() { controls_.uncheckDoroLinkButton(); }

void DoroLinkAuthWebController::wanServerReadyCallback(bool secured) {
    log("AuthWebController:wanServerReadyCallback:async:[{}]", int(secured));
    std::weak_ptr<DoroLinkAuthWebController> weak = weak_from_this();
    // Registration is sent kRegisterDelay (100 ms) later, with whatever identity token the
    // controller holds at that moment.
    DispatchQueue::main()->after(kRegisterDelay, [weak] {
        if (const auto self = weak.lock()) {
            self->wanServer_->sendRegisterApplicationMessageToServer(self->id_token);
        }
    });
}

}  // namespace vm
