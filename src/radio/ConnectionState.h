#pragma once
// The states of a session's connection (RadioConnection), as the session's delegate hears them.
#include <cstdint>

namespace vm {

// Connection states, as the delegate hears them. The Radio itself never sets 3 and 5.
enum ConnectionState : std::uint32_t {
    kStateDisconnected = 0,
    kStateConnecting = 1,
    kStateConnected = 2,
    kStateSecured = 3,
    kStateConnectedAsGui = 4,
    kStateDisconnecting = 5,
    kStateConnectFailed = 6,
    kStateTimedOut = 7,
    kStateTooManyGuiClients = 8,
    kStateDisconnectedByPeer = 9,
};

}  // namespace vm
