/*
 * Implements the shared core of the audio streams: one serial run queue per stream carries a
 * once-a-second statistics timer and the delivery of received frames. Receive-side code updates
 * atomic counters through acceptPacketCount and countReceived, sendPacket updates the transmit
 * ones, and rateCalculator turns them into the published properties. The timer and deliveries
 * capture only the weak self set by started(), so nothing runs for a stream no shared_ptr owns.
 * Each run-queue change goes through setRunQueue, which moves the timer onto the new queue.
 */
#include "audio/AudioStream.h"

#include "platform/core/CharacterSet.h"
#include "platform/core/Log.h"
#include "platform/core/Scanner.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace vm {

AudioStream::AudioStream(const std::string& queueLabel)
    : runQueue_(DispatchQueue::serial(queueLabel)) {}

AudioStream::~AudioStream() {
    // The timer holds the stream weakly; cancelling it here only ends its schedule.
    if (rateTimer_) {
        rateTimer_->cancel();
    }
}

// Until this runs self_ is empty, so a timer started earlier would fire but do nothing; restarting
// here captures the real owner.
void AudioStream::started(std::weak_ptr<AudioStream> self) {
    self_ = std::move(self);
    startRateTimer();
}

void AudioStream::setRadio(const std::shared_ptr<RadioLink>& radio) {
    radio_ = radio;
    if (radio) {
        debugLogLevel.set(radio->logLevel());
    }
}

DispatchQueuePtr AudioStream::runQueue() const {
    std::lock_guard lock(lock_);
    return runQueue_;
}

void AudioStream::setRunQueue(DispatchQueuePtr queue) {
    {
        std::lock_guard lock(lock_);
        runQueue_ = std::move(queue);
    }
    startRateTimer();
}

void AudioStream::ensureRunQueue(const std::string& label) {
    {
        std::lock_guard lock(lock_);
        if (runQueue_) {
            return;
        }
    }
    // The check and the store take the lock separately, because setRunQueue takes the lock itself
    // and restarts the timer.
    setRunQueue(DispatchQueue::serial(label));
}

void AudioStream::startRateTimer() {
    // Called before taking the lock, since stopRateTimer takes the same lock; any earlier timer is
    // cancelled so only one keeps firing.
    stopRateTimer();
    std::lock_guard lock(lock_);
    if (!runQueue_) {
        return;
    }
    rateTimer_ = DispatchSource::makeTimer(runQueue_);
    rateTimer_->setEventHandler([weak = self_] {
        if (const auto self = weak.lock()) {
            self->rateCalculator();
        }
    });
    // The first tick is immediate, then one every second, with 100 ms of leeway.
    rateTimer_->setTimer(DispatchClock::duration::zero(), std::chrono::seconds(1),
                         std::chrono::milliseconds(100));
    rateTimer_->resume();
}

void AudioStream::stopRateTimer() {
    // The timer is moved out under the lock but cancelled after releasing it.
    DispatchSourcePtr timer;
    {
        std::lock_guard lock(lock_);
        timer = std::move(rateTimer_);
    }
    if (timer) {
        timer->cancel();
    }
}

void AudioStream::rateCalculator() {
    const std::int64_t received = rcRxBytes_.load();
    const std::int64_t sent = rcTxBytes_.load();
    rxPackets.set(rcRxPackets_.load());
    txPackets.set(rcTxPackets_.load());
    lostPacketCount.set(rcLostPacketCount_.load());
    // The rate is the gain since the previous tick's published total: 6200 now against 5000
    // published gives 1200.
    rxRate.set(received - rxBytes());
    txRate.set(sent - txBytes());
    rxBytes.set(received);
    txBytes.set(sent);
    if (logsRates_ && debugLogLevel() >= 2) {
        log("rateCalculator:Rx: {}  RxR: {}  Lost:{}", rcRxPackets_.load(), rxRate(),
            rcLostPacketCount_.load());
    }
}

std::uint32_t AudioStream::intFromHexString(std::string_view text) {
    Scanner scan{std::string(text)};
    scan.setCharactersToBeSkipped(CharacterSet::fromString("#"));
    unsigned value = 0;
    return scan.scanHexInt(&value) ? value : 0;
}

Scanner AudioStream::wellFormedPairs(std::string_view text) {
    std::string pairs;
    std::size_t start = 0;
    // The <= lets the piece after the last blank, or the whole text when it has no blank, be read
    // as well.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view piece = text.substr(start, end - start);
        const std::size_t equals = piece.find('=');
        // One "=" with text on both sides: "a=1 b c=2=3 d=" keeps only "a=1".
        if (equals != piece.npos && equals > 0 && equals + 1 < piece.size() &&
            piece.find('=', equals + 1) == piece.npos) {
            if (!pairs.empty()) {
                pairs += ' ';
            }
            pairs += piece;
        }
        start = end + 1;
    }
    return Scanner(std::move(pairs));
}

bool AudioStream::acceptPacketCount(std::uint16_t count) {
    const std::int64_t last = rxSeq_.load();
    // Counts wrap at 16: after 15 the expected count is 0.
    const std::int64_t expected = (last + 1) % 16;
    if (count == expected || last == -1) {
        rxSeq_.store(count);
        return true;
    }
    rcLostPacketCount_.fetch_add(1);
    rxSeq_.store(-1);
    // Last 3 and count 6: one loss, and the packet is accepted. Last 3 and count 2 is refused.
    // Either way the next packet is accepted through the -1 case and resynchronises.
    return expected <= count;
}

void AudioStream::countReceived(std::size_t datagramBytes) {
    rcRxPackets_.fetch_add(1);
    rcRxBytes_.fetch_add(static_cast<std::int64_t>(datagramBytes));
}

void AudioStream::deliverOnRunQueue(std::function<void()> deliver) {
    const DispatchQueuePtr queue = runQueue();
    // Without a run queue the frame is dropped.
    if (!queue) {
        return;
    }
    queue->asyncOrRunIdle([weak = self_, deliver = std::move(deliver)] {
        if (const auto alive = weak.lock()) {
            deliver();
        }
    });
}

bool AudioStream::sendPacket(const PacketKind& kind, std::size_t payloadBytes,
                             const std::function<void(char* payload)>& fill) {
    const auto link = radio();
    if (!link) {
        return false;
    }
    VITA packet;
    packet.buffer = std::make_shared<Bytes>(kVitaStreamHeaderSize + payloadBytes, '\0');
    packet.packetType = kind.packetType;
    packet.classIdPresent = true;
    packet.trailerPresent = false;
    packet.tsi = 3;
    packet.tsf = 1;
    std::int64_t seq = txSeq_.load();
    // The compare-exchange loop hands each concurrent sender its own count and advances the shared
    // one modulo 16.
    while (!txSeq_.compare_exchange_weak(seq, (seq + 1) % 16)) {
    }
    packet.packetCount = static_cast<std::uint16_t>(seq);
    // Seven 32-bit words make the 28-byte header. A 10-byte payload gives 7 + 13/4 = 10 words.
    packet.packetSize = static_cast<std::uint16_t>(7 + (payloadBytes + 3) / 4);
    packet.streamId = kind.streamId;
    packet.oui = kVitaOui;
    packet.informationClassCode = kind.informationClassCode;
    packet.packetClassCode = kind.packetClassCode;
    if (!VITA::encodeVitaPacket(packet)) {
        return false;
    }
    fill(packet.buffer->data() + kVitaStreamHeaderSize);
    const bool left = link->txStreamPacket(*packet.buffer);
    // The packet is counted whether or not it left, with the buffer's exact size rather than the
    // rounded word count.
    rcTxPackets_.fetch_add(1);
    rcTxBytes_.fetch_add(static_cast<std::int64_t>(packet.buffer->size()));
    return left;
}

}  // namespace vm
