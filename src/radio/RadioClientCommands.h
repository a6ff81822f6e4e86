#pragma once
// The session as a client of the radio: binding as a GUI client (and the saved client id of that
// binding), binding to a saved identity, naming the radio and the station, asking the radio to
// disconnect another client, and looking a known GUI client up by its handle. Commands go out at
// once from the calling thread unless said otherwise; texts go in through the command-text
// cleaning.
#include "radio/RadioState.h"

#include <memory>
#include <optional>
#include <string>

namespace vm {

class Radio;
class RadioCommandChannel;
class RadioConnection;

class RadioClientCommands {
public:
    // `session`: the Radio, weakly, set once it exists; the queued binding holds it.
    RadioClientCommands(RadioState& state, RadioCommandChannel& commands,
                        RadioConnection& connection, const std::weak_ptr<Radio>& session)
        : state_(state), commands_(commands), connection_(connection), session_(session) {}

    // --- GUI client binding and lookup (RadioGuiClients.cpp). The binding is queued on
    // `radioRunQueue`.
    void connectAsGui(const std::optional<std::string>& clientId);
    void setIsGui(Number value);
    void disconnectClientByHandle(const std::optional<std::string>& clientHandle);
    // The first known GUI client with the same, non-empty handle.
    std::shared_ptr<Client> findGuiClientByClientHandle(const Client& client) const;
    // "client_<serial number>", the defaults key of the saved GUI client id; empty without a
    // serial number.
    std::string clientIdPrefsKey() const;
    void isGuiCallback(const std::string& response);
    void disconnectChangeCallback(const std::string& response);

    // --- Binding and naming commands (RadioClientCommands.cpp).
    void cmdBind(const std::string& clientId);
    void cmdSetRadioName(const std::string& name);
    void cmdSetStationName(const std::string& name);
    void cmdSetRadioCallSign(const std::string& callsign);
    void radioBindCallback(const std::string& response);
    void radioNameCallback(const std::string& response);
    void stationNameCallback(const std::string& response);
    void radioCallSignCallback(const std::string& response);

private:
    RadioState& state_;
    RadioCommandChannel& commands_;
    RadioConnection& connection_;
    const std::weak_ptr<Radio>& session_;
};

}  // namespace vm
