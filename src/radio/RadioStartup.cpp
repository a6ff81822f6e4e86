// Session start-up: the stream manager, the program's announcement, the subscriptions and the
// questions whose replies fill the radio's identity; a DoroLink radio's handle validation and
// port forwarding.
#include "radio/RadioStartup.h"

#include "platform/core/Log.h"
#include "radio/CommandText.h"
#include "radio/RadioCommandChannel.h"
#include "radio/RadioKeepAlive.h"
#include "radio/RadioStreams.h"
#include "radio/VitaManager.h"

#include <fmt/format.h>

#include <array>

namespace vm {

namespace {

constexpr std::array<const char*, 16> kSubscriptions{
    "client all", "tx all",           "atu all", "amplifier all", "meter all",    "slice all",
    "gps all",    "audio_stream all", "cwx all", "xvtr all",      "memories all", "daxiq all",
    "dax all",    "usb_cable all",    "tnf all", "spot all",
};

}  // namespace

// Everything goes out in one burst on `radioRunQueue`, right after the connection is up.
void RadioStartup::initializeRadio() {
    log("Radio:initializeRadio");
    // The UDP streams start first; the port sent in "client udpport" is then read from the stream
    // manager, and 0 is sent when there is none.
    streams_.startUdp();
    const auto instance = state_.radioInstance();
    // Without a radio record the command is still sent; only a record whose wanRadio is true skips
    // it.
    if (!(instance && instance->wanRadio.value_or(false))) {
        const auto manager = state_.vitaManager();
        commands_.commandToRadio(
            fmt::format("client udpport {}", manager ? manager->vitaPort() : 0));
    }
    keepAlive_.startPingTimer();
    // The ping timer is started just before, and this first ping's reply goes to the keep-alive's
    // pingResponseCallback.
    commands_.commandToRadio("ping", replyTo<&RadioKeepAlive::pingResponseCallback>(keepAlive_));
    commands_.commandToRadio("client program " + commandField(state_.apiProgramName()));
    commands_.commandToRadio("keepalive enable");
    // Each table entry becomes "sub <entry>", in table order, before any of the identity questions
    // below.
    for (const char* object : kSubscriptions) {
        subscribe(object);
    }
    // The replies to info, version, ant list and mic list go to this object's callbacks, which
    // fill the answers held in own_.
    commands_.commandToRadio("info", replyTo<&RadioStartup::infoResponseCallback>(*this));
    commands_.commandToRadio("version", replyTo<&RadioStartup::versionResponseCallback>(*this));
    commands_.commandToRadio("ant list", replyTo<&RadioStartup::antListResponseCallback>(*this));
    commands_.commandToRadio("mic list", replyTo<&RadioStartup::micListResponseCallback>(*this));
    // These five questions carry no reply callback here.
    for (const char* question : {"eq rx info", "eq tx info", "profile global info",
                                 "profile tx info", "profile mic info"}) {
        commands_.commandToRadio(question);
    }
}

// The object passes through commandField, as the spot text and the program name do.
void RadioStartup::subscribe(const std::string& object) {
    commands_.commandToRadio("sub " + commandField(object));
}

void RadioStartup::spotCommand(const std::string& text) {
    commands_.commandToRadio("spot " + commandField(text));
}

void RadioStartup::wanSetForwardedPorts(bool isPortForwardOn, std::int32_t tcpPort,
                                        std::int32_t udpPort) {
    log("WanSetForwardedPorts:isPortForwardOn:[{}] tcpPort:[{}] udpPort:[{}]",
        isPortForwardOn ? 1 : 0, tcpPort, udpPort);
    // With forwarding off, both ports go out as -1 and the given ports are ignored; on, (true,
    // 4994, 4993) gives "wan set public_tls_port=4994 public_udp_port=4993".
    const std::string command =
        isPortForwardOn
            ? fmt::format("wan set public_tls_port={} public_udp_port={}", tcpPort, udpPort)
            : std::string("wan set public_tls_port=-1 public_udp_port=-1");
    commands_.commandToRadio(command, replyTo<&RadioStartup::wanSetPortsResponseCallback>(*this));
}

// The reply is logged, so that a refused handle shows.
void RadioStartup::cmdWanValidateByHandle(const Text& handle) {
    // An absent or empty handle sends and logs nothing.
    if (!handle || handle->empty()) {
        return;
    }
    log("Radio:cmdWanValidateByHandle");
    // The handle is appended as it stands, without commandField.
    commands_.commandToRadio("wan validate handle=" + *handle,
                             replyTo<&RadioStartup::wanValidateCallback>(*this));
}

}  // namespace vm
