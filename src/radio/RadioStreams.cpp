// The stream manager of the session: started with the session, registered by a DoroLink radio's
// handle, and the way out for the audio streams' packets.
#include "radio/RadioStreams.h"

#include "platform/core/Log.h"
#include "radio/VitaManager.h"

#include <utility>

namespace vm {

void RadioStreams::setStreamInterface(std::optional<std::string> address) {
    streamInterface_ = std::move(address);
}

// The manager is in place at once (the handle line that follows may need it); observers hear of
// it on the main queue.
void RadioStreams::startUdp() {
    auto manager = VitaManager::create(streamInterface_);
    manager->setStreamTables(streamTables_);
    own_.vitaManager.store(manager);
    if (!manager->handleRadio(state_.sharedState())) {
        log("Radio:StartUDP:failed to start vitaManager:handleRadio for {}",
            state_.radioNameForLog());
        own_.vitaManager.store(nullptr);
    } else {
        log("Radio:StartUDP:vitaManager started for {}", state_.radioNameForLog());
        if (manager->wanRadio()) {
            manager->startVitaPingTimer();
        }
    }
    DispatchQueue::main()->async(
        [self = session_.lock(), &own = own_] { own.vitaManager.announce(); });
}

void RadioStreams::stopUdp() {
    if (const auto manager = own_.vitaManager()) {
        manager->stopVitaPingTimer();
    }
    own_.vitaManager.store(nullptr);
}

void RadioStreams::registerRemoteUdp(const std::string& clientHandle) {
    if (const auto manager = own_.vitaManager()) {
        manager->registerRemoteUdp(clientHandle);
    }
}

bool RadioStreams::txStreamPacket(const Bytes& packet) {
    const auto manager = own_.vitaManager();
    return manager && manager->txStreamPacket(packet);
}

}  // namespace vm
