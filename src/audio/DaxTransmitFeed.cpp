#include "audio/DaxTransmitFeed.h"

#include "audio/DAXAudio.h"

namespace vm {

void DaxTransmitFeed::setStream(std::shared_ptr<DAXAudio> stream) {
    std::lock_guard lock(mutex_);
    stream_ = std::move(stream);
}

std::shared_ptr<DAXAudio> DaxTransmitFeed::stream() const {
    std::lock_guard lock(mutex_);
    return stream_.lock();
}

void DaxTransmitFeed::capture(const float* in, std::uint32_t frames) {
    if (const auto target = stream()) {
        target->streamSend(in, frames);
        sent_.fetch_add(frames);
    }
}

}  // namespace vm
