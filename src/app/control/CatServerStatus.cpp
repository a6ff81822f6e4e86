#include "app/control/CatServerStatus.h"

#include "net/PosixError.h"
#include "net/TcpSocketError.h"

#include <fmt/format.h>

#include <cerrno>

namespace vm::cat {

std::string listeningText(const std::string& address, std::uint16_t port, int clients) {
    const std::string host = address.empty()                          ? "*"
                             : address.find(':') != std::string::npos ? "[" + address + "]"
                                                                      : address;
    const std::string programs = clients == 0   ? "no programs"
                                 : clients == 1 ? "1 program"
                                                : fmt::format("{} programs", clients);
    return fmt::format("Listening on {}:{}, {} connected", host, port, programs);
}

std::string notListeningText(const std::string& address, std::uint16_t port, const Error& error) {
    const bool posix = error.domain == kPosixErrorDomain;
    if (posix && error.code == EADDRINUSE) {
        return fmt::format("Not listening: port {} is in use", port);
    }
    if ((posix && error.code == EADDRNOTAVAIL) ||
        (error.domain == kTcpSocketErrorDomain &&
         error.code == static_cast<long>(TcpSocketErrorCode::BadParam))) {
        return fmt::format("Not listening: {} is not an address of this machine", address);
    }
    return "Not listening: " + error.description;
}

std::string offText() { return "Off"; }

}  // namespace vm::cat
