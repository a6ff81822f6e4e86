#pragma once
// The session's command channel: numbered command lines out through the command connection, the
// replies routed to whoever waits for them, and the writers that store a value of the session's
// state and queue its command. Each command takes the next process-wide sequence number and goes
// out as "c<seq>|<command>\n". Commands may be sent from any thread; reply callbacks run on
// `radioRunQueue`.
#include "radio/RadioDelegate.h"
#include "radio/RadioState.h"
#include "radio/Setting.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace vm {

class Radio;
class RadioConnection;

class RadioCommandChannel : public RadioDelegate {
public:
    // `session`: the Radio, weakly, set once it exists; what waits on a queue holds it.
    RadioCommandChannel(RadioState& state, RadioConnection& connection,
                        const std::weak_ptr<Radio>& session)
        : state_(state), connection_(connection), session_(session) {}

    // A command containing CR, LF or NUL is refused (logged, nothing sent, no number taken); the
    // registering forms then answer nothing.
    void commandToRadio(const std::string& command);
    // The reply reaches `notify` (radioCommandResponse, on the session's queue).
    std::optional<std::uint32_t> commandToRadio(const std::string& command,
                                                std::weak_ptr<RadioDelegate> notify);
    // The reply reaches `notifySel`, one of the facets' reply callbacks (replyTo).
    std::optional<std::uint32_t> commandToRadio(const std::string& command,
                                                ResponseCallback notifySel);
    // Queues the command with its reply callback on `radioRunQueue`; nothing is sent once the
    // Radio has gone.
    void queueCommand(std::string command, ResponseCallback callback);
    // The receiver of the facets' replies: calls the callback registered for the sequence number.
    void radioCommandResponse(std::uint32_t seqNum, const std::string& response) override;

    // A command setter's work: store and announce on the calling thread, then queue the command
    // on `radioRunQueue`. The queued step holds the Radio weakly: a released Radio sends nothing.
    template <class T>
    void setAndSend(Observed<T>& property, T value, std::string command) {
        property.set(std::move(value));
        state_.radioRunQueue()->async([session = session_, this, command = std::move(command)] {
            if (const auto alive = session.lock()) {
                commandToRadio(command);
            }
        });
    }
    // A value that came from the radio: stored and announced on the main queue, never sent back.
    template <class T>
    void storeOnMain(Observed<T>& property, T value) {
        DispatchQueue::main()->async(
            [self = session_.lock(), &property, value = std::move(value)] { property.set(value); });
    }

private:
    // The named setters' work (RadioSetter): a setting of RadioSettings.h stored and its command
    // (Setting.h) queued as setAndSend does. A setting that raises to its minimum stores and sends
    // no less.
    template <const auto& Row>
    friend class RadioSetter;
    template <class T>
    void set(const Setting<RadioState, T>& setting, T value) {
        if constexpr (std::is_same_v<T, Number>) {
            if (setting.limits.raisesToMinimum) {
                value = std::max(value.value_or(0), setting.limits.minimum);
            }
        }
        const std::string written = commandValue(setting.form, value);
        std::string command =
            setting.write ? setting.write(state_, written) : std::string(setting.command) + written;
        setAndSend(state_.*setting.property, std::move(value), std::move(command));
    }

    std::optional<std::uint32_t> send(const std::string& command,
                                      const std::weak_ptr<RadioDelegate>* notify,
                                      ResponseCallback notifySel);

    RadioState& state_;
    RadioConnection& connection_;
    const std::weak_ptr<Radio>& session_;
};

}  // namespace vm
