// Global, transmit and microphone profiles: loading by setting the current profile, saving,
// creating and deleting by name.
#include "radio/RadioProfileCommands.h"
#include "platform/core/Log.h"
#include "platform/core/TextValues.h"
#include "radio/CommandText.h"
#include "radio/RadioCommandChannel.h"
#include "radio/RadioConnection.h"
#include "radio/RadioEvents.h"
#include "radio/ReplyLine.h"
#include "util/StringAdditions.h"

#include <fmt/format.h>

#include <algorithm>

namespace vm {

namespace {

// The kind's word in the radio's profile commands.
const char* kindWord(ProfileKind kind) {
    switch (kind) {
        case ProfileKind::global: return "global";
        case ProfileKind::transmit: return "transmit";
        case ProfileKind::mic: return "mic";
    }
    return "";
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
void RadioProfileCommands::saveProfile(ProfileKind kind, const std::string& verb,
                                       const std::string& name, ResponseCallback callback,
                                       const TextList& known) {
    const std::string plain = strings::stripAsterisk(name);
    sendProfileCommand(
        fmt::format("profile {} {} {}", kindWord(kind), verb, quotedCommandField(plain)), callback);
    const bool listed = std::find(known.begin(), known.end(), plain) != known.end();
    tellChange({kind, listed ? ProfileChange::What::updated : ProfileChange::What::created, plain});
}

void RadioProfileCommands::deleteProfile(ProfileKind kind, const std::string& name) {
    commands_.commandToRadio(
        fmt::format("profile {} delete {}", kindWord(kind), quotedCommandField(name)));
    tellChange({kind, ProfileChange::What::deleted, name});
}

void RadioProfileCommands::tellChange(ProfileChange change) {
    DispatchQueue::main()->async([self = session_.lock(), this, change = std::move(change)] {
        if (self) {
            events_.profileChanged.tell(change);
        }
    });
}

void RadioProfileCommands::cmdSaveGlobalProfile(const std::string& name) {
    saveProfile(ProfileKind::global, "save", name,
                replyTo<&RadioProfileCommands::globalProfileSaveCallback>(*this),
                state_.globalProfiles());
}

void RadioProfileCommands::cmdNewTxProfile(const std::string& name) {
    saveProfile(ProfileKind::transmit, "create", name,
                replyTo<&RadioProfileCommands::transmitProfileSaveCallback>(*this),
                state_.txProfiles());
}

void RadioProfileCommands::cmdSaveTxProfile(const std::string& name) {
    saveProfile(ProfileKind::transmit, "save", name,
                replyTo<&RadioProfileCommands::transmitProfileSaveCallback>(*this),
                state_.txProfiles());
}

// The radio's word for creating a microphone profile is "created".
void RadioProfileCommands::cmdNewMicProfile(const std::string& name) {
    saveProfile(ProfileKind::mic, "created", name,
                replyTo<&RadioProfileCommands::micProfileSaveCallback>(*this),
                state_.micProfiles());
}

void RadioProfileCommands::cmdSaveMicProfile(const std::string& name) {
    saveProfile(ProfileKind::mic, "save", name,
                replyTo<&RadioProfileCommands::micProfileSaveCallback>(*this),
                state_.micProfiles());
}

void RadioProfileCommands::cmdDeleteGlobalProfile(const std::string& name) {
    deleteProfile(ProfileKind::global, name);
}

void RadioProfileCommands::cmdDeleteTxProfile(const std::string& name) {
    deleteProfile(ProfileKind::transmit, name);
}

void RadioProfileCommands::cmdDeleteMicProfile(const std::string& name) {
    deleteProfile(ProfileKind::mic, name);
}

void RadioProfileCommands::tellAnswer(const std::string& response, ProfileAnswer answer,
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
    answer.result = result;
    DispatchQueue::main()->async([self = session_.lock(), this, answer] {
        if (self) {
            events_.profileAnswered.tell(answer);
        }
    });
}

void RadioProfileCommands::globalProfileLoadCallback(const std::string& response) {
    tellAnswer(response, {ProfileKind::global, false}, "globalProfileLoadCallback");
}

void RadioProfileCommands::globalProfileSaveCallback(const std::string& response) {
    tellAnswer(response, {ProfileKind::global, true}, "globalProfileSaveCallback");
}

void RadioProfileCommands::transmitProfileLoadCallback(const std::string& response) {
    tellAnswer(response, {ProfileKind::transmit, false}, "transmitProfileLoadCallback");
}

void RadioProfileCommands::transmitProfileSaveCallback(const std::string& response) {
    tellAnswer(response, {ProfileKind::transmit, true}, "transmitProfileSaveCallback");
}

void RadioProfileCommands::micProfileLoadCallback(const std::string& response) {
    tellAnswer(response, {ProfileKind::mic, false}, "micProfileLoadCallback");
}

void RadioProfileCommands::micProfileSaveCallback(const std::string& response) {
    tellAnswer(response, {ProfileKind::mic, true}, "micProfileSaveCallback");
}

}  // namespace vm
