#pragma once
// What the profile room needs of the application's controller: whether the program's start-up has
// completed, and the debug switch. Main thread only.

namespace vm {

class ProfileHost {
public:
    virtual ~ProfileHost() = default;

    virtual bool launchComplete() const = 0;
    virtual bool debugEnabled() const = 0;
};

}  // namespace vm
