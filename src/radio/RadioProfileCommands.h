#pragma once
// Global, transmit and microphone profiles: loading by setting the current profile (queued on
// `radioRunQueue`), saving, creating and deleting by name (sent at once, announced on the main
// queue), and the replies the profile chain of the app controller waits for. Names go between
// double quotes, without '"' characters of their own. Each save or delete is told as
// `profileChanged`, each reply as `profileAnswered` (RadioEvents), on the main queue.
#include "radio/RadioProfileEvents.h"
#include "radio/RadioState.h"

#include <memory>
#include <string>

namespace vm {

class Radio;
class RadioCommandChannel;
class RadioConnection;
struct RadioEvents;

class RadioProfileCommands {
public:
    // The reply code that a profile command's reply callback is given when the command could not
    // be sent (no open connection): its "result" reads -1, which no radio code reads as.
    static constexpr int kProfileNotSent = -1;

    // `session`: the Radio, weakly, set once it exists, held by the queued loads and the answers
    // on their way to the main queue.
    RadioProfileCommands(RadioState& state, RadioCommandChannel& commands,
                         RadioConnection& connection, RadioEvents& events,
                         const std::weak_ptr<Radio>& session)
        : state_(state),
          commands_(commands),
          connection_(connection),
          events_(events),
          session_(session) {}

    void setCurrentGlobalProfile(const std::string& name);
    void setCurrentTxProfile(const std::string& name);
    void setCurrentMicProfile(const std::string& name);
    void cmdSaveGlobalProfile(const std::string& name);
    void cmdNewTxProfile(const std::string& name);
    void cmdSaveTxProfile(const std::string& name);
    void cmdNewMicProfile(const std::string& name);
    void cmdSaveMicProfile(const std::string& name);
    void cmdDeleteGlobalProfile(const std::string& name);
    void cmdDeleteTxProfile(const std::string& name);
    void cmdDeleteMicProfile(const std::string& name);

    // --- Reply callbacks, on `radioRunQueue`: each tells its answer on the main queue with the
    // reply's code as its result.
    void globalProfileLoadCallback(const std::string& response);
    void globalProfileSaveCallback(const std::string& response);
    void transmitProfileLoadCallback(const std::string& response);
    void transmitProfileSaveCallback(const std::string& response);
    void micProfileLoadCallback(const std::string& response);
    void micProfileSaveCallback(const std::string& response);

private:
    // Queues a profile load on `radioRunQueue`; nothing is sent once the Radio has gone.
    void queueLoad(std::string command, ResponseCallback callback);
    // Sends a profile command with its reply callback; a command that cannot be sent is logged
    // and answered at once, to the same callback, with the code kProfileNotSent.
    void sendProfileCommand(const std::string& command, const ResponseCallback& callback);
    void saveProfile(ProfileKind kind, const std::string& verb, const std::string& name,
                     ResponseCallback callback, const TextList& known);
    void deleteProfile(ProfileKind kind, const std::string& name);
    // Tells the change on the main queue.
    void tellChange(ProfileChange change);
    void tellAnswer(const std::string& response, ProfileAnswer answer, const char* callbackName);

    RadioState& state_;
    RadioCommandChannel& commands_;
    RadioConnection& connection_;
    RadioEvents& events_;
    const std::weak_ptr<Radio>& session_;
};

}  // namespace vm
