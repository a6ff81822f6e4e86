// The logger's DX spots, its band plan and the panadapter it asks to centre.
#include "app/control/SiblingBridge.h"

#include "app/control/PanViews.h"
#include "app/control/SiblingValues.h"
#include "app/windows/SiblingChoices.h"
#include "display/PanSpotObject.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "prefs/PreferenceValues.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace vm {

namespace {

// The logger writes its spot times as a date would describe itself ("2026-12-11 12:00:00 +0000")
// or in ISO 8601 ("2026-12-11T12:00:00Z"); a time without a zone is UTC.
std::optional<vm::Date> spotTime(const std::string& text) {
    // The forms are tried in order, and a form counts only when it consumes the whole text, so
    // trailing characters reject it. The zero-initialised `tm` leaves `tm_gmtoff` at 0 for the
    // zone-less form, which is why that form reads as UTC.
    static const char* const kForms[] = {"%Y-%m-%d %H:%M:%S %z", "%Y-%m-%dT%H:%M:%S%z",
                                         "%Y-%m-%dT%H:%M:%SZ", "%Y-%m-%d %H:%M:%S"};
    for (const char* form : kForms) {
        std::tm tm{};
        const char* end = ::strptime(text.c_str(), form, &tm);
        if (end && *end == '\0') {
            // The offset is read before `timegm`, which may normalise `tm`. `timegm` reads the
            // fields as UTC, and the offset is subtracted: "2026-12-11 14:00:00 +0200" gives 14:00
            // minus 7200 s, which is 12:00 UTC.
            const long offset = tm.tm_gmtoff;
            const std::time_t utc = ::timegm(&tm) - offset;
            return vm::Date::fromUnixTime(static_cast<double>(utc));
        }
    }
    return std::nullopt;
}

// Absent data, an archive that fails to open, or a top object that is not an array all give an
// empty list. Decoding admits only the classes Array, Number and String.
ArchiveArray edgesFromDefaults(const prefs::Bytes& key) {
    const auto data = prefs::read(key);
    if (!data) {
        return {};
    }
    const auto unarchiver = KeyedUnarchiver::create(std::string(data->begin(), data->end()));
    const auto value =
        unarchiver ? unarchiver->decodeTopObject({"Array", "Number", "String"}) : std::nullopt;
    const auto* array = value ? value->get<ArchiveArray>() : nullptr;
    return array ? *array : ArchiveArray{};
}

// A band edge as the logger sent it, when it is a number or a text.
std::optional<ArchiveValue> edgeValue(const PlistValue& value) {
    // Any other kind of value gives nullopt, and `loadBandPlan` skips that key.
    if (const auto* integer = value.get<std::int64_t>()) {
        return ArchiveValue(static_cast<long long>(*integer));
    }
    if (const auto* real = value.get<double>()) {
        return ArchiveValue(*real);
    }
    if (const auto* text = value.get<std::string>()) {
        return ArchiveValue(*text);
    }
    return std::nullopt;
}

// When archiving fails, nothing is stored and the previously stored edges remain.
void storeEdges(const prefs::Bytes& key, const ArchiveArray& edges) {
    if (const auto data = archivedData(ArchiveValue(edges))) {
        prefs::store(key, PlistData(data->begin(), data->end()));
    }
}

}  // namespace

void SiblingBridge::restoreBandPlan() {
    bandLowerEdges_ = edgesFromDefaults(prefs::trvlBandLowerEdges);
    bandUpperEdges_ = edgesFromDefaults(prefs::trvlBandUpperEdges);
}

void SiblingBridge::newSpotNotification(const PlistDict& payload) {
    // The lifetime of every spot follows the latest one that gives a usable lifetime; a spot
    // without one leaves it as it was rather than ending every spot at once.
    if (const auto hours = sibling::payloadNumber(payload, "timeout_hours"); hours && *hours > 0) {
        spot_timeout_hours_ = *hours;
    }
    const auto megahertz = sibling::payloadNumber(payload, "megahertz");
    const std::string call = sibling::payloadText(payload, "combinedCallsign");
    // A spot needs a positive frequency and a callsign. A rejected spot is only logged, but a
    // "timeout_hours" it carried has already changed the lifetime above.
    if (!megahertz || *megahertz <= 0 || call.empty()) {
        log("addSpot:ignored:[{}] megahertz:[{}]", call,
            megahertz ? fmt::format("{:g}", *megahertz) : std::string("none"));
        return;
    }
    auto spot = std::make_shared<PanSpotObject>();
    spot->combinedCallsign = call;
    const std::string time = sibling::payloadText(payload, "timestamp");
    spot->timestamp = spotTime(time);
    if (!spot->timestamp) {
        spot->timestamp = vm::Date::now();  // an unreadable time counts as now
    }
    spot->workedThisBand = sibling::payloadFlag(payload, "workedThisBand").value_or(false);
    spot->megahertz = *megahertz;
    spot->mode = sibling::payloadText(payload, "mode");
    // The number is truncated toward zero, so 2.7 becomes 2; an absent status is 0.
    spot->callStatus = static_cast<int>(sibling::payloadNumber(payload, "callStatus").value_or(0));
    spot->comments = sibling::payloadText(payload, "comments");
    spot->dxde = sibling::payloadText(payload, "dxde");
    spot->qsx_megahertz = sibling::payloadNumber(payload, "qsx_megahertz").value_or(0);
    addSpot(spot);
}

// A spot without a timestamp never expires. With a lifetime of 1 hour, a spot 3601 s old is
// expired and one 3600 s old is not.
bool SiblingBridge::expired(const PanSpotObject& spot, double now) const {
    return spot.timestamp &&
           now - spot.timestamp->secondsSinceReferenceDate > spot_timeout_hours_ * 3600;
}

// The new spot is appended after the drop pass, and trimming erases from the front. With 2000
// spots and one appended, the list reaches 2001 and the oldest arrival is erased. The panadapters
// are told only when a spot was removed or appended.
template <class Drop>
std::size_t SiblingBridge::removeSpots(Drop drop, const std::shared_ptr<PanSpotObject>& append) {
    loadingSpots_ = true;
    const std::size_t removed = std::erase_if(localSpots_, drop);
    if (append) {
        localSpots_.push_back(append);
        if (localSpots_.size() > kMaxSpots) {
            localSpots_.erase(
                localSpots_.begin(),
                localSpots_.begin() + static_cast<std::ptrdiff_t>(localSpots_.size() - kMaxSpots));
        }
    }
    loadingSpots_ = false;
    if (const auto pans = around_.pans.lock(); pans && (removed > 0 || append)) {
        pans->spotsChanged();
    }
    return removed;
}

// With no choices, or with spots off, the spot is dropped and the list is left alone. Otherwise
// one pass removes the expired spots and any spot similar to the new one, so a repeated spot moves
// to the end as the newer copy.
void SiblingBridge::addSpot(const std::shared_ptr<PanSpotObject>& spot) {
    if (!spot || !around_.choices || !around_.choices->loggerSpotsOn()) {
        return;
    }
    const double now = vm::Date::now().secondsSinceReferenceDate;
    removeSpots(
        [&](const std::shared_ptr<PanSpotObject>& old) {
            return expired(*old, now) || old->similarSpot(*spot);
        },
        spot);
}

// The list is scanned first, so nothing is toggled when no spot has expired.
void SiblingBridge::ageTRVLSpots() {
    const double now = vm::Date::now().secondsSinceReferenceDate;
    const bool any = std::any_of(localSpots_.begin(), localSpots_.end(),
                                 [&](const auto& spot) { return expired(*spot, now); });
    if (any) {
        removeSpots(
            [&](const std::shared_ptr<PanSpotObject>& spot) { return expired(*spot, now); });
    }
}

// The panadapters are told only if the list held at least one spot.
void SiblingBridge::resetSpots() {
    removeSpots([](const std::shared_ptr<PanSpotObject>&) { return true; });
}

// Edges are collected in the order of their keys, sorted by text with letter case ignored, so
// "160m Lower Bandedge" comes before "20m Lower Bandedge". A plan without matching keys clears
// both lists and stores them empty. A key holding both markers adds its value to both lists.
void SiblingBridge::loadBandPlan(const PlistDict& plan) {
    loadingBandEdges_ = true;
    std::vector<std::string> keys;
    for (const auto& entry : plan) {
        keys.push_back(entry.first);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) <
               0;
    });
    auto collect = [&](ArchiveArray& edges, const char* marker) {
        edges.clear();
        for (const auto& key : keys) {
            if (key.find(marker) != std::string::npos) {
                if (auto value = edgeValue(plan.at(key))) {
                    edges.push_back(std::move(*value));
                }
            }
        }
    };
    collect(bandLowerEdges_, "Lower Bandedge");
    collect(bandUpperEdges_, "Upper Bandedge");
    loadingBandEdges_ = false;
    log("loadBandPlan:{} lower, {} upper edges loaded", bandLowerEdges_.size(),
        bandUpperEdges_.size());
    storeEdges(prefs::trvlBandLowerEdges, bandLowerEdges_);
    storeEdges(prefs::trvlBandUpperEdges, bandUpperEdges_);
}

// Both a non-empty stream id and a frequency above zero are needed. When the panadapters are gone,
// the request is dropped without a log.
void SiblingBridge::centerPanNotification(const PlistDict& payload) {
    const std::string pan = sibling::payloadText(payload, "panForSlice");
    const auto mhz = sibling::payloadNumber(payload, "megahertz");
    if (pan.empty() || !mhz || *mhz <= 0) {
        log("centerPan:onFreqeuncy:ignored:[{}]", pan);
        return;
    }
    if (const auto pans = around_.pans.lock()) {
        pans->centerPan(pan, *mhz);
    }
}

}  // namespace vm
