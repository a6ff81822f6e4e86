#pragma once
// The session as a client of the radio: binding as a GUI client (and the saved client id of that
// binding), binding to a saved identity, naming the radio and the station, asking the radio to
// disconnect another client, and looking a known GUI client up by its handle. Commands go out at
// once from the calling thread unless said otherwise; texts go in through the command-text
// cleaning.
#include "radio/RadioFacet.h"
#include "radio/RadioTypes.h"

#include <memory>
#include <optional>
#include <string>

namespace vm {

class RadioClientCommands : public RadioFacet {
public:
    explicit RadioClientCommands(Radio& radio) : RadioFacet(radio) {}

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
};

}  // namespace vm
