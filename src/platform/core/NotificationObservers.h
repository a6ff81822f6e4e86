#pragma once
// Observers of the default notification center removed together: by `clear` and when their
// holder goes.
#include "platform/core/NotificationCenter.h"

#include <vector>

namespace vm {

class NotificationObservers {
public:
    NotificationObservers() = default;
    NotificationObservers(const NotificationObservers&) = delete;
    NotificationObservers& operator=(const NotificationObservers&) = delete;
    ~NotificationObservers() { clear(); }

    void add(NotificationCenter::Token token) { tokens_.push_back(token); }
    void clear() {
        for (const NotificationCenter::Token token : tokens_) {
            NotificationCenter::defaultCenter().removeObserver(token);
        }
        tokens_.clear();
    }

private:
    std::vector<NotificationCenter::Token> tokens_;
};

}  // namespace vm
