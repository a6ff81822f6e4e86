#pragma once
// The DoroLink user's picture, fetched from the address the login's token names. The token comes
// from outside, so the fetch is held in bounds: an HTTPS address only, a transfer time-out, a cap
// on the bytes and on the picture's size, and only the latest request counts: a new one (or a
// cancel, at logout) drops the one before, whose answer then never shows. Main thread only.
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSslCertificate>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

namespace vm {

struct IdentityPictureOptions {
    std::chrono::milliseconds timeout{15000};
    qint64 maxBytes = qint64{1} << 20;  // a user's picture is some kilobytes
    int maxSide = 2048;                 // pixels, either way
    // Tests only: the authorities trusted for the request (empty: the system's).
    QList<QSslCertificate> trustedAuthorities;
};

class IdentityPicture {
public:
    explicit IdentityPicture(IdentityPictureOptions options = {});
    ~IdentityPicture();
    IdentityPicture(const IdentityPicture&) = delete;
    IdentityPicture& operator=(const IdentityPicture&) = delete;

    // Fetches the picture; `shown` gets it once it has arrived whole, within the bounds, while
    // this is still the latest request. What fails is logged and shows nothing.
    void fetch(const QUrl& url, std::function<void(const QPixmap&)> shown);
    // Drops the request under way, if any.
    void cancel();

private:
    void finished(QNetworkReply& reply, const std::function<void(const QPixmap&)>& shown);

    IdentityPictureOptions options_;
    std::unique_ptr<QNetworkAccessManager> network_;
    QPointer<QNetworkReply> current_;
};

}  // namespace vm
