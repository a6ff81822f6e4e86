#pragma once
// A RadioLink for tests of the radio's objects without a session: it records every command they
// send, and answers nothing.
#include "radio/RadioLink.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vm::test {

// A session that records what its objects send, and answers nothing.
class RecordingLink : public RadioLink {
public:
    void commandToRadio(const std::string& command) override {
        std::lock_guard lock(mutex_);
        commands_.push_back(command);
    }
    std::optional<std::uint32_t> commandToRadio(const std::string& command,
                                                std::weak_ptr<RadioDelegate> notify) override {
        std::lock_guard lock(mutex_);
        commands_.push_back(command);
        receivers_.push_back(std::move(notify));
        return static_cast<std::uint32_t>(commands_.size());
    }
    std::shared_ptr<RadioInstance> radioRecord() const override { return record_; }
    int logLevel() const override { return 0; }
    // The display objects use nothing of the session's audio.
    void txStreamPacket(const Bytes&) override {}
    std::shared_ptr<Slice> sliceAt(int) const override { return nullptr; }
    void cmdNewAudioStream(int) override {}
    void cmdNewAudioStreamV3(int) override {}
    void cmdRemoveAudioStreamHandler(const std::shared_ptr<DAXAudio>&) override {}

    std::vector<std::string> commands() const {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    std::vector<std::weak_ptr<RadioDelegate>> receivers() const {
        std::lock_guard lock(mutex_);
        return receivers_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> commands_;
    std::vector<std::weak_ptr<RadioDelegate>> receivers_;
    std::shared_ptr<RadioInstance> record_ = std::make_shared<RadioInstance>();
};

}  // namespace vm::test
