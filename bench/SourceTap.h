#pragma once
// What the program's source gave the sound server: a feed between the DAX feed and the stream
// that hands every call on and keeps the left channel of each period rendered, from keep() on, up
// to the room made for it when it was made (nothing is allocated on the real-time thread). Set
// beside a recording of the same source, it tells what the source gave from what the graph and the
// recorder lost on the way.
#include "platform/audio/SoundServer.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace vm::bench {

class SourceTap : public SoundSourceFeed {
public:
    SourceTap(std::shared_ptr<SoundSourceFeed> feed, std::size_t frames, std::uint32_t channels)
        : feed_(std::move(feed)), kept_(frames), channels_(channels) {}

    double render(float* out, std::uint32_t frames) override {
        const double rate = feed_->render(out, frames);
        if (keeping_.load()) {
            std::size_t at = count_.load();
            for (std::uint32_t i = 0; i < frames && at < kept_.size(); ++i) {
                kept_[at++] = out[std::size_t(i) * channels_];
            }
            count_.store(at);
        }
        return rate;
    }
    void restarted() override { feed_->restarted(); }
    void cyclesMissed(double seconds) override { feed_->cyclesMissed(seconds); }
    void periodWithheld() override { feed_->periodWithheld(); }

    void keep() { keeping_.store(true); }
    // What was kept so far; call once the source is no longer rendered into the tap's room, or
    // take a copy that may end mid-period.
    std::vector<float> kept() const {
        return {kept_.begin(), kept_.begin() + std::ptrdiff_t(count_.load())};
    }

private:
    const std::shared_ptr<SoundSourceFeed> feed_;
    std::vector<float> kept_;
    const std::uint32_t channels_;
    std::atomic<bool> keeping_{false};
    std::atomic<std::size_t> count_{0};
};

}  // namespace vm::bench
