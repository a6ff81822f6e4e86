#include "platform/core/SaveSoon.h"

#include "platform/core/DispatchQueue.h"

namespace vm {

struct SaveSoon::State {
    std::chrono::milliseconds delay;
    std::function<void()> save;
    bool unsaved = false;    // changed since the last save
    bool scheduled = false;  // a delayed look is on the main queue
    DispatchClock::time_point lastChange{};
};

SaveSoon::SaveSoon(std::chrono::milliseconds delay, std::function<void()> save)
    : state_(std::make_shared<State>(State{delay, std::move(save)})) {}

SaveSoon::~SaveSoon() = default;

void SaveSoon::changed() {
    state_->unsaved = true;
    state_->lastChange = DispatchClock::now();
    if (state_->scheduled) {
        return;  // the waiting look goes by the time of the last change
    }
    state_->scheduled = true;
    std::weak_ptr<State> weak = state_;
    DispatchQueue::main()->after(state_->delay, [weak] { settle(weak); });
}

bool SaveSoon::pending() const { return state_->unsaved; }

void SaveSoon::saved() { state_->unsaved = false; }

void SaveSoon::settle(const std::weak_ptr<State>& weak) {
    const std::shared_ptr<State> state = weak.lock();
    if (!state) {
        return;
    }
    const auto due = state->lastChange + state->delay;
    if (state->unsaved && DispatchClock::now() < due) {
        DispatchQueue::main()->after(due - DispatchClock::now(), [weak] { settle(weak); });
        return;
    }
    state->scheduled = false;
    if (state->unsaved) {
        state->unsaved = false;
        state->save();
    }
}

}  // namespace vm
