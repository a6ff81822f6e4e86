#include "platform/core/SaveSoon.h"

#include "platform/core/DispatchQueue.h"

#include <utility>

namespace vm {

struct SaveSoon::State {
    std::chrono::milliseconds delay;
    std::function<void()> save;
    bool unsaved = false;    // changed since the last save
    bool scheduled = false;  // a delayed look is on the main queue
    bool listed = false;     // among the saves waiting for saveAllNow
    DispatchClock::time_point lastChange{};
};

SaveSoon::SaveSoon(std::chrono::milliseconds delay, std::function<void()> save)
    : state_(std::make_shared<State>(State{delay, std::move(save)})) {}

SaveSoon::~SaveSoon() = default;

std::vector<std::weak_ptr<SaveSoon::State>>& SaveSoon::waiting() {
    // Never destroyed: a window may be destroyed, and drop its save, as late as the process ends.
    static auto* const saves = new std::vector<std::weak_ptr<State>>();
    return *saves;
}

void SaveSoon::changed() {
    state_->unsaved = true;
    state_->lastChange = DispatchClock::now();
    if (!state_->listed) {
        // The saves gone or done leave the list as another joins it.
        auto& saves = waiting();
        std::erase_if(saves, [](const auto& save) {
            const auto state = save.lock();
            if (state && !state->unsaved) {
                state->listed = false;
            }
            return !state || !state->listed;
        });
        state_->listed = true;
        saves.push_back(state_);
    }
    if (state_->scheduled) {
        return;  // the waiting look goes by the time of the last change
    }
    state_->scheduled = true;
    std::weak_ptr<State> weak = state_;
    DispatchQueue::main()->after(state_->delay, [weak] { settle(weak); });
}

void SaveSoon::saveAllNow() {
    // A save may change what another saves: the list is walked as it stands.
    const auto saves = std::exchange(waiting(), {});
    for (const auto& save : saves) {
        const auto state = save.lock();
        if (!state) {
            continue;
        }
        state->listed = false;
        if (state->unsaved) {
            state->unsaved = false;
            state->save();
        }
    }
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
