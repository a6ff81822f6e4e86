/*
 * Relays a radio's DAX stream creation and deletion events to a client session, but only for
 * streams whose radio is the session's current one. `create` subscribes two handlers that hold
 * only a weak reference, so events stop mattering once the object is gone. A created stream that
 * already has a channel is passed straight to `placed`. Otherwise it waits in `unplaced_` with a
 * "daxChannel" observer, which later unwatches and places it on the main queue. `removed` always
 * unwatches first, and destruction removes every observer still held.
 */
#include "session/SessionDaxStreams.h"

#include "audio/DAXAudio.h"
#include "platform/core/DispatchQueue.h"
#include "radio/Radio.h"
#include "radio/RadioEvents.h"
#include "session/ClientSession.h"

namespace vm {

std::shared_ptr<SessionDaxStreams> SessionDaxStreams::create(std::weak_ptr<ClientSession> session,
                                                             const std::shared_ptr<Radio>& radio) {
    // The constructor is private, so `make_shared` cannot reach it. Owning the object through a
    // shared_ptr is still required because `created` calls `weak_from_this`.
    std::shared_ptr<SessionDaxStreams> streams(new SessionDaxStreams(std::move(session)));
    // With no radio the object subscribes to nothing and stays inert.
    if (!radio) {
        return streams;
    }
    std::weak_ptr<SessionDaxStreams> weak = streams;
    // Wraps a member handler so that it runs only while this object lives and the event carries a
    // stream. A null stream is dropped before `ofOpenRadio` dereferences it.
    const auto heard =
        [weak](void (SessionDaxStreams::*handler)(const std::shared_ptr<DAXAudio>&)) {
            return [weak, handler](const std::shared_ptr<DAXAudio>& stream) {
                const auto self = weak.lock();
                if (self && stream) {
                    (self.get()->*handler)(stream);
                }
            };
        };
    // Heard where they are told, on the main queue: a stream closed from a room is told
    // removed within its close.
    RadioEvents& events = radio->events();
    streams->notifications_.push_back(
        events.daxStreamCreated.subscribe(heard(&SessionDaxStreams::created)));
    streams->notifications_.push_back(
        events.daxStreamDeleted.subscribe(heard(&SessionDaxStreams::removed)));
    return streams;
}

SessionDaxStreams::SessionDaxStreams(std::weak_ptr<ClientSession> session)
    : session_(std::move(session)) {}

SessionDaxStreams::~SessionDaxStreams() {
    notifications_.clear();
    for (auto& [stream, token] : unplaced_) {
        stream->removeObserver(token);
    }
}

bool SessionDaxStreams::ofOpenRadio(const DAXAudio& stream) const {
    const auto session = session_.lock();
    const auto link = stream.radio();
    // Compares radio identity by pointer. A stream of another radio, or any stream once the
    // session has no radio or has ended, yields false.
    return session && session->radio() &&
           link.get() == static_cast<RadioLink*>(session->radio().get());
}

void SessionDaxStreams::created(const std::shared_ptr<DAXAudio>& stream) {
    if (!ofOpenRadio(*stream)) {
        return;
    }
    if (stream->daxChannel()) {
        placed(stream);
        return;
    }
    std::weak_ptr<SessionDaxStreams> weak = weak_from_this();
    std::weak_ptr<DAXAudio> weakStream = stream;
    // The observer holds only weak references, so it keeps neither this object nor the stream
    // alive.
    unplaced_[stream] = stream->addObserver("daxChannel", [weak, weakStream](const Change&) {
        DispatchQueue::main()->async([weak, weakStream] {
            const auto self = weak.lock();
            const auto told = weakStream.lock();
            // The `contains` check skips a stream that `removed` or an earlier change already
            // unwatched while this block waited in the queue.
            if (self && told && self->unplaced_.contains(told)) {
                self->unwatch(told);
                self->placed(told);
            }
        });
    });
}

void SessionDaxStreams::placed(const std::shared_ptr<DAXAudio>& stream) {
    if (!ofOpenRadio(*stream)) {
        return;
    }
    if (const auto session = session_.lock()) {
        session->daxStreamAdded(stream);
    }
}

void SessionDaxStreams::removed(const std::shared_ptr<DAXAudio>& stream) {
    // Unwatches before the radio check, so a stream whose radio is no longer the session's still
    // loses its observer.
    unwatch(stream);
    if (!ofOpenRadio(*stream)) {
        return;
    }
    if (const auto session = session_.lock()) {
        session->daxStreamRemoved(stream);
    }
}

void SessionDaxStreams::unwatch(const std::shared_ptr<DAXAudio>& stream) {
    if (const auto found = unplaced_.find(stream); found != unplaced_.end()) {
        stream->removeObserver(found->second);
        unplaced_.erase(found);
    }
}

}  // namespace vm
