#pragma once
// Named notifications inside the process: a name, the object it concerns and user information.
// An observer is called synchronously on the poster's thread, or, when it gave a queue, by a task
// on that queue. An observer removed before a delivery runs is not called.
#include "platform/core/DispatchQueue.h"
#include "platform/core/Mutex.h"

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vm {

struct Notification {
    std::string name;
    std::shared_ptr<void> object;
    std::map<std::string, std::any> userInfo;
};

class NotificationCenter {
public:
    using Token = std::uint64_t;
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // An empty name observes every name; a null object observes every object.
    Token addObserver(std::string name, const void* object, DispatchQueuePtr queue,
                      Handler handler);
    Token addObserver(std::string name, Handler handler) {
        return addObserver(std::move(name), nullptr, nullptr, std::move(handler));
    }
    // Removing twice, or a token that was never given, does nothing.
    void removeObserver(Token token);

    void post(const Notification& notification);
    void post(std::string name, std::shared_ptr<void> object = nullptr,
              std::map<std::string, std::any> userInfo = {});

private:
    struct Entry {
        Token token;
        std::string name;
        const void* object;
        DispatchQueuePtr queue;
        std::shared_ptr<Handler> handler;
        std::shared_ptr<std::atomic<bool>> alive;
    };

    Mutex mutex_;
    std::vector<Entry> entries_;
    Token next_ = 1;
};

// Observes `name` in the default center: the handler of `target` is called on the main queue with
// each notification of the name, while `target` lives.
template <typename Target>
NotificationCenter::Token observeOnMain(const char* name, std::weak_ptr<Target> target,
                                        void (Target::*handler)(const Notification&)) {
    return NotificationCenter::defaultCenter().addObserver(
        name, nullptr, DispatchQueue::main(),
        [target = std::move(target), handler](const Notification& notification) {
            if (auto self = target.lock()) {
                ((*self).*handler)(notification);
            }
        });
}

}  // namespace vm
