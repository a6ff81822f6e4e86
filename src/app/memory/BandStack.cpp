/*
 * Keeps one band's stack in order: entries are compared by parsing their megahertz text to
 * numbers, so "14.24" and "14.240000" match, and by mode. removeDuplicates and removeOldestEntry
 * rebuild or trim stackEntries in place, keeping insertion order. The two free functions name the
 * band of a frequency and give the current time in the archive's reference-date seconds.
 */
#include "app/memory/BandStack.h"

#include "app/memory/StoredMegahertz.h"
#include "lookups/BandNames.h"
#include "platform/core/Log.h"
#include "util/StringAdditions.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vm {

// The same object is equal without parsing its text.
bool FrequencyAndMode::isEqual(const FrequencyAndMode& other) const {
    if (this == &other) {
        return true;
    }
    return std::fabs(strings::doubleValue(megahertz) - strings::doubleValue(other.megahertz)) <
               0.00001 &&
           mode == other.mode;
}

void BandStack::cleanFrequency() {
    for (const StackEntry& entry : stackEntries) {
        // The text is parsed and rewritten, so later comparisons and saves see one form whatever
        // the file held.
        entry->megahertz = storedMegahertz(strings::doubleValue(entry->megahertz));
    }
}

void BandStack::removeDuplicates() {
    // A copy is walked because stackEntries is cleared and refilled; each entry is compared only
    // with those already kept, so the first of equal entries in insertion order survives.
    const std::vector<StackEntry> entries = stackEntries;
    stackEntries.clear();
    for (const StackEntry& entry : entries) {
        if (entry->megahertz.empty() || entry->mode.empty()) {
            log("removeDuplicates:[{} {}] is invalid", entry->megahertz, entry->mode);
            continue;
        }
        const bool seen =
            std::any_of(stackEntries.begin(), stackEntries.end(),
                        [&](const StackEntry& kept) { return kept->isEqual(*entry); });
        if (seen) {
            log("removeDuplicates:[{} {}] is not unique", entry->megahertz, entry->mode);
            continue;
        }
        if (!entry->timeStamp) {
            log("removeDuplicates:[{} {}] bad time stamp", entry->megahertz, entry->mode);
            continue;
        }
        stackEntries.push_back(entry);
    }
}

void BandStack::removeOldestEntry() {
    if (stackEntries.empty()) {
        return;
    }
    // An entry without a time stamp counts as the oldest of all.
    const auto stamp = [](const StackEntry& e) {
        // -HUGE_VAL sorts below any real stamp.
        return e->timeStamp ? e->timeStamp->secondsSinceReferenceDate : -HUGE_VAL;
    };
    StackEntry oldest = stackEntries.front();
    for (const StackEntry& entry : stackEntries) {
        // Strict less-than keeps the first of equally old entries.
        if (stamp(entry) < stamp(oldest)) {
            oldest = entry;
        }
    }
    // Every entry equal to the oldest goes, even a newer one within 10 Hz; `oldest` holds its own
    // reference, so it stays valid while the vector is erased.
    std::erase_if(stackEntries, [&](const StackEntry& e) { return e->isEqual(*oldest); });
}

bool BandStack::duplicate(const FrequencyAndMode& entry) const {
    return std::any_of(stackEntries.begin(), stackEntries.end(), [&](const StackEntry& other) {
        // The address test skips the entry itself when it lies in the stack; an equal copy
        // elsewhere still counts.
        return other.get() != &entry &&
               std::fabs(strings::doubleValue(other->megahertz) -
                         strings::doubleValue(entry.megahertz)) < 0.000001 &&
               other->mode == entry.mode;
    });
}

std::string bandMetersFromMHz(double megahertz) {
    const std::string meters = lookups::strippedBandMetersFromMHz(megahertz);
    // "M" is added only to a non-empty name, so a frequency outside every band stays "".
    return meters.empty() ? meters : meters + "M";
}

ArchiveDate archiveDateNow() {
    // 2001-01-01 00:00:00 UTC in Unix seconds.
    constexpr double kReferenceDate = 978307200.0;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // For example, a clock reading of 978307260 Unix seconds gives 60.0.
    return ArchiveDate{std::chrono::duration<double>(now).count() - kReferenceDate};
}

}  // namespace vm
