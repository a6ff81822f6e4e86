#include "app/control/CatClient.h"

#include "app/control/CatServer.h"
#include "cat/CatKeyer.h"
#include "cat/CatStation.h"
#include "net/TcpSocket.h"
#include "net/TcpSocketError.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace vm {

CatClient::CatClient(TcpSocketPtr socket, std::string peer, unsigned arrival, bool sentLine,
                     std::shared_ptr<CatStation> station, std::weak_ptr<CatServer> server)
    : socket_(std::move(socket)),
      peer_(std::move(peer)),
      arrival_(arrival),
      server_(std::move(server)),
      station_(std::move(station)),
      lastLine_(DispatchClock::now().time_since_epoch().count()),
      sentLine_(sentLine),
      commands_(station_),
      holder_(commands_.holder()) {}

bool CatClient::holdsTransmitter() const { return station_->keyer().holds(holder_); }

void CatClient::start(DispatchQueuePtr queue) {
    // Both are queued on the socket's queue in this order, without a wait: the first read is
    // asked at once, so that a program that spoke as it connected is heard (and keeps its place)
    // as soon as can be. Nothing else of this client runs before start() returns.
    socket_->setDelegate(weak_from_this(), queue);
    reading_ = true;
    socket_->readDataWithTimeout(kIdleTimeout, nullptr, 0, kReadLength, 0);
}

void CatClient::disconnect() { socket_->disconnect(); }

void CatClient::socketDidReadData(const TcpSocketPtr&, std::string_view data, long) {
    reading_ = false;
    std::vector<cat::CatLine> lines = reader_.read(data);
    if (!lines.empty()) {
        lastLine_ = DispatchClock::now().time_since_epoch().count();
        sentLine_ = true;
    }
    for (cat::CatLine& line : lines) {
        waiting_.push_back(std::move(line));
    }
    answerLines();
}

void CatClient::socketDidWriteDataWithTag(const TcpSocketPtr&, long tag) {
    unsent_ -= static_cast<std::size_t>(tag);
    answerLines();
}

void CatClient::socketDidDisconnect(const TcpSocketPtr&, const std::optional<Error>& error) {
    closing_ = true;
    waiting_.clear();
    const bool idle = idleOut_ || (error && error->domain == kTcpSocketErrorDomain &&
                                   error->code == long(TcpSocketErrorCode::ReadTimeout));
    // A goodbye leaves the radio as it is; any other end releases the transmission, as a PTT
    // line is released when its cable is pulled.
    std::optional<CatServer::Transmitter> left;
    if (saidGoodbye_) {
        if (station_->keyer().holds(holder_)) {
            left = CatServer::Transmitter::leftKeyed;
        }
    } else if (station_->keyer().release(holder_)) {
        left = CatServer::Transmitter::released;
    }
    if (const auto server = server_.lock()) {
        server->clientEnded(
            *this, idle ? fmt::format(": no complete line for {} s", kIdleTimeout) : std::string(),
            left);
    }
}

double CatClient::socketShouldTimeoutReadWithTag(const TcpSocketPtr&, long, double, std::size_t) {
    return holdsTransmitter() ? kIdleTimeout : 0.0;
}

void CatClient::answerLines() {
    std::string answers;
    while (!closing_ && !waiting_.empty() && unsent_ + answers.size() < kMostUnsentBytes) {
        const cat::CatReply reply = commands_.answer(waiting_.front());
        waiting_.pop_front();
        answers += reply.bytes;
        if (reply.close) {
            saidGoodbye_ = true;
            closing_ = true;
            waiting_.clear();
            socket_->writeData(std::move(answers), kWriteTimeout, 0);
            socket_->disconnectAfterWriting();
            return;
        }
    }
    if (!answers.empty()) {
        const std::size_t size = answers.size();
        unsent_ += size;
        socket_->writeData(std::move(answers), kWriteTimeout, static_cast<long>(size));
    }
    if (!closing_ && !reading_ && waiting_.empty() && unsent_ < kMostUnsentBytes) {
        // The read waits for what is left of the idle time; bytes that complete no line leave the
        // time where it was.
        const Seconds left = lastLine() + toDuration(Seconds(kIdleTimeout)) - DispatchClock::now();
        if (left.count() <= 0 && !holdsTransmitter()) {
            // Bytes that came after the idle time was up: the program is closed now, as the
            // read's time-out would have.
            idleOut_ = true;
            closing_ = true;
            socket_->disconnect();
            return;
        }
        reading_ = true;
        socket_->readDataWithTimeout(left.count() > 0 ? left.count() : kIdleTimeout, nullptr, 0,
                                     kReadLength, 0);
    }
}

}  // namespace vm
