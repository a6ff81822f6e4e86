#pragma once
// A client session over a radio the test opened itself, bound as the GUI client, that lists this
// client's slices as the radio reports them (on the main queue), its DAX streams, profile answers
// and transverter reports, as the session controller would: for rooms that read the session in
// tests without the whole program.
#include "objects/Slice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Event.h"
#include "radio/Radio.h"
#include "radio/RadioEvents.h"
#include "session/ClientSession.h"
#include "session/SessionDaxStreams.h"
#include "session/SessionRadioReports.h"

#include <memory>

namespace vm::test {

class ListedSession {
public:
    explicit ListedSession(std::shared_ptr<Radio> radio)
        : daxStreams_(SessionDaxStreams::create(session, radio)), radioReports_(session, radio) {
        if (radio) {
            const std::weak_ptr<ClientSession> weak = session;
            created_ = radio->events().sliceCreated.subscribe(
                [weak](const std::shared_ptr<Slice>& slice) {
                    const auto listed = weak.lock();
                    if (listed && listed->isOpen() && slice) {
                        listed->addSlice(slice);
                    }
                },
                DispatchQueue::main());
            deleted_ = radio->events().sliceDeleted.subscribe(
                [weak](const std::shared_ptr<Slice>& slice) {
                    if (const auto listed = weak.lock(); listed && slice) {
                        listed->removeSlice(slice->thisSliceNumber());
                    }
                },
                DispatchQueue::main());
        }
        session->open(std::move(radio));
        session->setConnectionState(kStateConnectedAsGui);
    }
    ListedSession(const ListedSession&) = delete;
    ListedSession& operator=(const ListedSession&) = delete;

    const std::shared_ptr<ClientSession> session = std::make_shared<ClientSession>();

private:
    EventSubscription created_, deleted_;
    const std::shared_ptr<SessionDaxStreams> daxStreams_;
    const SessionRadioReports radioReports_;
};

}  // namespace vm::test
