/*
 * Holds every band's stack keyed by band name, reads and writes them as a keyed archive, and adds
 * entries or steps through a stack for the band buttons. Reading decodes the file against a fixed
 * list of allowed classes, turns records into BandStack values, moves an unreadable file aside,
 * and then in each band rewrites frequencies, drops entries outside the band and removes
 * duplicates. Every edit that must reach the disk calls changed(); new entries take their time
 * stamp from clock_(). Writing goes through an atomic write with mode 0600.
 */
#include "app/memory/BandStacks.h"

#include "app/memory/StoredMegahertz.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "platform/core/NumberRange.h"
#include "platform/core/PlistCheck.h"
#include "util/StringAdditions.h"

#include <sys/stat.h>
#include <array>
#include <cerrno>

namespace vm {

namespace {

// These class names are written on each record and checked when reading, so both directions must
// use the same text.
constexpr const char* kBandStackClass = "BandStack";
constexpr const char* kEntryClass = "FrequencyAndMode";
// Ten thousand years either side of 2001, in seconds: beyond any time stamp a stack was given.
constexpr double kFarthestSeconds = 3.2e11;
// An index into a stack, which holds a few tens of entries.
constexpr double kFarthestIndex = 1e9;

struct DefaultEntry {
    const char* band;
    const char* megahertz;
    const char* mode;
};

// One starting entry for each of the eleven bands, turned into the stored form when added, e.g.
// "7.1" becomes "7.100000".
constexpr std::array<DefaultEntry, 11> kDefaults{{{"160M", "1.91", "LSB"},
                                                  {"80M", "3.79", "LSB"},
                                                  {"60M", "5.357", "USB"},
                                                  {"40M", "7.1", "LSB"},
                                                  {"30M", "10.131", "CW"},
                                                  {"20M", "14.240", "USB"},
                                                  {"17M", "18.130", "USB"},
                                                  {"15M", "21.250", "USB"},
                                                  {"12M", "24.920", "USB"},
                                                  {"10M", "28.3", "USB"},
                                                  {"6M", "50.125", "USB"}}};

// An entry without a time stamp is written without the field, and removeDuplicates drops it on the
// next read.
ArchiveValue entryRecord(const FrequencyAndMode& entry) {
    ArchiveObject record{kEntryClass, {{"megahertz", entry.megahertz}, {"mode", entry.mode}}};
    if (entry.timeStamp) {
        record.fields.emplace("timeStamp", *entry.timeStamp);
    }
    return record;
}

// A missing or non-text frequency or mode stays "", which removeDuplicates drops on the next read.
StackEntry entryFromRecord(const ArchiveObject& record) {
    auto entry = std::make_shared<FrequencyAndMode>();
    if (const std::string* text = archive::textValue(record.field("megahertz"))) {
        entry->megahertz = *text;
    }
    if (const std::string* text = archive::textValue(record.field("mode"))) {
        entry->mode = *text;
    }
    if (const ArchiveValue* stamp = record.field("timeStamp")) {
        // A time stamp no calendar holds (an infinity, a NaN) is none: reading the stack drops
        // the entry as one without a time stamp.
        if (const ArchiveDate* date = stamp->get<ArchiveDate>();
            date &&
            withinRange(date->secondsSinceReferenceDate, -kFarthestSeconds, kFarthestSeconds)) {
            entry->timeStamp = *date;
        }
    }
    return entry;
}

// The decoded dictionary, or nullopt after the log lines of what failed.
std::optional<ArchiveValue> decodeDictionaryAtPath(const std::filesystem::path& path) {
    // A regular file no larger than any archive the reader takes, refused before it is read.
    Error error;
    const std::optional<std::string> data = readWholeFile(path, &error, plist::kMaxBytes);
    // A missing file is a normal first launch; readStackDictionary's stat then fails too, so
    // nothing is moved aside.
    if (!data && error.code == ENOENT) {
        log("decodeDictionaryAtPath: No file at path: {}", path.string());
        return std::nullopt;
    }
    // An empty or unreadable file also gives nullopt, but it exists, so readStackDictionary moves
    // it aside.
    if (!data || data->empty()) {
        if (!data) {
            log("decodeDictionaryAtPath: {}", error.description);
        }
        log("decodeDictionaryAtPath: No data");
        return std::nullopt;
    }
    // Cleared so an earlier description cannot show up in a later log line.
    error = {};
    const std::optional<KeyedUnarchiver> unarchiver = KeyedUnarchiver::create(*data, &error);
    if (!unarchiver) {
        log("decodeDictionaryAtPath:initForReadingWithData failed with exception: {}",
            error.description);
        log("decodeDictionaryAtPath: No Unarchiver created");
        return std::nullopt;
    }
    error = {};
    std::optional<ArchiveValue> root = unarchiver->decodeTopObject(
        {archive::kDictionaryClass, kBandStackClass, kEntryClass, archive::kArrayClass,
         archive::kStringClass, archive::kDateClass, archive::kNumberClass},
        &error);
    // A failure without a description is logged only as the missing dictionary below.
    if (!root && !error.description.empty()) {
        log("decodeDictionaryAtPath:decodeObjectOfClasses failed with exception: {}",
            error.description);
    }
    // Only a dictionary at the top is accepted, which lets readStackDictionary dereference
    // fromArchiveRoot's result.
    if (!root || !root->get<ArchiveDictionary>()) {
        log("decodeDictionaryAtPath: No dictionary unarchived");
        return std::nullopt;
    }
    return root;
}

}  // namespace

// A band already present is left alone even with an empty stack; changed() fires only when a band
// was added.
void BandStacks::createBandStackDictionaryWithDefaults() {
    bool added = false;
    for (const DefaultEntry& d : kDefaults) {
        if (bandStackDictionary.count(d.band)) {
            continue;
        }
        BandStack stack;
        stack.stackEntries.push_back(std::make_shared<FrequencyAndMode>(FrequencyAndMode{
            storedMegahertz(strings::doubleValue(d.megahertz)), d.mode, clock_()}));
        bandStackDictionary.emplace(d.band, std::move(stack));
        log("createBandStackDictionaryWithDefaults:[{}]", d.band);
        added = true;
    }
    if (added) {
        changed();
    }
}

// currentEntry is written only when set, so an unset one reads back unset.
ArchiveValue BandStacks::archiveRoot() const {
    ArchiveDictionary root;
    for (const auto& [band, stack] : bandStackDictionary) {
        ArchiveArray entries;
        for (const StackEntry& entry : stack.stackEntries) {
            entries.push_back(entryRecord(*entry));
        }
        ArchiveObject record{kBandStackClass, {{"stackEntries", std::move(entries)}}};
        if (stack.currentEntry) {
            record.fields.emplace("currentEntry", static_cast<long long>(*stack.currentEntry));
        }
        root.emplace(band, std::move(record));
    }
    return root;
}

std::optional<std::map<std::string, BandStack>> BandStacks::fromArchiveRoot(
    const ArchiveValue& root) {
    const ArchiveDictionary* bands = root.get<ArchiveDictionary>();
    if (!bands) {
        return std::nullopt;
    }
    std::map<std::string, BandStack> result;
    for (const auto& [band, value] : *bands) {
        // A value that is not a band-stack record loses the whole band; entry items of another
        // class are skipped without a log.
        const ArchiveObject* record = archive::recordOfClass(value, kBandStackClass);
        if (!record) {
            log("readStackDictionary: Band:{} is no band stack", band);
            continue;
        }
        BandStack stack;
        if (const ArchiveValue* entries = record->field("stackEntries")) {
            if (const ArchiveArray* list = entries->get<ArchiveArray>()) {
                for (const ArchiveValue& item : *list) {
                    if (const ArchiveObject* entry = archive::recordOfClass(item, kEntryClass)) {
                        stack.stackEntries.push_back(entryFromRecord(*entry));
                    }
                }
            }
        }
        // The number is truncated toward zero (2.7 gives 2); outside ±1e9 it is logged and left
        // unset, and getNextBandStackEntryforBand then starts at 0.
        if (const std::optional<double> current = archive::realValue(record->field("currentEntry"));
            current && withinRange(*current, -kFarthestIndex, kFarthestIndex)) {
            stack.currentEntry = static_cast<std::int64_t>(*current);
        } else if (current) {
            log("readStackDictionary: Band:{} currentEntry not accepted:[{}]", band, *current);
        }
        result.emplace(band, std::move(stack));
    }
    return result;
}

BandStacks::ReadResult BandStacks::readStackDictionary(const std::filesystem::path& path,
                                                       bool debugEnabled) {
    ReadResult result;
    const std::optional<ArchiveValue> root = decodeDictionaryAtPath(path);
    bandStackDictionary = root ? *fromArchiveRoot(*root) : std::map<std::string, BandStack>{};
    struct stat info {};
    // A file that exists but did not decode is renamed aside; if the rename fails, setAside stays
    // empty and the defaults will overwrite it.
    if (!root && !path.empty() && ::stat(path.c_str(), &info) == 0) {
        // Keep what the user had: the defaults written next would replace it.
        result.setAside = renameAside(path, "unreadable");
        log("readStackDictionary: unreadable file moved to {}",
            result.setAside ? result.setAside->string() : std::string("(not moved)"));
    }
    log("readStackDictionary {} entries read from {}", bandStackDictionary.size(), path.string());
    // An empty result, even from a good file holding an empty dictionary, returns with read false.
    if (bandStackDictionary.empty()) {
        return result;
    }
    for (auto& [band, stack] : bandStackDictionary) {
        stack.cleanFrequency();
        // The key must be the frequency's own band: an entry of 7.1 MHz stored under "20M" is
        // removed.
        std::erase_if(stack.stackEntries, [&band = band](const StackEntry& entry) {
            if (bandMetersFromMHz(strings::doubleValue(entry->megahertz)) == band) {
                return false;
            }
            log("Band:{} Invalid Frequency:{}", strings::padTo(band, 4),
                strings::padTo(entry->megahertz, 8));
            return true;
        });
        // Runs after cleanFrequency so entries are compared in their stored form; this also drops
        // entries without a time stamp.
        stack.removeDuplicates();
        if (debugEnabled) {
            for (const StackEntry& entry : stack.stackEntries) {
                log("Band:{} Frequency:{} Mode:{}", strings::padTo(band, 4),
                    strings::padTo(entry->megahertz, 8), entry->mode);
            }
        }
    }
    result.read = true;
    return result;
}

// On failure the cause is passed to `error` and false returned; the old file stays, since the
// write is atomic.
bool BandStacks::saveStackDictionary(const std::filesystem::path& path, Error* error) const {
    Error failure;
    bool success = false;
    if (const std::optional<std::string> data = archivedData(archiveRoot(), &failure); !data) {
        log("encodeDictionary:archivedDataWithRootObject:error:[{}]", failure.description);
    } else if (!writeFileAtomically(path, *data, 0600, &failure)) {
        log("encodeDictionary:writeToFile:error:[{}]", failure.description);
    } else {
        success = true;
    }
    log("saveStackDictionary:sucess:[{}] dataFilesPath:[{}]", success ? 1 : 0, path.string());
    if (!success) {
        setError(error, failure);
    }
    return success;
}

BandStacks::AddOutcome BandStacks::saveStackFrequency(const std::string& megahertz,
                                                      const std::string& mode,
                                                      const std::string& band) {
    // Nothing to store; the controller neither beeps nor saves.
    if (megahertz.empty() || mode.empty() || band.empty()) {
        return AddOutcome::kNothing;
    }
    // The frequency must fall in the named band: 14.2 with "40M" gives kInvalidFrequency.
    if (bandMetersFromMHz(strings::doubleValue(megahertz)) != band) {
        log("saveStackFrequency: invalid frequency:[{}] and Mode:[{}] for band:[{}]", megahertz,
            mode, band);
        return AddOutcome::kInvalidFrequency;
    }
    // Kept to the hertz in the one stored form, whatever form the slice's text had.
    auto entry = std::make_shared<FrequencyAndMode>(
        FrequencyAndMode{storedMegahertz(strings::doubleValue(megahertz)), mode, clock_()});
    // A band with no stack yet gets a new one holding only this entry, so no duplicate check or
    // limit applies.
    const auto found = bandStackDictionary.find(band);
    if (found == bandStackDictionary.end()) {
        BandStack stack;
        stack.stackEntries.push_back(entry);
        bandStackDictionary.emplace(band, std::move(stack));
        log("saveStackFrequency: created new band stack for band:[{}]", band);
        log("saveStackFrequency:frequency:[{}] and Mode:[{}] added to [{}]", megahertz, mode, band);
        changed();
        return AddOutcome::kAdded;
    }
    BandStack& stack = found->second;
    // isEqual ignores time stamps, so saving a frequency already there neither refreshes its stamp
    // nor reports a change.
    for (const StackEntry& existing : stack.stackEntries) {
        if (existing->isEqual(*entry)) {
            return AddOutcome::kUnchanged;
        }
    }
    stack.stackEntries.push_back(entry);
    log("saveStackFrequency:frequency:[{}] and Mode:[{}] added to [{}]", megahertz, mode, band);
    // Past kBandStackLimit the oldest entry goes, together with any entry equal to it, so the
    // stack can shrink by more than one.
    if (stack.stackEntries.size() > kBandStackLimit) {
        stack.removeOldestEntry();
    }
    changed();
    return AddOutcome::kAdded;
}

// Returns the entry at currentEntry and moves it on cyclically: with 3 entries, index 2 returns
// the third entry and sets 0. An index of 5 is clamped to 2 (next 0); a negative one to 0 (next
// 1).
StackEntry BandStacks::getNextBandStackEntryforBand(const std::string& band) {
    const auto found = bandStackDictionary.find(band);
    if (found == bandStackDictionary.end()) {
        log("getNextBandStackEntryforBand:bandStack:0/0");
        return nullptr;
    }
    BandStack& stack = found->second;
    const auto count = static_cast<std::int64_t>(stack.stackEntries.size());
    if (count == 0) {
        log("getNextBandStackEntryforBand:bandStack is empty");
        return nullptr;
    }
    std::int64_t current = stack.currentEntry.value_or(0);
    if (current < 0) {
        log("getNextBandStackEntryforBand:bandStack:{}/{}", current, count);
        current = 0;
    } else if (current >= count) {
        log("getNextBandStackEntryforBand:bandStack:{}/{}", current, count);
        current = count - 1;
    }
    StackEntry entry = stack.stackEntries[static_cast<std::size_t>(current)];
    const std::int64_t next = current + 1 < count ? current + 1 : 0;
    // changed() fires only when the index moves; with one entry it stays 0 after the first press.
    if (stack.currentEntry != next) {
        stack.currentEntry = next;
        changed();
    }
    return entry;
}

// The pointer points into the map node; replacing the dictionary, as readStackDictionary does,
// leaves it dangling.
std::vector<StackEntry>* BandStacks::loadStackObjectArray(const std::string& band) {
    const auto found = bandStackDictionary.find(band);
    return found == bandStackDictionary.end() ? nullptr : &found->second.stackEntries;
}

void BandStacks::saveStackObjectArrayforBand(const std::string& band,
                                             const std::vector<StackEntry>& entries) {
    // An empty list or an unknown band is ignored, so a stack cannot be emptied or created here.
    if (band.empty() || entries.empty()) {
        return;
    }
    if (std::vector<StackEntry>* stack = loadStackObjectArray(band)) {
        *stack = entries;
        changed();
    }
}

}  // namespace vm
