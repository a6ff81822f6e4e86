#pragma once
// What the program's source gave the sound server: a feed between the DAX feed and the stream
// that hands every call on and keeps the left channel of each period rendered, from keep() on, up
// to the room made for it when it was made (nothing is allocated on the real-time thread). Set
// beside a recording of the same source, it tells what the source gave from what the graph and the
// recorder lost on the way. It also keeps each call: when it came, the frames asked for, what the
// ring held before it and the frames the radio's packets had brought so far, and the calls where
// the source withheld its period; calls() prints those around a moment.
#include "audio/DaxReceiveFeed.h"
#include "platform/audio/SoundServer.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace vm::bench {

class SourceTap : public SoundSourceFeed {
public:
    struct Call {
        std::chrono::steady_clock::time_point at;
        std::uint32_t frames = 0;  // 0: withheld
        std::uint32_t fill = 0;
        std::uint64_t received = 0;
        double missed = 0;  // seconds the graph passed over before it
    };

    SourceTap(std::shared_ptr<DaxReceiveFeed> feed, std::size_t frames)
        : feed_(std::move(feed)), kept_(frames), calls_(frames / 64 + 16) {}

    double render(float* out, std::uint32_t frames) override {
        note(frames);
        const double rate = feed_->render(out, frames);
        if (keeping_.load()) {
            std::size_t at = count_.load();
            for (std::uint32_t i = 0; i < frames && at < kept_.size(); ++i) {
                kept_[at++] = out[std::size_t(i) * DaxReceiveFeed::kChannels];
            }
            count_.store(at);
        }
        return rate;
    }
    void restarted() override { feed_->restarted(); }
    void cyclesMissed(double seconds) override {
        missed_ = seconds;
        feed_->cyclesMissed(seconds);
    }
    void periodWithheld() override {
        note(0);
        feed_->periodWithheld();
    }

    void keep() { keeping_.store(true); }
    // What was kept so far; call once the source is no longer rendered into the tap's room, or
    // take a copy that may end mid-period.
    std::vector<float> kept() const {
        return {kept_.begin(), kept_.begin() + std::ptrdiff_t(count_.load())};
    }
    // The calls from `from` to `to` on the machine's clock, one a line on standard error.
    void printCalls(std::chrono::steady_clock::time_point from,
                    std::chrono::steady_clock::time_point to,
                    std::chrono::steady_clock::time_point origin) const {
        const std::size_t count = callCount_.load();
        for (std::size_t i = 0; i < count; ++i) {
            const Call& call = calls_[i];
            if (call.at >= from && call.at <= to) {
                std::fprintf(stderr,
                             "call at %.4f s: %u frames, ring %u, radio's frames %llu, passed "
                             "over %.1f ms before\n",
                             std::chrono::duration<double>(call.at - origin).count(), call.frames,
                             call.fill, (unsigned long long)call.received, call.missed * 1000);
            }
        }
    }

    // When the calls that found the ring short of their period came.
    std::vector<std::chrono::steady_clock::time_point> shortCalls() const {
        std::vector<std::chrono::steady_clock::time_point> found;
        for (std::size_t i = 0; i < callCount_.load(); ++i) {
            if (calls_[i].frames > 0 && calls_[i].fill < calls_[i].frames) {
                found.push_back(calls_[i].at);
            }
        }
        return found;
    }

private:
    void note(std::uint32_t frames) {
        if (!keeping_.load()) {
            return;
        }
        if (const std::size_t at = callCount_.load(); at < calls_.size()) {
            calls_[at] = {std::chrono::steady_clock::now(), frames, feed_->fillFrames(),
                          feed_->framesReceived(), missed_};
            callCount_.store(at + 1);
        }
        missed_ = 0;
    }

    const std::shared_ptr<DaxReceiveFeed> feed_;
    std::vector<float> kept_;
    std::vector<Call> calls_;
    double missed_ = 0;  // the real-time thread's
    std::atomic<bool> keeping_{false};
    std::atomic<std::size_t> count_{0};
    std::atomic<std::size_t> callCount_{0};
};

}  // namespace vm::bench
