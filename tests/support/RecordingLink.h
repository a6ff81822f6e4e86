#pragma once
// A RadioLink for tests of the radio's objects without a session: it records the commands they
// send, and answers nothing. A long run (a fuzz target's) gives it a window: it then keeps only
// the last `window` commands and counts the rest, so recording costs the same after a million
// commands as after ten.
#include "radio/RadioLink.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vm::test {

// A session that records what its objects send, and answers nothing.
class RecordingLink : public RadioLink {
public:
    explicit RecordingLink(std::size_t window = std::numeric_limits<std::size_t>::max())
        : window_(window) {}

    void commandToRadio(const std::string& command) override {
        std::lock_guard lock(mutex_);
        record(command);
    }
    std::optional<std::uint32_t> commandToRadio(const std::string& command,
                                                std::weak_ptr<RadioDelegate> notify) override {
        std::lock_guard lock(mutex_);
        record(command);
        receivers_.push_back(std::move(notify));
        if (receivers_.size() > window_) {
            receivers_.pop_front();
        }
        return static_cast<std::uint32_t>(recorded_);
    }
    std::shared_ptr<RadioInstance> radioRecord() const override { return record_; }
    int logLevel() const override { return 0; }
    // The display objects use nothing of the session's audio.
    bool txStreamPacket(const Bytes&) override { return true; }
    std::shared_ptr<Slice> sliceAt(int) const override { return nullptr; }
    void cmdNewAudioStream(int) override {}
    void cmdNewAudioStreamV3(int) override {}
    void cmdRemoveAudioStreamHandler(const std::shared_ptr<DAXAudio>&) override {}

    // The commands kept (all of them without a window), oldest first.
    std::vector<std::string> commands() const {
        std::lock_guard lock(mutex_);
        return {commands_.begin(), commands_.end()};
    }
    // How many were ever sent.
    std::size_t recorded() const {
        std::lock_guard lock(mutex_);
        return recorded_;
    }
    // Those sent after the first `count`, as far as the window still holds them.
    std::vector<std::string> commandsSince(std::size_t count) const {
        std::lock_guard lock(mutex_);
        const std::size_t dropped = recorded_ - commands_.size();
        const std::size_t from = count > dropped ? count - dropped : 0;
        return {commands_.begin() + std::ptrdiff_t(std::min(from, commands_.size())),
                commands_.end()};
    }
    std::vector<std::weak_ptr<RadioDelegate>> receivers() const {
        std::lock_guard lock(mutex_);
        return {receivers_.begin(), receivers_.end()};
    }

private:
    void record(const std::string& command) {
        ++recorded_;
        commands_.push_back(command);
        if (commands_.size() > window_) {
            commands_.pop_front();
        }
    }

    const std::size_t window_;
    mutable std::mutex mutex_;
    std::size_t recorded_ = 0;
    std::deque<std::string> commands_;
    std::deque<std::weak_ptr<RadioDelegate>> receivers_;
    std::shared_ptr<RadioInstance> record_ = std::make_shared<RadioInstance>();
};

}  // namespace vm::test
