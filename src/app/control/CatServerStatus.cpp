#include "app/control/CatServerStatus.h"

#include "net/NetInterface.h"
#include "net/PosixError.h"
#include "net/TcpSocketError.h"

#include <fmt/format.h>

#include <netinet/in.h>

#include <cerrno>
#include <cstring>

namespace vm::cat {

std::string listeningText(const std::string& address, std::uint16_t port, int clients) {
    // A colon marks IPv6, so "::1" on 4532 reads "[::1]:4532", while "" reads "*:4532".
    const std::string host = meansEveryInterface(address)             ? "*"
                             : address.find(':') != std::string::npos ? "[" + address + "]"
                                                                      : address;
    // 0 gives "no programs", 1 gives "1 program", and 3 gives "3 programs".
    const std::string programs = clients == 0   ? "no programs"
                                 : clients == 1 ? "1 program"
                                                : fmt::format("{} programs", clients);
    const std::string warning = reachWarning(address);
    return fmt::format("Listening on {}:{}, {} connected{}", host, port, programs,
                       warning.empty() ? "" : ". Warning: " + warning);
}

bool meansEveryInterface(const std::string& address) {
    return address.empty() || address == "0.0.0.0" || address == "::";
}

std::string reachWarning(const std::string& address) {
    if (meansEveryInterface(address)) {
        return "listening on every interface: any host on your network can key the transmitter";
    }
    // What the listener binds for the address: beyond this machine unless each is a loopback one.
    SocketAddress address4;
    SocketAddress address6;
    // With port 0, the sizes below show which families the description resolved to. If neither is
    // filled, beyond stays false and there is no warning.
    netif::convertInterfaceDescription(address, 0, &address4, &address6);
    bool beyond = false;
    if (address4.size() == sizeof(sockaddr_in)) {
        sockaddr_in v4;
        std::memcpy(&v4, address4.data(), sizeof v4);
        beyond = beyond || (ntohl(v4.sin_addr.s_addr) >> 24) != 127;
    }
    if (address6.size() == sizeof(sockaddr_in6)) {
        sockaddr_in6 v6;
        std::memcpy(&v6, address6.data(), sizeof v6);
        const bool mappedLoopback =
            IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr) && v6.sin6_addr.s6_addr[12] == 127;
        // A warning is given if either resolved family is not loopback.
        beyond = beyond || !(IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr) || mappedLoopback);
    }
    return beyond ? fmt::format(
                        "listening on {}: any host that can reach this address can key "
                        "the transmitter",
                        address)
                  : std::string();
}

std::string notListeningText(const std::string& address, std::uint16_t port, const Error& error) {
    const bool posix = error.domain == kPosixErrorDomain;
    if (posix && error.code == EADDRINUSE) {
        return fmt::format("Not listening: port {} is in use", port);
    }
    // An unavailable address and a bad-parameter socket error are both reported as not being an
    // address of this machine.
    if ((posix && error.code == EADDRNOTAVAIL) ||
        (error.domain == kTcpSocketErrorDomain &&
         error.code == static_cast<long>(TcpSocketErrorCode::BadParam))) {
        return fmt::format("Not listening: {} is not an address of this machine", address);
    }
    return "Not listening: " + error.description;
}

std::string releasedText(const std::string& peer) {
    return fmt::format("CAT client {} went while transmitting: transmitter released", peer);
}

std::string leftKeyedText(const std::string& peer) {
    return fmt::format("CAT client {} said goodbye while transmitting: transmitter left keyed",
                       peer);
}

std::string offText() { return "Off"; }

}  // namespace vm::cat
