#pragma once
// The session's start-up, on `radioRunQueue` right after the connection is up: the stream manager,
// the program's announcement, the subscriptions and the questions whose replies fill the radio's
// identity, versions and lists; and the DoroLink radio's handle validation and port forwarding.
#include "radio/RadioState.h"

#include <cstdint>
#include <string>

namespace vm {

class RadioCommandChannel;
class RadioKeepAlive;
class RadioStreams;

class RadioStartup {
public:
    // `own`: the part of the state it alone writes (the answers to its questions).
    RadioStartup(RadioState& state, RadioStartupState& own, RadioCommandChannel& commands,
                 RadioKeepAlive& keepAlive, RadioStreams& streams)
        : state_(state), own_(own), commands_(commands), keepAlive_(keepAlive), streams_(streams) {}

    void initializeRadio();
    // "sub <object>".
    void subscribe(const std::string& object);
    // "spot <text>": a spot command of the caller's own.
    void spotCommand(const std::string& text);
    void wanSetForwardedPorts(bool isPortForwardOn, std::int32_t tcpPort, std::int32_t udpPort);
    // "wan validate handle=<handle>", the first command of a DoroLink session; nothing without a
    // handle.
    void cmdWanValidateByHandle(const Text& handle);

    // --- Reply callbacks (RadioReplies.cpp), on `radioRunQueue`.
    void infoResponseCallback(const std::string& response);
    void versionResponseCallback(const std::string& response);
    void antListResponseCallback(const std::string& response);
    void micListResponseCallback(const std::string& response);
    void wanSetPortsResponseCallback(const std::string& response);
    void wanValidateCallback(const std::string& response);

private:
    RadioState& state_;
    RadioStartupState& own_;
    RadioCommandChannel& commands_;
    RadioKeepAlive& keepAlive_;
    RadioStreams& streams_;
};

}  // namespace vm
