#pragma once
// When the operator last tuned a slice, as the logger's tuning reads it before it retunes. The
// tuning room keeps it and answers; tests answer in a line. Main thread only.
#include <chrono>

namespace vm {

class LastTuning {
public:
    using Date = std::chrono::system_clock::time_point;

    virtual ~LastTuning() = default;

    virtual Date timeOfLastTuning() const = 0;
};

}  // namespace vm
