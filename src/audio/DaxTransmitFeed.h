#pragma once
// What programs play into the sound server's DAX transmit sink, on its way to the radio: handed
// to the DAX stream of the transmit slice's channel (which sends it as DAX transmit packets) while
// one is set, else dropped.
//
// Threads: capture on the sound server's thread; setStream from any thread.
#include "platform/audio/SoundServer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vm {

class DAXAudio;

class DaxTransmitFeed : public SoundSinkFeed {
public:
    void setStream(std::shared_ptr<DAXAudio> stream);
    std::shared_ptr<DAXAudio> stream() const;

    void capture(const float* in, std::uint32_t frames) override;

    // Frames handed to a stream so far.
    std::uint64_t framesSent() const { return sent_.load(); }

private:
    mutable std::mutex mutex_;
    std::weak_ptr<DAXAudio> stream_;
    std::atomic<std::uint64_t> sent_{0};
};

}  // namespace vm
