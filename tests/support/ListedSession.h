#pragma once
// A client session over a radio the test opened itself, bound as the GUI client, that lists this
// client's slices as the radio reports them (on the main queue), its DAX streams, profile answers
// and transverter reports, as the session controller would: for rooms that read the session in
// tests without the whole program.
#include "objects/Slice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "radio/Radio.h"
#include "session/ClientSession.h"
#include "session/SessionDaxStreams.h"
#include "session/SessionRadioReports.h"

#include <memory>

namespace vm::test {

class ListedSession {
public:
    explicit ListedSession(std::shared_ptr<Radio> radio) {
        session->open(std::move(radio));
        session->setConnectionState(kStateConnectedAsGui);
        auto& center = NotificationCenter::defaultCenter();
        const std::weak_ptr<ClientSession> weak = session;
        created_ = center.addObserver(
            "SliceCreated", nullptr, DispatchQueue::main(), [weak](const Notification& note) {
                const auto listed = weak.lock();
                if (listed && listed->isOpen() && note.object) {
                    listed->addSlice(std::static_pointer_cast<Slice>(note.object));
                }
            });
        deleted_ = center.addObserver(
            "SliceDeleted", nullptr, DispatchQueue::main(), [weak](const Notification& note) {
                if (const auto listed = weak.lock(); listed && note.object) {
                    listed->removeSlice(
                        std::static_pointer_cast<Slice>(note.object)->thisSliceNumber());
                }
            });
    }
    ~ListedSession() {
        NotificationCenter::defaultCenter().removeObserver(created_);
        NotificationCenter::defaultCenter().removeObserver(deleted_);
    }
    ListedSession(const ListedSession&) = delete;
    ListedSession& operator=(const ListedSession&) = delete;

    const std::shared_ptr<ClientSession> session = std::make_shared<ClientSession>();

private:
    NotificationCenter::Token created_ = 0, deleted_ = 0;
    const std::shared_ptr<SessionDaxStreams> daxStreams_ = SessionDaxStreams::create(session);
    const SessionRadioReports radioReports_{session};
};

}  // namespace vm::test
