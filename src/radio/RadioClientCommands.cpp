// One-shot commands that bind the client to a saved identity and name the radio and the station,
// and their replies, which are only logged. Nothing here changes the Radio's state: what the radio
// changes comes back as status lines. Texts go in through the command-text cleaning.
#include "radio/RadioClientCommands.h"

#include "platform/core/Log.h"
#include "radio/CommandText.h"
#include "radio/RadioCommandChannel.h"
#include "radio/ReplyLine.h"

namespace vm {

void RadioClientCommands::cmdBind(const std::string& clientId) {
    const std::string command = "client bind client_id=" + commandField(clientId);
    log("cmdBind:cmd:[{}]", command);
    commands_.commandToRadio(command, replyTo<&RadioClientCommands::radioBindCallback>(*this));
}

void RadioClientCommands::cmdSetRadioName(const std::string& name) {
    const std::string command = "radio name " + commandField(name);
    log("cmdSetRadioName:cmd:[{}]", command);
    commands_.commandToRadio(command, replyTo<&RadioClientCommands::radioNameCallback>(*this));
}

void RadioClientCommands::cmdSetStationName(const std::string& name) {
    const std::string command = "client station " + commandField(name);
    log("cmdSetStationName:cmd:[{}]", command);
    commands_.commandToRadio(command, replyTo<&RadioClientCommands::stationNameCallback>(*this));
}

void RadioClientCommands::cmdSetRadioCallSign(const std::string& callsign) {
    const std::string command = "radio callsign " + commandField(callsign);
    log("cmdSetRadioCallSign:cmd:[{}]", command);
    commands_.commandToRadio(command, replyTo<&RadioClientCommands::radioCallSignCallback>(*this));
}

void RadioClientCommands::radioBindCallback(const std::string& response) {
    const Reply reply = splitReply(response);
    if (reply.code == "0") {
        log("radioBindCallback:bound client handle:[{}]", reply.data);
    } else {
        log("radioBindCallback:error:[{}]", reply.code);
    }
}

void RadioClientCommands::radioNameCallback(const std::string& response) {
    log("radioNameCallback:[{}]", response);
}

void RadioClientCommands::stationNameCallback(const std::string& response) {
    log("stationNameCallback:[{}]", response);
}

void RadioClientCommands::radioCallSignCallback(const std::string& response) {
    log("radioCallSignCallback:[{}]", response);
}

}  // namespace vm
