/*
 * Fetches a picture from an HTTPS address and hands it, decoded, to a callback, with only one
 * reply counting at a time. fetch checks the address, builds a request with a transfer time-out,
 * no cookies, at most three redirects and, when set, its own trusted authorities, then starts it
 * on a network manager made at the first fetch. Handlers on the reply cancel it as soon as the
 * announced length or the bytes received pass maxBytes; when it finishes, finished reads the body,
 * checks the picture's pixel size from its header, decodes it and calls shown. current_ marks the
 * latest reply, so a reply that was dropped reaches no callback.
 */
#include "app/shell/IdentityPicture.h"

#include "dorolink/LoginLinks.h"
#include "platform/core/Log.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

namespace vm {

IdentityPicture::IdentityPicture(IdentityPictureOptions options) : options_(std::move(options)) {}

// Cancelling here removes the reply's handlers, which capture this, before the object is gone.
IdentityPicture::~IdentityPicture() { cancel(); }

void IdentityPicture::cancel() {
    // current_ is cleared first, so any handler of this reply that still runs no longer finds it
    // current and does nothing. The handlers were connected with the reply itself as context,
    // which is why disconnect(reply) removes just them.
    if (QNetworkReply* reply = current_.data()) {
        current_ = nullptr;
        reply->disconnect(reply);  // our handlers only: the network's own stay to close it
        reply->abort();
        reply->deleteLater();
    }
}

void IdentityPicture::fetch(const QUrl& url, std::function<void(const QPixmap&)> shown) {
    // Any earlier request is dropped first, so only the latest fetch can reach its `shown`.
    cancel();
    const std::string address = redactedUrl(url.toString().toStdString());
    // An http address, or an https one with an empty host, is logged and never requested.
    if (url.scheme() != QStringLiteral("https") || url.host().isEmpty()) {
        log("displayIdToken:picture not fetched:[{}] not an https address", address);
        return;
    }
    QNetworkRequest request(url);
    // The time-out is given in milliseconds as an int: 15000 by default.
    request.setTransferTimeout(static_cast<int>(options_.timeout.count()));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setMaximumRedirectsAllowed(3);
    // With the list empty the request keeps the default configuration and its authorities.
    if (!options_.trustedAuthorities.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(options_.trustedAuthorities);
        request.setSslConfiguration(tls);
    }
    if (!network_) {  // made with the first fetch: most starts never fetch a picture
        network_ = std::make_unique<QNetworkAccessManager>();
    }
    QNetworkReply* reply = network_->get(request);
    current_ = reply;
    // Refused as soon as the announced length or the bytes received pass the cap.
    const qint64 cap = options_.maxBytes;
    // A Content-Length of 2000000 against the default cap of 1048576 cancels the reply at its
    // headers, before the body comes. The check on current_ makes a late call for a replaced or
    // cancelled reply do nothing.
    auto tooLarge = [this, reply, cap, address](qint64 bytes) {
        if (bytes > cap && current_ == reply) {
            log("displayIdToken:picture not fetched:[{}] larger than {} bytes", address, cap);
            cancel();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            tooLarge(length.toLongLong());
        }
    });
    // The running count also stops a server that announces no length, or a smaller one than it
    // sends.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [tooLarge](qint64 received, qint64) { tooLarge(received); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, shown] {
        if (current_ == reply) {
            current_ = nullptr;
            // deleteLater keeps the reply alive while finished reads from it below.
            reply->deleteLater();
            finished(*reply, shown);
        }
    });
}

void IdentityPicture::finished(QNetworkReply& reply,
                               const std::function<void(const QPixmap&)>& shown) {
    const std::string address = redactedUrl(reply.url().toString().toStdString());
    if (reply.error() != QNetworkReply::NoError) {
        log("displayIdToken:picture not fetched:[{}] {}", address,
            reply.errorString().toStdString());
        return;
    }
    // Reading one byte past the cap shows whether the body was larger: 1048577 bytes are refused.
    QByteArray bytes = reply.read(options_.maxBytes + 1);
    if (bytes.size() > options_.maxBytes) {
        log("displayIdToken:picture not fetched:[{}] larger than {} bytes", address,
            options_.maxBytes);
        return;
    }
    // The picture's own size is read from its header before anything is decoded, so that a few
    // bytes describing an enormous image cannot make the decoder take the memory.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // An unknown format gives an invalid size and is refused with the oversized ones: with maxSide
    // 2048, a 4096 x 10 picture is refused.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > options_.maxSide || size.height() > options_.maxSide) {
        log("displayIdToken:picture not shown:[{}] not a picture of at most {} x {} pixels",
            address, options_.maxSide, options_.maxSide);
        return;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        log("displayIdToken:picture not shown:[{}] {}", address,
            reader.errorString().toStdString());
        return;
    }
    // `shown` runs inside the reply's finished handler, on the main thread.
    shown(QPixmap::fromImage(image));
}

}  // namespace vm
