/*
 * Accepts TLS connections on a loopback port the system picks and gathers each connection's bytes
 * until a whole HTTP request has arrived. It records the request, then either answers at once with
 * the status and body set by answer() or, while holding, parks the connection until
 * releaseAnswers(). Each connection's state lives in a shared Connection captured by its socket's
 * lambdas and by held_. Replies read status_ and body_ when they are sent, so a held request gets
 * whatever answer() set last.
 */
#include "support/dorolink/LoginProviderStandIn.h"

#include "support/tls/TestPki.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <gtest/gtest.h>

namespace vm::test {

// held marks a request recorded while answers were held and not yet answered; closed marks a
// client that disconnected, which releaseAnswers() then skips.
struct LoginProviderStandIn::Connection {
    QSslSocket* socket = nullptr;
    QByteArray inbound;
    bool held = false;
    bool closed = false;
};

LoginProviderStandIn::LoginProviderStandIn() : server_(std::make_unique<QSslServer>()) {
    const TestIdentity ca = pki::authority("DoroLink login test authority");
    const TestIdentity host = pki::server(ca, "localhost");
    authority_ = QSslCertificate(QByteArray::fromStdString(ca.certificatePem), QSsl::Pem);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(QByteArray::fromStdString(host.certificatePem)));
    tls.setPrivateKey(QSslKey(QByteArray::fromStdString(host.keyPem), QSsl::Ec));
    // Clients are not asked for a certificate; only the server proves itself.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_->setSslConfiguration(tls);
    // Port 0 lets the system pick a free port, read back into port_ for baseUrl().
    EXPECT_TRUE(server_->listen(QHostAddress::LocalHost, 0))
        << server_->errorString().toStdString();
    port_ = server_->serverPort();
    QObject::connect(server_.get(), &QSslServer::pendingConnectionAvailable, server_.get(), [this] {
        // Drains every pending connection, since one signal may stand for several.
        while (server_->hasPendingConnections()) {
            auto* socket = static_cast<QSslSocket*>(server_->nextPendingConnection());
            auto connection = std::make_shared<Connection>();
            connection->socket = socket;
            QObject::connect(socket, &QSslSocket::readyRead, socket, [this, connection] {
                connection->inbound += connection->socket->readAll();
                serve(connection);
            });
            // A disconnect while still held counts as closed unanswered; releaseAnswers() clears
            // held before replying, so answered ones are not counted.
            QObject::connect(socket, &QSslSocket::disconnected, socket, [this, connection] {
                connection->closed = true;
                if (connection->held) {
                    ++closedUnanswered_;
                }
                connection->socket->deleteLater();
            });
        }
    });
}

LoginProviderStandIn::~LoginProviderStandIn() = default;

std::string LoginProviderStandIn::baseUrl() const {
    return "https://localhost:" + std::to_string(port_);
}

void LoginProviderStandIn::answer(int status, QByteArray body) {
    status_ = status;
    body_ = std::move(body);
}

// One request a connection: the head, then as many body bytes as Content-Length says.
void LoginProviderStandIn::serve(const std::shared_ptr<Connection>& held) {
    Connection& connection = *held;
    // Nothing is parsed until the blank line ending the head has arrived; later readyRead calls
    // retry with more bytes.
    const qsizetype headEnd = connection.inbound.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return;
    }
    Request request;
    // Lines split on '\n' keep their '\r', which the trims below remove.
    const QList<QByteArray> lines = connection.inbound.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = QString::fromLatin1(first.value(0));
    request.path = QString::fromLatin1(first.value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.insert(QString::fromLatin1(lines[i].left(colon)).toLower(),
                                   QString::fromLatin1(lines[i].mid(colon + 1).trimmed()));
        }
    }
    // A missing Content-Length reads as 0, giving an empty body. For example, a head ending at 100
    // with Content-Length 30 needs 134 bytes in inbound before the request is taken.
    const qsizetype length = request.headers.value(QStringLiteral("content-length")).toLongLong();
    if (connection.inbound.size() - (headEnd + 4) < length) {
        return;
    }
    request.body = connection.inbound.mid(headEnd + 4, length);
    requests_.push_back(request);
    if (holding_) {
        connection.held = true;
        held_.push_back(held);
        return;
    }
    reply(*connection.socket);
}

void LoginProviderStandIn::reply(QSslSocket& socket) {
    const QByteArray reply = "HTTP/1.1 " + QByteArray::number(status_) +
                             " Answer\r\nContent-Type: application/json\r\nContent-Length: " +
                             QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" +
                             body_;
    socket.write(reply);
    // disconnectFromHost closes only after the pending written data is sent, matching the
    // Connection: close header.
    socket.disconnectFromHost();
}

void LoginProviderStandIn::releaseAnswers() {
    holding_ = false;
    // holding_ is cleared first so requests arriving later are answered at once; std::exchange
    // leaves held_ empty before the replies start.
    for (const auto& connection : std::exchange(held_, {})) {
        if (!connection->closed) {
            connection->held = false;
            reply(*connection->socket);
        }
    }
}

}  // namespace vm::test
