#include "cat/CatKeyer.h"

#include "cat/CatStation.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "radio/RadioInstance.h"
#include "radio/RadioState.h"

#include <atomic>
#include <utility>

namespace vm::cat {

namespace {

const char* sourceName(bool dax) { return dax ? "DAX" : "the microphone"; }

bool transmitting(const RadioState& radio) { return radio.txState().value_or(0) != 0; }

// The radio's identity across its sessions.
std::string serialOf(const RadioState& radio) {
    const auto instance = radio.radioInstance();
    return instance ? instance->serialNum.value_or("") : std::string();
}

}  // namespace

CatKeyer::CatKeyer(CatStation& station) : station_(station) {}

CatKeyer::~CatKeyer() { unwatch(); }

unsigned CatKeyer::newHolder() {
    static std::atomic<unsigned> next{0};
    return next.fetch_add(1) + 1;
}

void CatKeyer::key(unsigned holder, std::optional<bool> dax) {
    const auto radio = station_.radio();
    if (!radio) {
        return;
    }
    watch(radio);
    bool changeSource = false;
    {
        std::lock_guard lock(mutex_);
        if (!transmitting(*radio) || !holders_.empty()) {
            holders_.insert(holder);
        }
        const bool had = station_.transmitsFromDax();
        if (dax && *dax != had) {
            if (!sourceBefore_) {
                sourceBefore_ = had;
                sourceRadio_ = serialOf(*radio);
            }
            changeSource = true;
        }
    }
    if (changeSource) {
        station_.setTransmitFromDax(*dax);
        log("CatCommands:setPtt:[{}] transmit audio from {}", *dax ? 3 : 2, sourceName(*dax));
    }
    station_.setTransmit(true);
}

// The unkeys of a program, the release and the session's end take the source to give back before
// they unkey: the radio's transmit state changes with the unkey, and the give-back that its
// observer posts to the main queue could otherwise run, on another thread, before the unkey's own
// command was queued, and the radio would hear its source change while still transmitting.
void CatKeyer::unkey() {
    std::optional<bool> before;
    {
        std::lock_guard lock(mutex_);
        holders_.clear();
        before = std::exchange(sourceBefore_, std::nullopt);
    }
    station_.setTransmit(false);
    restoreSource(before, "CatCommands:setPtt:[0] ");
}

bool CatKeyer::release(unsigned holder) {
    const auto radio = station_.radio();
    std::optional<bool> before;
    {
        std::lock_guard lock(mutex_);
        if (holders_.erase(holder) == 0 || !holders_.empty()) {
            return false;
        }
        if (!radio || !transmitting(*radio)) {
            return false;
        }
        before = std::exchange(sourceBefore_, std::nullopt);
    }
    station_.setTransmit(false);
    restoreSource(before, "CatKeyer:release:");
    return true;
}

bool CatKeyer::holds(unsigned holder) const {
    std::lock_guard lock(mutex_);
    return holders_.count(holder) != 0;
}

bool CatKeyer::sessionEnding() {
    const auto answering = station_.radio();
    bool held = false;
    std::optional<bool> before;
    {
        std::lock_guard lock(mutex_);
        held = !holders_.empty() && answering && transmitting(*answering);
        holders_.clear();
        before = std::exchange(sourceBefore_, std::nullopt);
    }
    if (held) {
        station_.setTransmit(false);
        log("CatKeyer:sessionEnding:transmitter released");
    }
    restoreSource(before, "CatKeyer:sessionEnding:");
    unwatch();
    return held;
}

void CatKeyer::sessionStarted(const std::shared_ptr<RadioState>& radio) {
    std::optional<bool> owed;
    {
        std::lock_guard lock(mutex_);
        if (!owed_ || !radio || owedRadio_ != serialOf(*radio)) {
            return;
        }
        owed = std::exchange(owed_, std::nullopt);
    }
    restoreSource(owed, "CatKeyer:sessionStarted:");
}

void CatKeyer::watch(const std::shared_ptr<RadioState>& radio) {
    {
        std::lock_guard lock(mutex_);
        if (watched_.lock() == radio && watch_) {
            return;
        }
    }
    unwatch();
    const Observable::Token token = radio->addObserver(
        "txState",
        [weak = weak_from_this(), weakRadio = std::weak_ptr<RadioState>(radio)](const Change&) {
            const auto self = weak.lock();
            const auto observed = weakRadio.lock();
            if (self && observed) {
                self->transmitStateChanged(observed);
            }
        });
    std::lock_guard lock(mutex_);
    watched_ = radio;
    watch_ = token;
}

void CatKeyer::unwatch() {
    std::shared_ptr<RadioState> radio;
    std::optional<Observable::Token> token;
    {
        std::lock_guard lock(mutex_);
        radio = std::exchange(watched_, {}).lock();
        token = std::exchange(watch_, std::nullopt);
    }
    if (radio && token) {
        radio->removeObserver(*token);
    }
}

void CatKeyer::transmitStateChanged(const std::shared_ptr<RadioState>& radio) {
    if (transmitting(*radio)) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        holders_.clear();
    }
    // The observer runs before the unkey's own command is queued: the source goes back after it,
    // and only if no new transmission has started meanwhile.
    DispatchQueue::main()->async([weak = weak_from_this(),
                                  weakRadio = std::weak_ptr<RadioState>(radio)] {
        const auto self = weak.lock();
        const auto observed = weakRadio.lock();
        if (self && observed && !transmitting(*observed) && self->station_.radio() == observed) {
            self->giveSourceBack("CatKeyer:transmitStateChanged:");
        }
    });
}

void CatKeyer::giveSourceBack(const char* where) {
    std::optional<bool> before;
    {
        std::lock_guard lock(mutex_);
        before = std::exchange(sourceBefore_, std::nullopt);
    }
    restoreSource(before, where);
}

void CatKeyer::restoreSource(std::optional<bool> before, const char* where) {
    if (!before) {
        return;
    }
    // Sent even when the radio already reports the source given back: a status sent before the
    // PTT's own change can still be on its way and read as if the source had never changed.
    if (station_.radio()) {
        station_.setTransmitFromDax(*before);
        log("{}transmit audio from {} again", where, sourceName(*before));
        return;
    }
    std::string radio;
    {
        std::lock_guard lock(mutex_);
        owed_ = before;
        owedRadio_ = sourceRadio_;
        radio = owedRadio_;
    }
    log("{}the radio's connection is gone: transmit audio from {} again once radio [{}] is open",
        where, sourceName(*before), radio);
}

}  // namespace vm::cat
