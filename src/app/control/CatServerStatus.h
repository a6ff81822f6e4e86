#pragma once
// The CAT server's status line on the Radio page: where it listens and how many programs are
// connected, or why it does not listen.
#include "platform/core/Error.h"

#include <cstdint>
#include <string>

namespace vm::cat {

// "Listening on 127.0.0.1:4532, 2 programs connected" ("no programs", "1 program"); an IPv6
// address in brackets, every interface (an empty address) as "*".
std::string listeningText(const std::string& address, std::uint16_t port, int clients);

// "Not listening: port 4532 is in use", "Not listening: 192.0.2.7 is not an address of this
// machine", else "Not listening: " and the error's own text.
std::string notListeningText(const std::string& address, std::uint16_t port, const Error& error);

// "Off".
std::string offText();

}  // namespace vm::cat
