/*
 * Hands the audio played into the DAX transmit sink to the radio's DAX stream, and only while this
 * client transmits. setRadio watches five of the radio's properties, and each change runs
 * follow(), which decides under mutex_ whether the feed is open. On opening, follow() resets the
 * buffer and resumes the sender. On closing, it takes sending_, flushes the buffer into the stream
 * and pauses the sender. While open, capture repairs each sample and writes it into the buffer on
 * the real-time thread, and tick sends what is due on the sender thread; report logs the repairs,
 * called from both under sending_.
 */
#include "audio/DaxTransmitFeed.h"

#include "audio/DAXAudio.h"
#include "platform/core/Log.h"
#include "platform/core/RealTime.h"
#include "radio/RadioState.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace vm {

namespace {

// Frames repaired and kept at a time (stereo), on the sound server's thread's stack.
constexpr std::uint32_t kChunkFrames = 256;
// A repair count that arrives within this time of the last log line waits and goes out in a later
// line.
constexpr auto kReportInterval = std::chrono::seconds(1);
// The sender's period: a packet's time at the radio's rate.
constexpr auto kSendInterval =
    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(
        double(DaxTransmitBuffer::kPacketFrames) / DAXAudio::kSampleRate));

// The radio's interlock states in which it is keyed, about to key or about to unkey.
bool keyed(Number interlockState) {
    return interlockState == 4 || interlockState == 5 || interlockState == 9;
}

// The radio's interlock reports it keyed for this client.
bool keyedForUs(const RadioState& radio) {
    const Text own = radio.clientHandle();
    const Text keyer = radio.txClientHandle();
    // A missing or empty handle of our own never matches, so two absent handles are not taken for
    // this client.
    return keyed(radio.interlockState()) && own && !own->empty() && keyer && *keyer == *own;
}

}  // namespace

DaxTransmitFeed::DaxTransmitFeed()
    : buffer_(DAXAudio::kSampleRate),
      sender_("dax-tx-sender", kSendInterval, realtime::kSenderPriority, [this] { tick(); }) {}

DaxTransmitFeed::~DaxTransmitFeed() {
    // Observers are removed only while the radio still lives; each callback holds a weak pointer
    // to the feed, so one that comes after destruction does nothing.
    if (const auto radio = radio_.lock()) {
        for (const auto token : watches_) {
            radio->removeObserver(token);
        }
    }
}

void DaxTransmitFeed::setStream(std::shared_ptr<DAXAudio> stream) {
    std::lock_guard lock(mutex_);
    // Kept apart from stream_ so that capture, on the real-time thread, can test for a stream
    // without taking mutex_.
    hasStream_.store(stream != nullptr);
    stream_ = std::move(stream);
}

std::shared_ptr<DAXAudio> DaxTransmitFeed::stream() const {
    std::lock_guard lock(mutex_);
    return stream_.lock();
}

void DaxTransmitFeed::setRadio(const std::shared_ptr<RadioState>& radio) {
    std::shared_ptr<RadioState> previous;
    std::vector<Observable::Token> tokens;
    {
        std::lock_guard lock(mutex_);
        previous = radio_.lock();
        if (radio == previous) {
            return;
        }
        radio_ = radio;
        // The old tokens are taken under the lock and removed outside it; the observers' callbacks
        // lock mutex_ through follow(), and the new ones are added outside it too.
        tokens = std::exchange(watches_, {});
    }
    if (previous) {
        for (const auto token : tokens) {
            previous->removeObserver(token);
        }
    }
    if (radio) {
        std::vector<Observable::Token> added;
        for (const char* key :
             {"txState", "txDaxEnabled", "interlockState", "txClientHandle", "clientHandle"}) {
            // weak_from_this() is empty unless the feed is owned by a shared_ptr, and then these
            // callbacks never reach follow().
            added.push_back(radio->addObserver(key, [weak = weak_from_this()](const Change&) {
                if (const auto self = weak.lock()) {
                    self->follow();
                }
            }));
        }
        std::lock_guard lock(mutex_);
        watches_ = std::move(added);
    }
    // Applies the current state at once rather than waiting for the next change; with a null radio
    // this closes the feed.
    follow();
}

void DaxTransmitFeed::follow() {
    // Under the lock, so that two changes reported on two threads cannot store their results in
    // the other order.
    std::lock_guard lock(mutex_);
    const auto radio = radio_.lock();
    bool open = false;
    if (radio) {
        const bool keyedHere = radio->txState().value_or(0) != 0;
        // Tracing an unkey: this program keyed (txState nonzero), so open; it unkeys (txState 0
        // while keyedHere_ was true), so unkeyedHere_ is set; the interlock, still reporting keyed
        // for us, cannot reopen the feed until it has been seen unkeyed, which clears the flag.
        if (keyedHere_ && !keyedHere) {
            unkeyedHere_ = true;
        }
        if (!keyed(radio->interlockState())) {
            unkeyedHere_ = false;
        }
        keyedHere_ = keyedHere;
        open = radio->txDaxEnabled().value_or(0) != 0 &&
               (keyedHere || (!unkeyedHere_ && keyedForUs(*radio)));
    } else {
        keyedHere_ = false;
        unkeyedHere_ = false;
    }
    // report() runs here under sending_ because its logged counts and time are shared with tick.
    if (!open && open_.load()) {
        // Waits for frames being handed on; what is held goes at once, and nothing after it.
        std::lock_guard sending(sending_);
        open_.store(false);
        report();
        const auto target = stream_.lock();
        buffer_.flush([&](const float* frames, std::uint32_t count) {
            // With no stream left, the callback takes nothing and returns 0.
            return target ? std::uint32_t(target->streamSend(frames, count)) : 0u;
        });
        sender_.pause();
        return;
    }
    // open_ becomes true only after the reset, so capture never writes into what the last
    // transmission left behind.
    if (open && !open_.load()) {
        {
            std::lock_guard sending(sending_);
            buffer_.reset();
            open_.store(true);
        }
        sender_.resume();
    }
}

void DaxTransmitFeed::tick() {
    // The stream is fetched, which takes mutex_, before sending_ is taken, keeping the same lock
    // order as follow() and so avoiding a deadlock between the two.
    const auto target = stream();
    std::lock_guard sending(sending_);
    if (!open_.load() || !target) {
        return;
    }
    report();
    buffer_.send(DispatchClock::now(), [&](const float* frames, std::uint32_t count) {
        return std::uint32_t(target->streamSend(frames, count));
    });
}

void DaxTransmitFeed::capture(const float* in, std::uint32_t frames, std::uint32_t cycle) {
    if (!open_.load() || !hasStream_.load()) {
        return;
    }
    std::array<float, 2 * kChunkFrames> chunk;
    // Frames are stereo, two samples each; 600 frames go as chunks of 256, 256 and 88, each
    // repaired into the stack array without allocating.
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = std::min(frames - done, kChunkFrames);
        repair(in + 2 * std::size_t(done), chunk.data(), 2 * n);
        buffer_.write(chunk.data(), n, cycle);
        done += n;
    }
}

void DaxTransmitFeed::cyclesMissed(double seconds) {
    if (open_.load()) {
        stalls_.fetch_add(1);
        // The stall's length is turned into frames at the radio's rate and rounded to the nearest
        // frame.
        missed_.fetch_add(std::uint64_t(std::llround(seconds * DAXAudio::kSampleRate)));
    }
}

void DaxTransmitFeed::repair(const float* in, float* out, std::uint32_t samples) {
    std::uint64_t notFinite = 0, outOfRange = 0;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const float sample = in[i];
        // NaN and infinities become 0; a finite 1.5 becomes 1.0 and -3 becomes -1.0.
        if (!std::isfinite(sample)) {
            out[i] = 0.0f;
            ++notFinite;
        } else if (sample > 1.0f || sample < -1.0f) {
            out[i] = std::clamp(sample, -1.0f, 1.0f);
            ++outOfRange;
        } else {
            out[i] = sample;
        }
    }
    // Counted locally and added once per call, so there is one atomic add per chunk and not one
    // per sample.
    if (notFinite != 0) {
        notFinite_.fetch_add(notFinite);
    }
    if (outOfRange != 0) {
        outOfRange_.fetch_add(outOfRange);
    }
}

void DaxTransmitFeed::report() {
    // Only what the last line has not yet logged: with 3 logged and 8 counted, this line gives 5.
    const std::uint64_t notFinite = notFinite_.load() - notFiniteLogged_;
    const std::uint64_t outOfRange = outOfRange_.load() - outOfRangeLogged_;
    if (notFinite == 0 && outOfRange == 0) {
        return;
    }
    const auto now = DispatchClock::now();
    // Within a second of the last line nothing is logged; the counts keep growing and go out
    // together in a later line.
    if (lastReport_ && now - *lastReport_ < kReportInterval) {
        return;
    }
    log("DaxTransmitFeed:capture:[{}] samples not finite sent as silence, [{}] held at full scale",
        notFinite, outOfRange);
    notFiniteLogged_ += notFinite;
    outOfRangeLogged_ += outOfRange;
    lastReport_ = now;
}

}  // namespace vm
