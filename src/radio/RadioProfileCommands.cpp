// Global, transmit and microphone profiles: loading by setting the current profile, saving,
// creating and deleting by name.
#include "radio/RadioProfileCommands.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TextValues.h"
#include "radio/CommandText.h"
#include "radio/RadioCommandChannel.h"
#include "radio/RadioConnection.h"
#include "radio/ReplyLine.h"
#include "util/StringAdditions.h"

#include <fmt/format.h>

#include <algorithm>

namespace vm {

namespace {

void postOnMain(const char* notification, const std::string& name) {
    DispatchQueue::main()->async([notification, name] {
        NotificationCenter::defaultCenter().post(notification, std::make_shared<std::string>(name));
    });
}

}  // namespace

void RadioProfileCommands::queueLoad(std::string command, ResponseCallback callback) {
    state_.radioRunQueue()->async(
        [session = session_, this, command = std::move(command), callback = std::move(callback)] {
            if (const auto alive = session.lock()) {
                sendProfileCommand(command, callback);
            }
        });
}

// Whoever waits for a profile's answer (the start-up chain waits for each load) hears it also when
// the command never leaves: without an open connection, or refused by the command channel, the
// reply callback gets a failed answer at once.
void RadioProfileCommands::sendProfileCommand(const std::string& command,
                                              const ResponseCallback& callback) {
    if (connection_.commandConnectionOpen() && commands_.commandToRadio(command, callback)) {
        return;
    }
    log("Radio:sendProfileCommand:not sent:[{}]", command);
    callback(fmt::format("R|{}|", kProfileNotSent));
}

// The setters store and announce on the calling thread, every time (the same name loads again).
void RadioProfileCommands::setCurrentGlobalProfile(const std::string& name) {
    state_.currentGlobalProfile.set(name);
    queueLoad("profile global load " + quotedCommandField(name),
              replyTo<&RadioProfileCommands::globalProfileLoadCallback>(*this));
}

void RadioProfileCommands::setCurrentTxProfile(const std::string& name) {
    state_.currentTxProfile.set(name);
    queueLoad("profile transmit load " + quotedCommandField(name),
              replyTo<&RadioProfileCommands::transmitProfileLoadCallback>(*this));
}

void RadioProfileCommands::setCurrentMicProfile(const std::string& name) {
    state_.currentMicProfile.set(name);
    queueLoad("profile mic load " + quotedCommandField(name),
              replyTo<&RadioProfileCommands::micProfileLoadCallback>(*this));
}

// Created or updated is decided by the list as it stands when the command leaves, before the
// radio answers.
void RadioProfileCommands::saveProfile(const std::string& kind, const std::string& verb,
                                       const std::string& name, ResponseCallback callback,
                                       const TextList& known, const char* created,
                                       const char* updated) {
    const std::string plain = strings::stripAsterisk(name);
    sendProfileCommand("profile " + kind + " " + verb + " " + quotedCommandField(plain), callback);
    const bool listed = std::find(known.begin(), known.end(), plain) != known.end();
    postOnMain(listed ? updated : created, plain);
}

void RadioProfileCommands::deleteProfile(const std::string& kind, const std::string& name,
                                         const char* deleted) {
    commands_.commandToRadio("profile " + kind + " delete " + quotedCommandField(name));
    postOnMain(deleted, name);
}

void RadioProfileCommands::cmdSaveGlobalProfile(const std::string& name) {
    saveProfile("global", "save", name,
                replyTo<&RadioProfileCommands::globalProfileSaveCallback>(*this),
                state_.globalProfiles(), "GlobalProfileCreated", "GlobalProfileUpdated");
}

void RadioProfileCommands::cmdNewTxProfile(const std::string& name) {
    saveProfile("transmit", "create", name,
                replyTo<&RadioProfileCommands::transmitProfileSaveCallback>(*this),
                state_.txProfiles(), "TxProfileCreated", "TxProfileUpdated");
}

void RadioProfileCommands::cmdSaveTxProfile(const std::string& name) {
    saveProfile("transmit", "save", name,
                replyTo<&RadioProfileCommands::transmitProfileSaveCallback>(*this),
                state_.txProfiles(), "TxProfileCreated", "TxProfileUpdated");
}

// The radio's word for creating a microphone profile is "created".
void RadioProfileCommands::cmdNewMicProfile(const std::string& name) {
    saveProfile("mic", "created", name,
                replyTo<&RadioProfileCommands::micProfileSaveCallback>(*this), state_.micProfiles(),
                "MicProfileCreated", "MicProfileUpdated");
}

void RadioProfileCommands::cmdSaveMicProfile(const std::string& name) {
    saveProfile("mic", "save", name, replyTo<&RadioProfileCommands::micProfileSaveCallback>(*this),
                state_.micProfiles(), "MicProfileCreated", "MicProfileUpdated");
}

void RadioProfileCommands::cmdDeleteGlobalProfile(const std::string& name) {
    deleteProfile("global", name, "GlobalProfileDeleted");
}

void RadioProfileCommands::cmdDeleteTxProfile(const std::string& name) {
    deleteProfile("transmit", name, "TxProfileDeleted");
}

void RadioProfileCommands::cmdDeleteMicProfile(const std::string& name) {
    deleteProfile("mic", name, "MicProfileDeleted");
}

void RadioProfileCommands::postProfileResult(const std::string& response, const char* notification,
                                             const char* callbackName) {
    if (state_.debugLogLevel() >= 2) {
        log("Radio:{}", callbackName);
    }
    // The code as a decimal number, as the controller reads it; a hexadecimal error code that
    // reads as 0 that way ("E2000048") passes on its own number, never as success.
    const Reply reply = splitReply(response);
    int result = textIntValue(reply.code);
    if (result == 0 && !replySucceeded(reply)) {
        result = static_cast<int>(replyCode(reply));
    }
    DispatchQueue::main()->async([self = session_.lock(), notification, result] {
        NotificationCenter::defaultCenter().post(notification, self, {{"result", result}});
    });
}

void RadioProfileCommands::globalProfileLoadCallback(const std::string& response) {
    postProfileResult(response, "RadioGlobalProfileLoaded", "globalProfileLoadCallback");
}

void RadioProfileCommands::globalProfileSaveCallback(const std::string& response) {
    postProfileResult(response, "RadioGlobalProfileSaved", "globalProfileSaveCallback");
}

void RadioProfileCommands::transmitProfileLoadCallback(const std::string& response) {
    postProfileResult(response, "RadioTransmitProfileLoaded", "transmitProfileLoadCallback");
}

void RadioProfileCommands::transmitProfileSaveCallback(const std::string& response) {
    postProfileResult(response, "RadioTransmitProfileSaved", "transmitProfileSaveCallback");
}

void RadioProfileCommands::micProfileLoadCallback(const std::string& response) {
    postProfileResult(response, "RadioMicProfileLoaded", "micProfileLoadCallback");
}

void RadioProfileCommands::micProfileSaveCallback(const std::string& response) {
    postProfileResult(response, "RadioMicProfileSaved", "micProfileSaveCallback");
}

}  // namespace vm
