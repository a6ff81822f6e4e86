/*
 * Each check sends one request whose reply belongs to the network manager. checkForUpdates puts
 * two handlers on the reply: one aborts the transfer once more than the size limit has arrived and
 * records that in a flag both handlers share, and the other passes the finished reply to finished,
 * which sorts the outcome into unreachable, no number, newer or up to date and queues its alert
 * through showAlert.
 */
#include "app/shell/UpdateCheck.h"

#include "app/shell/FailureAlerts.h"
#include "app/shell/ReleaseVersion.h"
#include "platform/core/Log.h"
#include "platform/ui/AlertsInTurn.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

namespace vm {

namespace {

constexpr const char* kAppName = "velmoraSDR";
// A version file is a line of text; a longer answer is not one.
constexpr qint64 kMostVersionFileBytes = 64 * 1024;
// How much of an unreadable version file the log shows.
constexpr std::size_t kLoggedBytes = 200;

}  // namespace

UpdateCheck::UpdateCheck(UpdateCheckOptions options,
                         std::function<std::optional<QPalette>()> appearance)
    : options_(std::move(options)),
      appearance_(std::move(appearance)),
      network_(std::make_unique<QNetworkAccessManager>()) {}

// The replies are children of network_; each is disconnected before it is aborted, so the finished
// signal from abort cannot reach a handler that uses this object after it is gone.
UpdateCheck::~UpdateCheck() {
    // A check still out ends without telling anyone.
    for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>()) {
        reply->disconnect();
        reply->abort();
    }
}

void UpdateCheck::checkForUpdates(bool calledFromMenu) {
    QNetworkRequest request(QUrl(QString::fromStdString(options_.versionFileUrl)));
    // Fetched from the network and never stored, with no cookies sent or kept, so a cached copy
    // cannot hide a new release.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // The time-out is in milliseconds; a transfer that stalls this long ends with an error, which
    // counts as unreachable when no HTTP status came back.
    request.setTransferTimeout(static_cast<int>(options_.timeout.count()));
    // The system's trusted authorities are replaced only when some are given.
    if (!options_.trustedAuthorities.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(options_.trustedAuthorities);
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = network_->get(request);
    // Shared by both handlers, so finished can tell an abort for size from an ordinary network
    // error.
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, tooLarge](qint64 received, qint64) {
                         if (received > kMostVersionFileBytes && !*tooLarge) {
                             *tooLarge = true;
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [this, reply, calledFromMenu, tooLarge] {
                         // deleteLater rather than delete, because the reply is still emitting
                         // finished and is read in finished below.
                         reply->deleteLater();
                         finished(*reply, calledFromMenu, *tooLarge);
                     });
}

void UpdateCheck::finished(QNetworkReply& reply, bool calledFromMenu, bool tooLarge) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No answer from the server at all (no route, refused, TLS not trusted, timed out).
    if (reply.error() != QNetworkReply::NoError && !status.isValid() && !tooLarge) {
        log("checkForUpdates:error:[{}], {} Cannot reach server.",
            reply.errorString().toStdString(), kAppName);
        showAlert(fmt::format("{} Cannot reach the server.", kAppName),
                  "Please check your internet connection", false);
        return;
    }
    double latest = 0;
    const QByteArray data = reply.readAll();
    // An error page or an answer too long to be a version file holds no version number.
    if (reply.error() != QNetworkReply::NoError || data.isEmpty()) {
        if (status.isValid()) {
            log("checkForUpdates:status:[{}]", status.toInt());
        }
        log("checkForUpdates:data missing");
    } else {
        const std::string text = QString::fromUtf8(data).toStdString();
        const std::string trimmed(digitsTrimmed(text));
        // latest stays 0 when the trimmed text holds no version the parser accepts, and that 0
        // selects the server-error alert.
        latest = latestReleaseVersion(trimmed);
        if (latest == 0) {
            log("checkForUpdates:data:latestVersion:[{:g}] data.bytes:[{}] "
                "latestVersionString:[{}]",
                latest, text.substr(0, kLoggedBytes), trimmed);
        }
    }
    const double running = runningReleaseVersion(options_.shortVersion, options_.buildVersion);
    log("checkForUpdates:Version:calledFromMenu:[{}] [{}] adjusted:[{:0.2f}] Latest Available "
        "Version:[{:0.2f}]",
        calledFromMenu ? 1 : 0, options_.buildVersion, running, latest);
    // When running equals or exceeds latest, only a check from the menu shows an alert.
    if (latest == 0) {
        showAlert("Server Error", "Error retrieving latest version number from server", false);
    } else if (latest > running) {
        showAlert(fmt::format("There is a newer version of {} available", kAppName),
                  "Would you like to download it now ?", true);
    } else if (calledFromMenu) {
        showAlert(fmt::format("{} {:0.2f} is the latest release version.", kAppName, latest),
                  "Your software (" + options_.buildVersion + ") is up to date.", false);
    }
}

// In its turn: an alert of the start that says something was lost comes first.
void UpdateCheck::showAlert(const std::string& message, const std::string& informative,
                            bool offerDownload) const {
    auto alert = std::make_shared<Alert>();
    const std::optional<QPalette> appearance = appearance_ ? appearance_() : std::nullopt;
    alert->setAppearance(appearance);
    alert->setAlertStyle(Alert::Style::informational);
    alert->setMessageText(message);
    alert->setInformativeText(informative);
    alert->addButtonWithTitle("OK");
    if (!offerDownload) {
        showInTurn(AlertTurn::news, std::move(alert));
        return;
    }
    alert->addButtonWithTitle("Later");
    // OK is the first button, so only OK opens the page; the page and the appearance are captured
    // by value, so the answer does not reach back into this object.
    showInTurn(AlertTurn::news, std::move(alert),
               [page = options_.downloadPageUrl, appearance](int answer) {
                   if (answer == Alert::firstButtonReturn) {
                       openUrlOrWarn(page, "The download page could not be opened", appearance);
                   }
               });
}

}  // namespace vm
