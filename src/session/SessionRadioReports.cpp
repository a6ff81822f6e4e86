#include "session/SessionRadioReports.h"

#include "platform/core/DispatchQueue.h"
#include "radio/Radio.h"
#include "radio/Xvtr.h"
#include "session/ClientSession.h"

#include <any>
#include <utility>

namespace vm {

namespace {

using Kind = ProfileAnswer::Kind;

struct ProfileReport {
    const char* name;
    Kind kind;
    bool saved;
};

constexpr ProfileReport kProfileReports[] = {
    {"RadioGlobalProfileLoaded", Kind::global, false},
    {"RadioGlobalProfileSaved", Kind::global, true},
    {"RadioTransmitProfileLoaded", Kind::transmit, false},
    {"RadioTransmitProfileSaved", Kind::transmit, true},
    {"RadioMicProfileLoaded", Kind::mic, false},
    {"RadioMicProfileSaved", Kind::mic, true},
};

// The radio's result in the answer; an answer without one reads as done.
int resultOf(const Notification& notification) {
    if (const auto found = notification.userInfo.find("result");
        found != notification.userInfo.end()) {
        if (const int* value = std::any_cast<int>(&found->second)) {
            return *value;
        }
    }
    return 0;
}

}  // namespace

SessionRadioReports::SessionRadioReports(std::weak_ptr<ClientSession> listed)
    : session_(std::move(listed)) {
    auto& center = NotificationCenter::defaultCenter();
    for (const ProfileReport& report : kProfileReports) {
        reports_.add(center.addObserver(
            report.name, nullptr, DispatchQueue::main(),
            [weak = session_, report](const Notification& notification) {
                const auto session = weak.lock();
                const std::shared_ptr<Radio> open = session ? session->radio() : nullptr;
                if (open && notification.object.get() == static_cast<const void*>(open.get())) {
                    session->profileAnswered({report.kind, report.saved, resultOf(notification)});
                }
            }));
    }
    reports_.add(center.addObserver(
        "xvtrAdded", nullptr, DispatchQueue::main(), [weak = session_](const Notification& note) {
            const auto session = weak.lock();
            if (session && session->radio() && note.object) {
                session->xvtrReported(std::static_pointer_cast<Xvtr>(note.object));
            }
        }));
}

}  // namespace vm
