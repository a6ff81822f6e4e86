/*
 * Builds IPv4 sockets for the simulated radio that bind only to loopback addresses, or to any IPv4
 * address while the calling thread is in a network namespace other than the one VM_MACHINE_NETNS
 * names. allowedSockaddr is the one gate: boundSocket calls it before creating a socket, so a
 * refused address never reaches socket() or bind(). listenTcp and bindUdp both go through
 * boundSocket, and the Fd they return closes its descriptor when it is replaced or destroyed.
 */
#include "support/sim/SimSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vm::sim {

// The self check matters: reset would close the very descriptor it is handed, and the Fd would end
// up holding a closed number.
Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        reset(other.fd_);
        other.fd_ = -1;
    }
    return *this;
}

// Closes the held descriptor before taking the new one, so reset() with no argument simply closes
// and empties.
void Fd::reset(int fd) {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

bool isLoopback(const std::string& address) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        return false;
    }
    return (ntohl(parsed.s_addr) >> 24) == 127;
}

bool inPrivateNetwork() {
    const char* machine = std::getenv("VM_MACHINE_NETNS");
    char own[64] = {};
    // readlink does not terminate the text, so only n bytes are used, at most 63; a failed read
    // gives -1. An unset or empty variable also gives false.
    const ssize_t n = ::readlink("/proc/thread-self/ns/net", own, sizeof own - 1);
    return machine && *machine && n > 0 && std::string(own, std::size_t(n)) != machine;
}

bool isAllowedAddress(const std::string& address) {
    in_addr parsed{};
    // Outside loopback the address must still parse as a dotted quad, so a host name is refused
    // even in a private namespace.
    return isLoopback(address) ||
           (::inet_pton(AF_INET, address.c_str(), &parsed) == 1 && inPrivateNetwork());
}

bool allowedSockaddr(const Endpoint& endpoint, sockaddr_in& out, std::string* error) {
    if (!isAllowedAddress(endpoint.address)) {
        if (error) {
            *error = "not an IPv4 loopback address (nor in a private network namespace): " +
                     endpoint.address;
        }
        return false;
    }
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(endpoint.port);
    ::inet_pton(AF_INET, endpoint.address.c_str(), &out.sin_addr);
    return true;
}

Endpoint endpointOf(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return {text, ntohs(address.sin_port)};
}

namespace {

Fd boundSocket(int type, const Endpoint& endpoint, std::string* error) {
    sockaddr_in address{};
    if (!allowedSockaddr(endpoint, address, error)) {
        return {};
    }
    // Non-blocking and close-on-exec are set in the same call that creates the socket.
    Fd fd(::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        if (error) {
            *error = std::string("socket: ") + std::strerror(errno);
        }
        return {};
    }
    if (type == SOCK_STREAM) {
        // A test that restarts the radio on the port it had must not wait for TIME_WAIT.
        const int on = 1;
        ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    // Port 0 lets the kernel pick a free port; localPort reads back which one it chose.
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (error) {
            *error = "bind " + endpoint.address + ":" + std::to_string(endpoint.port) + ": " +
                     std::strerror(errno);
        }
        return {};
    }
    return fd;
}

}  // namespace

Fd listenTcp(const Endpoint& endpoint, std::string* error) {
    Fd fd = boundSocket(SOCK_STREAM, endpoint, error);
    // Backlog of 8; if listen fails, the returned empty Fd replaces fd, which closes the bound
    // socket.
    if (fd.valid() && ::listen(fd.get(), 8) != 0) {
        if (error) {
            *error = std::string("listen: ") + std::strerror(errno);
        }
        return {};
    }
    return fd;
}

Fd bindUdp(const Endpoint& endpoint, std::string* error) {
    return boundSocket(SOCK_DGRAM, endpoint, error);
}

uint16_t localPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // 0 is returned on failure, the same value an unbound socket reports.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

}  // namespace vm::sim
