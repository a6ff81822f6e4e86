// Binding the session as a GUI client (and saving the client id of the binding), asking the radio
// to disconnect another client, and looking a known client up by its handle.
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"
#include "radio/Client.h"
#include "radio/CommandText.h"
#include "radio/RadioClientCommands.h"
#include "radio/RadioCommandChannel.h"
#include "radio/RadioConnection.h"
#include "radio/ReplyLine.h"

namespace vm {

// `isGui` says the binding was asked for, not that the radio accepted it.
void RadioClientCommands::connectAsGui(const std::optional<std::string>& clientId) {
    const std::string command =
        clientId && !clientId->empty() ? "client gui " + commandField(*clientId) : "client gui";
    state_.isGui.set(1);
    state_.radioRunQueue()->async([self = session_.lock(), this, command] {
        if (state_.debugLogLevel() >= 2) {
            log("connectAsGui:cmd:[{}]", command);
        }
        commands_.commandToRadio(command, replyTo<&RadioClientCommands::isGuiCallback>(*this));
    });
}

// Only a true number asks to be a GUI client (never with a saved id); anything else does nothing.
void RadioClientCommands::setIsGui(Number value) {
    if (!value || *value == 0) {
        return;
    }
    state_.isGui.set(value);
    commands_.queueCommand("client gui", replyTo<&RadioClientCommands::isGuiCallback>(*this));
}

void RadioClientCommands::disconnectClientByHandle(const std::optional<std::string>& clientHandle) {
    const std::string command =
        clientHandle ? "client disconnect " + commandField(*clientHandle) : "client disconnect";
    log("Radio:disconnectClientByHandle:cmd:[{}]", command);
    commands_.commandToRadio(command,
                             replyTo<&RadioClientCommands::disconnectChangeCallback>(*this));
}

// An empty handle matches nothing, not even another empty handle.
std::shared_ptr<Client> RadioClientCommands::findGuiClientByClientHandle(
    const Client& client) const {
    return state_.guiClients()->with([&](const auto& clients) -> std::shared_ptr<Client> {
        for (const auto& known : clients) {
            if (known && sameGuiClient(*known, client)) {
                return known;
            }
        }
        return nullptr;
    });
}

std::string RadioClientCommands::clientIdPrefsKey() const {
    const auto instance = state_.radioInstance();
    const std::string serial = instance ? instance->serialNum.value_or("") : std::string();
    return serial.empty() ? std::string() : "client_" + serial;
}

void RadioClientCommands::isGuiCallback(const std::string& response) {
    const Reply reply = splitReply(response);
    if (reply.code == "0") {
        connection_.storeConnectionState(kStateConnectedAsGui);
        const auto instance = state_.radioInstance();
        if (instance && instance->supportsV3_API) {
            const std::string clientId = reply.data.substr(0, reply.data.find_first_of(" \n"));
            const std::string key = clientIdPrefsKey();
            if (!clientId.empty() && !key.empty()) {
                log("isGuiCallback:prefsKey:[{}] clientId:[{}]", key, clientId);
                Defaults::standard().set(key, clientId);
            }
        }
    } else {
        log("isGuiCallback:[{}]", reply.code);
        connection_.storeConnectionState(kStateTooManyGuiClients);
    }
    connection_.tellDelegate();
}

void RadioClientCommands::disconnectChangeCallback(const std::string& response) {
    log("Radio:disconnectChangeCallback:cmdResponse:[{}]", response);
}

}  // namespace vm
