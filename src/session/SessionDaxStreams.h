#pragma once
// The open radio's DAX receive streams, told to the session's rooms (`daxStreamAdded`,
// `daxStreamRemoved`): the radio's audio layer files a stream for each reply to a DAX stream
// request and takes it out of its table when the radio reports it out of use or it is closed. A
// stream is told added once the radio has said its channel, which comes with its first status
// line. It listens to the events of the radio it is given (RadioEvents) while it lives; streams
// of a radio that is no longer the session's are left alone. Main thread.
#include "platform/core/Event.h"
#include "platform/core/Observable.h"

#include <map>
#include <memory>
#include <vector>

namespace vm {

class ClientSession;
class DAXAudio;
class Radio;

class SessionDaxStreams : public std::enable_shared_from_this<SessionDaxStreams> {
public:
    static std::shared_ptr<SessionDaxStreams> create(std::weak_ptr<ClientSession> session,
                                                     const std::shared_ptr<Radio>& radio);
    ~SessionDaxStreams();
    SessionDaxStreams(const SessionDaxStreams&) = delete;
    SessionDaxStreams& operator=(const SessionDaxStreams&) = delete;

private:
    explicit SessionDaxStreams(std::weak_ptr<ClientSession> session);
    bool ofOpenRadio(const DAXAudio& stream) const;
    void created(const std::shared_ptr<DAXAudio>& stream);
    void placed(const std::shared_ptr<DAXAudio>& stream);
    void removed(const std::shared_ptr<DAXAudio>& stream);
    void unwatch(const std::shared_ptr<DAXAudio>& stream);

    const std::weak_ptr<ClientSession> session_;
    std::vector<EventSubscription> notifications_;
    // Streams whose channel the radio has not told yet, each watched until it does.
    std::map<std::shared_ptr<DAXAudio>, Observable::Token> unplaced_;
};

}  // namespace vm
