// The stream manager's sockets: binding the stream port, the sending socket, and the reports of
// the stream socket.
#include "radio/VitaManager.h"

#include "net/PosixError.h"
#include "platform/core/Log.h"
#include "platform/core/RealTime.h"
#include "platform/core/TextValues.h"
#include "radio/RadioState.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

namespace vm {

VitaManager::VitaManager(Private, std::optional<std::string> bindInterface)
    : bindInterface_(std::move(bindInterface)),
      vitaRunQueue_(DispatchQueue::serial("com.velmorasoftware.vmsdr.VitaQueue")) {}

std::shared_ptr<VitaManager> VitaManager::create(std::optional<std::string> bindInterface) {
    auto manager = std::make_shared<VitaManager>(Private{}, std::move(bindInterface));
    manager->vitaSocket_ = UdpSocket::create(manager->weak_from_this(), manager->vitaRunQueue_);
    manager->vitaSocket_->setPreferIPv4();
    manager->vitaSocket_->setIPv6Enabled(false);
    manager->vitaSocket_->enableBroadcast(false);
    return manager;
}

VitaManager::~VitaManager() {
    log("VitaManager:dealloc");
    stopReceiving();
    stopVitaPingTimer();
    vitaSocket_->setDelegate(std::weak_ptr<UdpSocketDelegate>());
    vitaSocket_->close();
    if (txSocket_ != -1) {
        ::close(txSocket_);
    }
}

bool VitaManager::handleRadio(const std::shared_ptr<RadioState>& radio) {
    radio_ = radio;
    debugLogLevel_ = radio->debugLogLevel();
    const auto record = radio->radioInstance();
    wanRadio_ = record && record->wanRadio.value_or(false);
    supportsV3_ = record && record->supportsV3_API;
    fversion_ = record ? record->fversion : 0;
    host_.clear();
    int firstPort = 65535;
    if (wanRadio_) {
        host_ = record->publicIp.value_or("");
        const bool upnp = record->upnpSupported.value_or(false);
        firstPort = textIntValue(
            (upnp ? record->public_upnp_udp_port : record->public_udp_port).value_or(""));
    } else if (record) {
        host_ = record->ipAddress.value_or("");
        firstPort = kLanStreamPort;
    }
    port_ = 0;
    // Ports outside 1..65535 cannot be a destination; the search never wraps to port 0 (which
    // would bind any port at all).
    bool bound = false;
    for (int attempt = 0; attempt < kPortAttempts && !bound; ++attempt) {
        const int candidate = firstPort + attempt;
        if (candidate < 1 || candidate > 65535) {
            break;
        }
        Error error;
        if (vitaSocket_->bindToPort(static_cast<std::uint16_t>(candidate), bindInterface_,
                                    &error)) {
            port_ = static_cast<std::uint16_t>(candidate);
            bound = true;
        } else {
            log("VitaManager:handleRadio:vitaSocket: Error binding to port: {}, {}", candidate,
                error.description);
        }
    }
    if (!bound) {
        log("VitaManager:handleRadio:vitaSocket: Unable to find free socket");
        return false;
    }
    log("VitaManager:handleRadio:vitaSocket bound to host: {} on port: {} ", host_, port_);
    int fd = -1;
    vitaSocket_->performBlock([this, &fd] {
        fd = vitaSocket_->socket4FD();
        const int size = kReceiveBufferSize;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    });
    if (!createTxSocket()) {
        return false;
    }
    vitaPort_ = port_;
    return startReceiving(fd);
}

// Receiving: a thread of the manager's own waits for the stream socket and reads and routes what
// came on `vitaRunQueue`, claiming the queue itself when it is free, so that a datagram passes
// through one thread on its way to the stream's owner (the socket's own dispatch source would
// hand it from the reactor's thread to the socket's queue and on to this one).
bool VitaManager::startReceiving(int fd) {
    receiveCopy_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (receiveCopy_ == -1) {
        log("VitaManager:startReceiving:{}",
            posixError(errno, "Error in fcntl() function").description);
        return false;
    }
    receiveFd_ = receiveCopy_;
    // The thread is stopped before the manager goes (stopReceiving), so it may hold `this`.
    if (receiver_.start(
            receiveCopy_, [this](short) { return datagramsWaiting(); }, "vita-receive")) {
        return true;
    }
    ::close(receiveCopy_);
    receiveCopy_ = receiveFd_ = -1;
    return false;
}

// On the receiving thread. The watch resumes once the waiting datagrams have been read, so that
// it never finds the same ones again; when the queue is busy, its next turn reads them.
bool VitaManager::datagramsWaiting() {
    askForRealTime();
    auto read = std::make_shared<PendingRead>();
    {
        std::lock_guard lock(receiveMutex_);
        if (receiveStopping_) {
            return false;
        }
        pendingRead_ = read;
    }
    vitaRunQueue_->asyncOrRunIdle([this, weak = weak_from_this(), read] {
        bool more = false;
        if (std::this_thread::get_id() == read->waiter) {
            // Run at once by the receiving thread, which the manager stops before it goes: no
            // reference is taken, so the manager is never let go of (and stopped) from its own
            // receiving thread.
            more = readDatagrams();
        } else if (const auto self = weak.lock()) {
            more = self->readDatagrams();
        }
        std::lock_guard lock(read->mutex);
        read->done = true;
        read->more = more;
        read->changed.notify_all();
    });
    bool more = false;
    checkNoLockHeld("VitaManager::datagramsWaiting", vitaRunQueue_->label());
    {
        std::unique_lock lock(read->mutex);
        read->changed.wait(lock, [&] { return read->done || read->stopped; });
        more = read->done && read->more && !read->stopped;
    }
    std::lock_guard lock(receiveMutex_);
    pendingRead_.reset();
    return more;
}

// On the receiving thread: the radio's audio reaches its rings through it, and at normal
// priority a busy machine holds it back for a tenth of a second now and then. Asked again when the
// sound server's client comes, whose means may grant what the system itself refused.
void VitaManager::askForRealTime() {
    const std::uint64_t generation = realtime::generation();
    if (receiveRealTime_ || generation == receiveAskedAt_) {
        return;
    }
    const bool first = receiveAskedAt_ == kNeverAsked;
    receiveAskedAt_ = generation;
    receiveRealTime_ = realtime::makeThisThreadRealTime(realtime::kReceivePriority);
    if (receiveRealTime_) {
        log("VitaManager:receiving thread at real-time priority:[{}]", realtime::kReceivePriority);
    } else if (first) {
        log("VitaManager:receiving thread at normal priority:[real-time priority not granted]");
    }
}

// On `vitaRunQueue`: the datagrams waiting, several to a system call, at most kReceiveRounds
// calls' worth before other work has a turn. False when the socket failed. What the streams hand
// to the main thread from one pass (frames of several pans, waterfall rows, meter values) wakes
// it once, at the pass's end.
bool VitaManager::readDatagrams() {
    if (receiveFd_ == -1) {
        return false;  // the stream socket is closed: the receiving thread ends
    }
    const DispatchQueue::MainWakeBatch oneWake;
    if (!receiveBuffers_) {
        // Only the pages datagrams are written to become resident.
        receiveBuffers_ = std::make_unique_for_overwrite<char[]>(kReceiveBatch * kMaxDatagram);
    }
    std::array<iovec, kReceiveBatch> parts{};
    std::array<mmsghdr, kReceiveBatch> messages{};
    for (std::size_t i = 0; i < kReceiveBatch; ++i) {
        parts[i] = {receiveBuffers_.get() + i * kMaxDatagram, kMaxDatagram};
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    for (int round = 0; round < kReceiveRounds;) {
        const int count =
            ::recvmmsg(receiveFd_, messages.data(), kReceiveBatch, MSG_DONTWAIT, nullptr);
        if (count < 0) {
            const int code = errno;
            if (code == EINTR) {
                continue;
            }
            if (code == EAGAIN || code == EWOULDBLOCK) {
                return true;
            }
            // The stream socket is closed and its delegate (this manager) told why, as the
            // socket's own receiving does; the receiving thread then ends.
            receiveFd_ = -1;
            vitaSocket_->closeWithReceiveError(posixError(code, "Error in recvfrom() function"));
            return false;
        }
        for (int i = 0; i < count; ++i) {
            datagram_.assign(receiveBuffers_.get() + std::size_t(i) * kMaxDatagram,
                             messages[std::size_t(i)].msg_len);
            receiveDatagram(datagram_);
        }
        if (std::size_t(count) < kReceiveBatch) {
            return true;  // all that was waiting: the watch tells when more comes
        }
        ++round;
    }
    return true;  // more may be waiting: the watch looks again at once
}

void VitaManager::stopReceiving() {
    {
        std::lock_guard lock(receiveMutex_);
        receiveStopping_ = true;
        if (pendingRead_) {
            std::lock_guard readLock(pendingRead_->mutex);
            pendingRead_->stopped = true;
            pendingRead_->changed.notify_all();
        }
    }
    receiver_.stop();
    if (receiveCopy_ != -1) {
        ::close(receiveCopy_);
        receiveCopy_ = -1;
    }
}

// An unbound socket: packets leave from a port the system chooses, towards the port number bound
// for receiving.
bool VitaManager::createTxSocket() {
    txSocket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (txSocket_ == -1) {
        log("VitaManager:createTxSocket:cound not create raw cfSocket for {} on port: {}", host_,
            port_);
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    if (::inet_aton(host_.c_str(), &address.sin_addr) == 0) {
        address.sin_addr.s_addr = INADDR_ANY;
    }
    destAddress_.assign(reinterpret_cast<const char*>(&address), sizeof address);
    log("VitaManager:createTxSocket:raw cfSocket created for {} on port: {}", host_, port_);
    return true;
}

void VitaManager::setStreamTables(std::shared_ptr<const VitaStreamTables> tables) {
    vitaRunQueue_->sync([&] {
        tables_ = std::move(tables);
        routes_ = {};
    });
}

std::string VitaManager::clientHandle() const {
    std::lock_guard lock(mutex_);
    return clientHandle_;
}

void VitaManager::udpSocketDidConnectToAddress(UdpSocket& /*sock*/, const SocketAddress& address) {
    log("VitaManager:didConnectToAddress:[{}]", sockaddr::hostFromAddress(address).value_or(""));
}

void VitaManager::udpSocketDidNotConnect(UdpSocket& /*sock*/, const Error& error) {
    log("VitaManager:didNotConnect:error:[{}]", error.description);
}

void VitaManager::udpSocketDidNotSendDataWithTag(UdpSocket& /*sock*/, long /*tag*/,
                                                 const Error& error) {
    log("VitaManager:didNotSendDataWithTag:error:[{}]", error.description);
}

void VitaManager::udpSocketDidClose(UdpSocket& /*sock*/, const std::optional<Error>& error) {
    receiveFd_ = -1;  // nothing is read from a closed stream socket
    if (error) {
        log("VitaManager:udpSocketDidClose:withError:[{}]", error->description);
    }
}

}  // namespace vm
