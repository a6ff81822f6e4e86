#pragma once
// The CAT server's status line on the Radio page: where it listens and how many programs are
// connected, or why it does not listen.
#include "platform/core/Error.h"

#include <cstdint>
#include <string>

namespace vm::cat {

// "Listening on 127.0.0.1:4532, 2 programs connected" ("no programs", "1 program"); an IPv6
// address in brackets, every interface as "*"; followed, for an address other hosts can reach, by
// ". Warning: " and reachWarning().
std::string listeningText(const std::string& address, std::uint16_t port, int clients);

// "Not listening: port 4532 is in use", "Not listening: 192.0.2.7 is not an address of this
// machine", else "Not listening: " and the error's own text.
std::string notListeningText(const std::string& address, std::uint16_t port, const Error& error);

// "CAT client 127.0.0.1:40312 went while transmitting: transmitter released".
std::string releasedText(const std::string& peer);

// "CAT client 127.0.0.1:40312 said goodbye while transmitting: transmitter left keyed".
std::string leftKeyedText(const std::string& peer);

// "Off".
std::string offText();

// Whether the address stands for every interface: empty, "0.0.0.0" or "::" (the server listens on
// every IPv4 and IPv6 interface for each).
bool meansEveryInterface(const std::string& address);

// The warning for an address that other hosts can reach, as the status line and the address
// field show it: "listening on every interface: any host on your network can key the transmitter",
// or for one interface's address "listening on 192.168.1.5: any host that can reach this address
// can key the transmitter". Empty for an address of this machine alone (a loopback address,
// "localhost", the loopback interface) or one the machine does not have.
std::string reachWarning(const std::string& address);

}  // namespace vm::cat
