/*
 * Watches each slice's frequency to keep or put back its antennas. create registers an observer on
 * every listed slice and follows the session's slice additions, removals and closing. Each
 * reported frequency goes to tuned, which swaps in the slice's last-seen frequency under the
 * mutex. On a crossing of the radio's own range it calls saveHFAntennas or restoreHFAntennas, and
 * both choose a preference pair through pairFor and keptFor_. Observers are removed only after the
 * lock is released.
 */
#include "app/memory/TransverterAntennas.h"

#include "lookups/BandNames.h"
#include "objects/Slice.h"
#include "platform/core/Log.h"
#include "prefs/PreferenceValues.h"
#include "session/ClientSession.h"
#include "util/StringAdditions.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace vm {

namespace {

// Both ends count as inside.
bool ownRange(double megahertz) {
    return megahertz >= lookups::kLowestHfMHz && megahertz <= lookups::kHighestHfMHz;
}

// Hertz divided by 1e6; a missing value is read as empty text.
double megahertzOf(const Text& frequency) {
    return double(Slice::freqStringToHertz(frequency.value_or(""))) / 1e6;
}

// A missing antenna is read as empty text, so it never counts as a transverter port.
bool transverterPort(const Text& antenna) {
    return strings::containsString(antenna.value_or(""), "xvtr", true);
}

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

struct Keys {
    const prefs::Text& rx;
    const prefs::Text& tx;
};
// Indexed by Pair: kActive is 0, kAlternate is 1.
const Keys kPairs[] = {{prefs::lastActiveRxAnt, prefs::lastActiveTxAnt},
                       {prefs::lastAlternateRxAnt, prefs::lastAlternateTxAnt}};

}  // namespace

std::shared_ptr<TransverterAntennas> TransverterAntennas::create(
    std::shared_ptr<const ClientSession> session) {
    std::shared_ptr<TransverterAntennas> antennas(new TransverterAntennas(std::move(session)));
    // Slices that already exist are watched now; later ones arrive through sliceAdded.
    for (const auto& slice : antennas->session_->slices()) {
        antennas->watch(slice);
    }
    antennas->sessionEvents_ = antennas->session_->subscribe({
        .closing = whileAlive(antennas, &TransverterAntennas::unwatchAll),
        .sliceAdded = whileAlive(antennas, &TransverterAntennas::watch),
        .sliceRemoved = whileAlive(antennas, &TransverterAntennas::unwatch),
    });
    return antennas;
}

TransverterAntennas::TransverterAntennas(std::shared_ptr<const ClientSession> session)
    : session_(std::move(session)) {}

TransverterAntennas::~TransverterAntennas() { unwatchAll(); }

void TransverterAntennas::watch(const std::shared_ptr<Slice>& slice) {
    // Dropping any earlier watch first means a slice watched twice still has only one observer.
    unwatch(slice);
    std::weak_ptr<TransverterAntennas> weak = weak_from_this();
    std::weak_ptr<Slice> watched = slice;
    std::lock_guard lock(mutex_);
    Watch& entry = watches_[slice];
    // The current frequency is the starting point, so the first tune already has somewhere it came
    // from.
    entry.megahertz = megahertzOf(slice->sliceFrequency());
    entry.token =
        slice->addObserver(slice->sliceFrequency.key(), [weak, watched](const Change& change) {
            const auto self = weak.lock();
            const auto tunedSlice = watched.lock();
            const auto* frequency = std::any_cast<Text>(&change.newValue);
            if (self && tunedSlice && frequency) {
                self->tuned(tunedSlice, megahertzOf(*frequency));
            }
        });
}

void TransverterAntennas::unwatch(const std::shared_ptr<Slice>& slice) {
    std::uint64_t token = 0;
    {
        std::lock_guard lock(mutex_);
        const auto found = watches_.find(slice);
        if (found == watches_.end()) {
            return;
        }
        token = found->second.token;
        watches_.erase(found);
    }
    slice->removeObserver(token);
}

void TransverterAntennas::unwatchAll() {
    std::map<std::shared_ptr<Slice>, Watch> watches;
    {
        std::lock_guard lock(mutex_);
        // Taken out under the lock and cleared there, so a second call, from closing and then from
        // the destructor, finds nothing to remove.
        watches.swap(watches_);
    }
    for (const auto& [slice, entry] : watches) {
        slice->removeObserver(entry.token);
    }
}

void TransverterAntennas::tuned(const std::shared_ptr<Slice>& slice, double megahertz) {
    // No frequency (an empty or unreadable one) is no place to come from or go to.
    if (megahertz <= 0) {
        return;
    }
    double before = 0;
    {
        std::lock_guard lock(mutex_);
        const auto found = watches_.find(slice);
        if (found == watches_.end()) {
            return;
        }
        // The new frequency is recorded even when no edge was crossed.
        before = std::exchange(found->second.megahertz, megahertz);
    }
    // Example: 14.2 to 144.2 MHz keeps the antennas, 144.2 to 432 MHz does nothing, and 144.2 to
    // 7.1 MHz puts them back. A slice with no frequency seen yet only records one.
    if (before <= 0 || ownRange(before) == ownRange(megahertz)) {
        return;
    }
    if (ownRange(before)) {
        saveHFAntennas(*slice);
    } else {
        restoreHFAntennas(*slice);
    }
}

// The pair kept for the slice while it is away; else the one of its role, or, on entering, the
// other one when another slice away holds that.
TransverterAntennas::Pair TransverterAntennas::pairFor(const Slice& slice, bool entering) {
    const int number = slice.thisSliceNumber();
    std::lock_guard lock(mutex_);
    // A pair already claimed for this slice number wins over its current role.
    for (const Pair pair : {kActive, kAlternate}) {
        if (keptFor_[pair] == number) {
            return pair;
        }
    }
    Pair pair = slice.sliceActive().value_or(false) ? kActive : kAlternate;
    if (entering) {
        const Pair other = pair == kActive ? kAlternate : kActive;
        // Example: slice 0 entered while active and holds kActive. Slice 1, now active, enters and
        // takes kAlternate. If both pairs are claimed, the slice overwrites the pair of its role.
        if (keptFor_[pair] >= 0 && keptFor_[other] < 0) {
            pair = other;
        }
        // Only entering claims a pair; leaving uses it without claiming.
        keptFor_[pair] = number;
    }
    return pair;
}

void TransverterAntennas::saveHFAntennas(const Slice& slice) {
    const Keys& keys = kPairs[pairFor(slice, true)];
    const Text rx = slice.sliceRxAnt();
    const Text tx = slice.sliceTxAnt();
    // An empty or transverter antenna leaves the value already kept, so a second entry does not
    // overwrite the antenna with the port.
    if (rx && !rx->empty() && !transverterPort(rx)) {
        prefs::store(keys.rx, *rx);
    }
    if (tx && !tx->empty() && !transverterPort(tx)) {
        prefs::store(keys.tx, *tx);
    }
}

void TransverterAntennas::restoreHFAntennas(Slice& slice) {
    const Pair pair = pairFor(slice, false);
    {
        std::lock_guard lock(mutex_);
        // The claim ends with the return, freeing the pair for another slice.
        if (keptFor_[pair] == slice.thisSliceNumber()) {
            keptFor_[pair] = -1;
        }
    }
    const std::string rx = prefs::read(kPairs[pair].rx);
    const std::string tx = prefs::read(kPairs[pair].tx);
    // Only an antenna still on the transverter port with something kept for it is changed.
    const bool rxBack = transverterPort(slice.sliceRxAnt()) && !rx.empty();
    const bool txBack = transverterPort(slice.sliceTxAnt()) && !tx.empty();
    if (rxBack || txBack) {
        log("restoreHFAntennas:slice:[{}] rx:[{}] tx:[{}]", slice.thisSliceNumber(),
            rxBack ? lowercase(rx) : "", txBack ? lowercase(tx) : "");
    }
    if (rxBack) {
        slice.setSliceRxAnt(lowercase(rx));
    }
    if (txBack) {
        slice.setSliceTxAnt(lowercase(tx));
    }
}

void TransverterAntennas::saveAntennas() {
    for (const Keys& keys : kPairs) {
        // Writes back what read gives, so a key never stored gets its read default written.
        prefs::store(keys.rx, prefs::read(keys.rx));
        prefs::store(keys.tx, prefs::read(keys.tx));
    }
}

}  // namespace vm
