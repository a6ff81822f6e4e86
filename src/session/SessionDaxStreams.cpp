#include "session/SessionDaxStreams.h"

#include "audio/DAXAudio.h"
#include "platform/core/DispatchQueue.h"
#include "radio/Radio.h"
#include "session/ClientSession.h"

namespace vm {

std::shared_ptr<SessionDaxStreams> SessionDaxStreams::create(std::weak_ptr<ClientSession> session) {
    std::shared_ptr<SessionDaxStreams> streams(new SessionDaxStreams(std::move(session)));
    std::weak_ptr<SessionDaxStreams> weak = streams;
    const auto heard =
        [weak](void (SessionDaxStreams::*handler)(const std::shared_ptr<DAXAudio>&)) {
            return [weak, handler](const Notification& notification) {
                const auto self = weak.lock();
                if (self && notification.object) {
                    (self.get()->*handler)(std::static_pointer_cast<DAXAudio>(notification.object));
                }
            };
        };
    // Heard where they are posted, on the main queue: a stream closed from a room is told removed
    // within its close.
    auto& center = NotificationCenter::defaultCenter();
    streams->notifications_ = {
        center.addObserver("AudioStreamCreated", heard(&SessionDaxStreams::created)),
        center.addObserver("AudioStreamDeleted", heard(&SessionDaxStreams::removed)),
    };
    return streams;
}

SessionDaxStreams::SessionDaxStreams(std::weak_ptr<ClientSession> session)
    : session_(std::move(session)) {}

SessionDaxStreams::~SessionDaxStreams() {
    for (const auto token : notifications_) {
        NotificationCenter::defaultCenter().removeObserver(token);
    }
    for (auto& [stream, token] : unplaced_) {
        stream->removeObserver(token);
    }
}

bool SessionDaxStreams::ofOpenRadio(const DAXAudio& stream) const {
    const auto session = session_.lock();
    const auto link = stream.radio();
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
    unplaced_[stream] = stream->addObserver("daxChannel", [weak, weakStream](const Change&) {
        DispatchQueue::main()->async([weak, weakStream] {
            const auto self = weak.lock();
            const auto told = weakStream.lock();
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
