#pragma once
// A notice to the user outside the windows: a title and a text. The rooms that tell the user
// something are handed one; UserNotifications shows them through the desktop, tests record them.
// Called on the main thread.
#include <string>

namespace vm {

class UserNotice {
public:
    virtual ~UserNotice() = default;

    virtual void show(const std::string& title, const std::string& text) = 0;
};

}  // namespace vm
