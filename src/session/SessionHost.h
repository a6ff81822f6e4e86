#pragma once
// What the session's life asks of the program around it: the words to the operator, the
// operator's answer when the radio is in use, and the profile loads of the start-up chain. The app
// controller answers. Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vm {

class Panafall;
class Radio;

class SessionHost {
public:
    virtual ~SessionHost() = default;

    // Each connection state the open session reports, once recorded and before it is acted on.
    virtual void sessionStateReported(const std::shared_ptr<Radio>& radio, std::uint32_t state) = 0;

    // The radio has no room for another GUI client: the operator disconnects the other clients
    // and binds again, leaves the session connected but not bound, or binds again as it is.
    enum class InUseAnswer { disconnectOthers, cancel, bindAgain };
    virtual InUseAnswer askRadioInUse(const std::shared_ptr<Radio>& radio) = 0;

    // The session ended by itself (states 0, 6, 7 and 9), some time after it was reported and
    // while it is still the open one: the operator is told and the session closed.
    virtual void sessionEnded(const std::shared_ptr<Radio>& radio, std::uint32_t state) = 0;

    // --- The start-up chain once bound as GUI client: the radio's saved global, microphone and
    // transmit profiles (steps 0, 1, 2), each loaded and its answer awaited (`done(loaded)`).
    virtual std::string startupProfileName(const std::shared_ptr<Radio>& radio, int step) = 0;
    virtual void loadStartupProfile(const std::shared_ptr<Radio>& radio, int step,
                                    const std::string& name, std::function<void(bool)> done) = 0;
    // The profiles are in: links waiting for the radio may tune.
    virtual void startupChainComplete(const std::shared_ptr<Radio>& radio) = 0;
    // The chain's last step, shortly after: what the windows and rooms show of a started session.
    virtual void startupFinished(const std::shared_ptr<Radio>& radio) = 0;

    // The radio removed a panadapter the session does not list (another client's, or one this
    // client never listed): a window that still shows a pan of its stream id lets it go. A host
    // without windows has nothing to do.
    virtual void unlistedPanRemoved(const std::shared_ptr<Panafall>& /*pan*/) {}
};

}  // namespace vm
