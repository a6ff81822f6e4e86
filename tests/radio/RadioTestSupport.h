#pragma once
// Test helpers for the radio session: a delegate that records the connection states it hears (on
// the main queue, which the tests drain), a reply receiver that records what reaches it (on the
// session's queue), and recorders of notifications and of the session's events delivered on the
// main queue.
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "radio/Radio.h"
#include "radio/RadioEvents.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vm::test {

struct StateRecorder : RadioDelegate {
    std::vector<std::uint32_t> states;  // main thread only
    std::vector<std::shared_ptr<Radio>> from;

    void radioConnectionStateChange(const std::shared_ptr<Radio>& radio,
                                    std::uint32_t state) override {
        EXPECT_TRUE(isMainThread());
        states.push_back(state);
        from.push_back(radio);
    }
    bool saw(std::uint32_t state) const {
        return std::find(states.begin(), states.end(), state) != states.end();
    }
};

struct ReplyRecorder : RadioDelegate {
    void radioCommandResponse(std::uint32_t seqNum, const std::string& response) override {
        std::lock_guard lock(mutex);
        replies.emplace_back(seqNum, response);
    }
    std::vector<std::pair<std::uint32_t, std::string>> received() const {
        std::lock_guard lock(mutex);
        return replies;
    }

    mutable std::mutex mutex;
    std::vector<std::pair<std::uint32_t, std::string>> replies;
};

// What was logged, without the farewell of sessions (of earlier tests, too) that go away on their
// own queue.
inline std::vector<std::string> loggedLines(const LogCapture& capture) {
    auto lines = capture.lines();
    std::erase(lines, "Radio:dealloc completed");
    return lines;
}

inline bool waitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return runMainUntil(done, timeout);
}

// A copy of what a guarded collection of the session holds now.
template <class C>
C contents(const std::shared_ptr<Guarded<C>>& collection) {
    return collection->with([](const C& items) { return items; });
}

// What a recorder heard on the main queue: each name with its object, in order.
class HeardOnMain {
public:
    struct Seen {
        std::string name;
        std::shared_ptr<void> object;
    };
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& s : seen()) {
            out.push_back(s.name);
        }
        return out;
    }

protected:
    void heard(std::string name, std::shared_ptr<void> object) {
        EXPECT_TRUE(isMainThread());
        std::lock_guard lock(mutex_);
        seen_.push_back({std::move(name), std::move(object)});
    }

private:
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

// Notifications of the given names, in the order the main queue delivered them.
class NotificationRecorder : public HeardOnMain {
public:
    explicit NotificationRecorder(std::vector<std::string> names) {
        for (auto& name : names) {
            tokens_.push_back(NotificationCenter::defaultCenter().addObserver(
                std::move(name), nullptr, nullptr,
                [this](const Notification& note) { heard(note.name, note.object); }));
        }
    }
    ~NotificationRecorder() {
        for (const auto token : tokens_) {
            NotificationCenter::defaultCenter().removeObserver(token);
        }
    }

private:
    std::vector<NotificationCenter::Token> tokens_;
};

// A profile answer and a profile change by the names they are known by: "RadioGlobalProfileLoaded"
// ... "RadioMicProfileSaved", "GlobalProfileCreated" ... "MicProfileDeleted".
inline std::string profileKindName(ProfileKind kind, bool transmitAsTx) {
    switch (kind) {
        case ProfileKind::global: return "Global";
        case ProfileKind::transmit: return transmitAsTx ? "Tx" : "Transmit";
        case ProfileKind::mic: return "Mic";
    }
    return "";
}
inline std::string profileAnswerName(const ProfileAnswer& answer) {
    return "Radio" + profileKindName(answer.kind, false) + "Profile" +
           (answer.saved ? "Saved" : "Loaded");
}
inline std::string profileChangeName(const ProfileChange& change) {
    const char* what = change.what == ProfileChange::What::created   ? "Created"
                       : change.what == ProfileChange::What::updated ? "Updated"
                                                                     : "Deleted";
    return profileKindName(change.kind, true) + "Profile" + what;
}

// The session's events heard on the main queue, by the names the log lines use for them
// ("SliceCreated", "SliceDeleted", "xvtrAdded", "com.velmorasoftware.doro.tnf_created",
// "AudioStreamCreated", "AudioStreamDeleted"), in the order they were told.
class RadioEventRecorder : public HeardOnMain {
public:
    RadioEventRecorder(Radio& radio, const std::vector<std::string>& names) {
        RadioEvents& events = radio.events();
        for (const auto& name : names) {
            if (name == "SliceCreated") {
                listen(name, events.sliceCreated);
            } else if (name == "SliceDeleted") {
                listen(name, events.sliceDeleted);
            } else if (name == "xvtrAdded") {
                listen(name, events.xvtrReported);
            } else if (name == "com.velmorasoftware.doro.tnf_created") {
                listen(name, events.tnfCreated);
            } else if (name == "AudioStreamCreated") {
                listen(name, events.daxStreamCreated);
            } else if (name == "AudioStreamDeleted") {
                listen(name, events.daxStreamDeleted);
            } else {
                ADD_FAILURE() << "no event is told as " << name;
            }
        }
    }

private:
    template <class T>
    void listen(const std::string& name, Event<std::shared_ptr<T>>& event) {
        subscriptions_.push_back(event.subscribe(
            [this, name](const std::shared_ptr<T>& object) { heard(name, object); }));
    }

    std::vector<EventSubscription> subscriptions_;
};

}  // namespace vm::test
