// Session start-up: the stream manager, the program's announcement, the subscriptions and the
// questions whose replies fill the radio's identity; a DoroLink radio's handle validation and
// port forwarding.
#include "radio/RadioStartup.h"

#include "platform/core/Log.h"
#include "radio/CommandText.h"
#include "radio/Radio.h"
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
    radio_.streams().startUdp();
    const auto instance = radio_.radioInstance();
    if (!(instance && instance->wanRadio.value_or(false))) {
        const auto manager = radio_.vitaManager();
        radio_.commandToRadio(fmt::format("client udpport {}", manager ? manager->vitaPort() : 0));
    }
    RadioKeepAlive& keepAlive = radio_.keepAlive();
    keepAlive.startPingTimer();
    radio_.commandToRadio("ping", replyTo<&RadioKeepAlive::pingResponseCallback>(keepAlive));
    radio_.commandToRadio("client program " + commandField(radio_.apiProgramName()));
    radio_.commandToRadio("keepalive enable");
    for (const char* object : kSubscriptions) {
        subscribe(object);
    }
    radio_.commandToRadio("info", replyTo<&RadioStartup::infoResponseCallback>(*this));
    radio_.commandToRadio("version", replyTo<&RadioStartup::versionResponseCallback>(*this));
    radio_.commandToRadio("ant list", replyTo<&RadioStartup::antListResponseCallback>(*this));
    radio_.commandToRadio("mic list", replyTo<&RadioStartup::micListResponseCallback>(*this));
    for (const char* question : {"eq rx info", "eq tx info", "profile global info",
                                 "profile tx info", "profile mic info"}) {
        radio_.commandToRadio(question);
    }
}

void RadioStartup::subscribe(const std::string& object) {
    radio_.commandToRadio("sub " + commandField(object));
}

void RadioStartup::spotCommand(const std::string& text) {
    radio_.commandToRadio("spot " + commandField(text));
}

void RadioStartup::wanSetForwardedPorts(bool isPortForwardOn, std::int32_t tcpPort,
                                        std::int32_t udpPort) {
    log("WanSetForwardedPorts:isPortForwardOn:[{}] tcpPort:[{}] udpPort:[{}]",
        isPortForwardOn ? 1 : 0, tcpPort, udpPort);
    const std::string command =
        isPortForwardOn
            ? fmt::format("wan set public_tls_port={} public_udp_port={}", tcpPort, udpPort)
            : std::string("wan set public_tls_port=-1 public_udp_port=-1");
    radio_.commandToRadio(command, replyTo<&RadioStartup::wanSetPortsResponseCallback>(*this));
}

// The reply is logged, so that a refused handle shows.
void RadioStartup::cmdWanValidateByHandle(const Text& handle) {
    if (!handle || handle->empty()) {
        return;
    }
    log("Radio:cmdWanValidateByHandle");
    radio_.commandToRadio("wan validate handle=" + *handle,
                          replyTo<&RadioStartup::wanValidateCallback>(*this));
}

}  // namespace vm
