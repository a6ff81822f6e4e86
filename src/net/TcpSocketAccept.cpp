// TcpSocket: listening on TCP ports and socket files, accepting connections, and turning
// interface descriptions and file URLs into socket addresses.
#include "net/FileUrl.h"
#include "net/TcpSocket.h"

#include "net/NetInterface.h"
#include "net/TcpSocketError.h"
#include "platform/core/Log.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace vm {

namespace {

constexpr int kMostAcceptsPerEvent = 64;
// Out of descriptors, a listening socket stays readable with its connections still queued: the
// accept source is paused this long and tried again rather than woken at once, over and over.
constexpr auto kAcceptPauseWhenOutOfDescriptors = std::chrono::milliseconds(100);

bool outOfDescriptors(int err) {
    return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM;
}

template <class T>
SocketAddress bytesOf(const T& address) {
    return SocketAddress(reinterpret_cast<const char*>(&address), sizeof address);
}

socklen_t bindLength(int family, const SocketAddress& address) {
    if (family != AF_UNIX) {
        return static_cast<socklen_t>(address.size());
    }
    sockaddr_un un{};
    std::memcpy(&un, address.data(), std::min(address.size(), sizeof un));
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) +
                                  ::strnlen(un.sun_path, sizeof un.sun_path) + 1);
}

// A non-blocking listening socket bound to `address`, or -1 with the error.
int createListenSocket(int family, const SocketAddress& address, Error* error) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        setError(error, posixError(errno, "Error in socket() function"));
        return -1;
    }
    const auto fail = [&](const char* reason) {
        const int err = errno;
        ::close(fd);
        setError(error, posixError(err, reason));
        return -1;
    };
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        return fail("Error enabling address reuse (setsockopt)");
    }
    // Linux lets an IPv6 socket on the any-address take the IPv4 port as well; keep the two
    // listeners apart so that both can share one port.
    if (family == AF_INET6 && ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0) {
        return fail("Error enabling address reuse (setsockopt)");
    }
    if (::bind(fd, reinterpret_cast<const ::sockaddr*>(address.data()),
               bindLength(family, address)) != 0) {
        return fail("Error in bind() function");
    }
    // Under a flood the backlog is full whatever its length: a longer one only makes a newcomer
    // wait behind more connections (with the system's 4096, up to 1.4 s).
    if (::listen(fd, 1024) != 0) {
        return fail("Error in listen() function");
    }
    return fd;
}

std::uint16_t boundPort(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<::sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return sockaddr::portFromAddress(
        SocketAddress(reinterpret_cast<const char*>(&address), length));
}

}  // namespace

bool TcpSocket::acceptOnPort(std::uint16_t port, Error* error) {
    return acceptOnInterface(std::string(), port, error);
}

bool TcpSocket::acceptOnInterface(const std::string& interface, std::uint16_t port, Error* error) {
    return onQueue([&] {
        if (!delegateChecks("accept", error) || !familiesCheck(error) ||
            !notStartedCheck("accept", error)) {
            return false;
        }
        readQueue_.clear();
        writeQueue_.clear();

        SocketAddress address4;
        SocketAddress address6;
        getInterfaceAddress4(&address4, &address6, interface, port);
        if (!interfaceChecks(address4, address6, error)) {
            return false;
        }
        const bool enable4 = !(config_ & kIPv4Disabled) && !address4.empty();
        const bool enable6 = !(config_ & kIPv6Disabled) && !address6.empty();

        if (enable4) {
            socket4FD_ = createListenSocket(AF_INET, address4, error);
            if (socket4FD_ == -1) {
                return false;
            }
        }
        if (enable6) {
            if (enable4 && sockaddr::portFromAddress(address6) == 0) {
                // Both families listen on the port the system chose for IPv4.
                sockaddr_in6 v6{};
                std::memcpy(&v6, address6.data(), sizeof v6);
                v6.sin6_port = htons(boundPort(socket4FD_));
                address6 = bytesOf(v6);
            }
            socket6FD_ = createListenSocket(AF_INET6, address6, error);
            if (socket6FD_ == -1) {
                if (socket4FD_ != -1) {
                    ::close(socket4FD_);
                    socket4FD_ = -1;
                }
                return false;
            }
        }
        if (enable4) {
            accept4Source_ = makeAcceptSource(socket4FD_);
        }
        if (enable6) {
            accept6Source_ = makeAcceptSource(socket6FD_);
        }
        return startListening(error);
    });
}

bool TcpSocket::acceptOnUrl(const std::string& url, Error* error) {
    return onQueue([&] {
        if (!delegateChecks("accept", error) || !notStartedCheck("accept", error)) {
            return false;
        }
        readQueue_.clear();
        writeQueue_.clear();

        // A socket file left behind by an earlier listener is replaced; any other kind of file
        // at the path is left alone.
        const std::string path = fileurl::pathFromFileUrl(url);
        struct stat info {};
        if (!path.empty() && ::lstat(path.c_str(), &info) == 0 &&
            (!S_ISSOCK(info.st_mode) || ::unlink(path.c_str()) != 0)) {
            setError(error, tcpsocket::error(TcpSocketErrorCode::Other,
                                             "Could not remove previous unix domain socket at "
                                             "given url."));
            return false;
        }
        const SocketAddress address = getInterfaceAddressFromUrl(url);
        if (address.empty()) {
            setError(error, tcpsocket::error(TcpSocketErrorCode::BadParam,
                                             "Invalid unix domain url. Specify a valid file url "
                                             "that does not exist (e.g. \"file:///tmp/socket\")"));
            return false;
        }
        socketUN_ = createListenSocket(AF_UNIX, address, error);
        if (socketUN_ == -1) {
            return false;
        }
        socketUrl_ = url;
        acceptUNSource_ = makeAcceptSource(socketUN_);
        return startListening(error);
    });
}

bool TcpSocket::startListening(Error* error) {
    const bool watched = (socket4FD_ == -1 || accept4Source_) &&
                         (socket6FD_ == -1 || accept6Source_) &&
                         (socketUN_ == -1 || acceptUNSource_);
    if (!watched) {
        const Error sourceError = posixError(errno, "Error in fcntl() function");
        // A listener whose source could not be made (out of descriptors, say) is closed here: the
        // close below leaves the descriptors to the sources that exist, and no source has it.
        for (auto [fd, source] :
             {std::pair{&socket4FD_, &accept4Source_}, std::pair{&socket6FD_, &accept6Source_},
              std::pair{&socketUN_, &acceptUNSource_}}) {
            if (*fd != -1 && !*source) {
                ::close(*fd);
                *fd = -1;
            }
        }
        closeWithError(std::nullopt);
        setError(error, sourceError);
        return false;
    }
    flags_ |= kStarted;
    return true;
}

DispatchSourcePtr TcpSocket::makeAcceptSource(int fd) {
    DispatchSourcePtr source = DispatchSource::makeRead(fd, socketQueue_);
    if (!source) {
        return nullptr;
    }
    source->setEventHandler([weak = weak_from_this(), weakSource = std::weak_ptr(source), fd] {
        auto self = weak.lock();
        auto acceptSource = weakSource.lock();
        if (!self || !acceptSource) {
            return;
        }
        self->doAccept(fd);
    });
    source->setCancelHandler([fd] { ::close(fd); });
    source->resume();
    return source;
}

void TcpSocket::doAccept(int parentFD) {
    const int family = parentFD == socket4FD_   ? AF_INET
                       : parentFD == socket6FD_ ? AF_INET6
                                                : AF_UNIX;
    // A listening socket does not count its connections: take what waits, up to a bound that
    // leaves other queues their turn, and hand the lot over in one task, so that a flood of
    // connections costs the delegate queue a task an event rather than one a connection.
    std::vector<std::pair<int, SocketAddress>> accepted;
    for (int i = 0; i < kMostAcceptsPerEvent; ++i) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int childFD = ::accept4(parentFD, reinterpret_cast<::sockaddr*>(&address), &length,
                                      SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (childFD == -1) {
            if (outOfDescriptors(errno)) {
                pauseAccepting(parentFD, errno);
            }
            break;
        }
        acceptPaused_ = false;
        if (!delegateQueue_) {
            ::close(childFD);  // no one to hand the connection to
            continue;
        }
        // Sends pass MSG_NOSIGNAL: the connection never raises SIGPIPE.
        accepted.emplace_back(childFD,
                              SocketAddress(reinterpret_cast<const char*>(&address),
                                            std::min<std::size_t>(length, sizeof address)));
    }
    if (accepted.empty()) {
        return;
    }
    delegateQueue_->async([self = shared_from_this(), weakDelegate = delegate_,
                           delegateQueue = delegateQueue_, family, accepted = std::move(accepted)] {
        const auto delegate = weakDelegate.lock();
        for (const auto& [childFD, peer] : accepted) {
            if (delegate && delegate->socketDidAcceptDescriptor(self, childFD, peer)) {
                continue;
            }
            DispatchQueuePtr childQueue;
            if (delegate) {
                childQueue = delegate->newSocketQueueForConnectionFromAddress(peer, self);
            }
            TcpSocketPtr socket =
                socketFromAcceptedFD(childFD, family, weakDelegate, delegateQueue, childQueue);
            if (delegate) {
                delegate->socketDidAcceptNewSocket(self, socket);
            }
        }
    });
}

void TcpSocket::pauseAccepting(int parentFD, int err) {
    DispatchSourcePtr source = parentFD == socket4FD_   ? accept4Source_
                               : parentFD == socket6FD_ ? accept6Source_
                                                        : acceptUNSource_;
    if (!source) {
        return;
    }
    if (!acceptPaused_) {
        log("accept: {}: connections wait until descriptors are free", std::strerror(err));
        acceptPaused_ = true;
    }
    source->suspend();
    socketQueue_->after(kAcceptPauseWhenOutOfDescriptors, [weakSource = std::weak_ptr(source)] {
        if (auto paused = weakSource.lock()) {
            paused->resume();
        }
    });
}

TcpSocketPtr TcpSocket::socketFromAcceptedFD(int fd, int family,
                                             std::weak_ptr<TcpSocketDelegate> delegate,
                                             DispatchQueuePtr delegateQueue,
                                             DispatchQueuePtr socketQueue) {
    TcpSocketPtr accepted =
        create(std::move(delegate), std::move(delegateQueue), std::move(socketQueue));
    // No other thread knows the socket yet: its state is set here, and the task below, queued
    // after it, publishes it to the socket queue.
    if (family == AF_INET) {
        accepted->socket4FD_ = fd;
    } else if (family == AF_INET6) {
        accepted->socket6FD_ = fd;
    } else {
        accepted->socketUN_ = fd;
    }
    accepted->flags_ = kStarted | kConnected;
    accepted->socketQueue_->async([accepted] {
        if (accepted->flags_ & kConnected) {
            accepted->setupReadAndWriteSources(accepted->connectedFD());
        }
    });
    return accepted;
}

// Interface descriptions ------------------------------------------------------------------------

void TcpSocket::getInterfaceAddress4(SocketAddress* address4, SocketAddress* address6,
                                     const std::string& description, std::uint16_t port) {
    std::string interface = description;
    if (std::count(description.begin(), description.end(), ':') == 1) {
        const std::size_t colon = description.find(':');
        interface = description.substr(0, colon);
        const std::string portText = description.substr(colon + 1);
        long value = 0;
        std::from_chars(portText.data(), portText.data() + portText.size(), value);
        if (port == 0 && value >= 1 && value <= 65535) {
            port = static_cast<std::uint16_t>(value);
        }
    }

    netif::convertInterfaceDescription(interface.empty() ? std::nullopt : std::optional(interface),
                                       port, address4, address6);
}

SocketAddress TcpSocket::getInterfaceAddressFromUrl(const std::string& url) {
    const std::string path = fileurl::pathFromFileUrl(url);
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return {};  // a longer path would be cut and name another file
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return bytesOf(address);
}

}  // namespace vm
