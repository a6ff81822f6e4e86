#pragma once
// Slices a capture callback could not keep: counted on the capture thread and told by the thread
// that works on the captured audio. The capture callback runs on the sound server's real-time
// thread, where a log line (formatting, the time zone's lock, a write to the debug log) would hold
// up the server's whole cycle.
#include <atomic>
#include <cstdint>
#include <optional>

namespace vm {

class CaptureDrops {
public:
    // Capture thread: a slice of `frames` frames was dropped. Two atomic stores, nothing more.
    void note(std::uint32_t frames) {
        lastFrames_.store(frames, std::memory_order_relaxed);
        count_.fetch_add(1, std::memory_order_release);
    }
    // The working thread: the size of the last slice dropped since the last call, if one was.
    std::optional<std::uint32_t> take() {
        if (count_.exchange(0, std::memory_order_acquire) == 0) {
            return std::nullopt;
        }
        return lastFrames_.load(std::memory_order_relaxed);
    }

private:
    std::atomic<std::uint32_t> count_{0};
    std::atomic<std::uint32_t> lastFrames_{0};
};

}  // namespace vm
