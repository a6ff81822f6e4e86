/*
 * Drives the heads-up bar meter and the meter panels of the preferences from one repeating
 * main-queue timer started by start(). On each tick, meterTimer refreshes at most one preferences
 * panel: the amplifier, audio or Meters tab, whichever visible one is checked first. It then draws
 * one heads-up reading, chosen by whether a tune is running, the radio is transmitting, or
 * neither. Meters are looked up by short name in the session's radio state, except the S-meter,
 * which comes from the active slice. The widgets are QPointers and are checked before each use.
 * The session's close event clears the heads-up meter and the S-meter's running average.
 */
#include "app/shell/MeterDisplays.h"

#include "app/audio/RemoteMicLevels.h"
#include "app/control/SMeterBarListener.h"
#include "app/panels/TransmitState.h"
#include "app/shell/SMeterScale.h"
#include "app/windows/AmplifierPrefsPage.h"
#include "app/windows/AudioPrefsPage.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MetersPrefsPage.h"
#include "app/windows/PreferencesWindow.h"
#include "objects/Meter.h"
#include "objects/Slice.h"
#include "platform/ui/LevelIndicator.h"
#include "radio/RadioFacets.h"
#include "radio/RadioState.h"
#include "session/ClientSession.h"

#include <QLabel>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numeric>
#include <utility>

namespace vm {

using namespace std::chrono_literals;

namespace {

// The S-meter averages this many of the latest readings.
constexpr std::size_t kSMeterReadings = 3;
// The Meters tab's slots are numbered 1 to this count.
constexpr int kMeterSlots = 28;
// The SWR bars end at 5:1.
constexpr double kSwrTop = 5.0;

// The preferences' tabs with meters.
constexpr int kAudioTab = 4;
constexpr int kMetersTab = 6;
constexpr int kAmplifierTab = 10;

// Looks the name up inside the map's with() call and returns null when it is absent, so every
// caller tests the result.
std::shared_ptr<Meter> findMeter(ObjectsById<Meter>& meters, const std::string& name) {
    return meters.with([&](const auto& byName) -> std::shared_ptr<Meter> {
        const auto found = byName.find(name);
        return found == byName.end() ? nullptr : found->second;
    });
}

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

// The same reason as the private constructor elsewhere: whileAlive and the timer handler need a
// shared owner. The subscription is kept in a member, so it lives as long as this object.
std::shared_ptr<MeterDisplays> MeterDisplays::create(HudWindow& hud, PreferencesWindow& prefs,
                                                     std::shared_ptr<const ClientSession> session,
                                                     Around around) {
    std::shared_ptr<MeterDisplays> meters(
        new MeterDisplays(hud, prefs, std::move(session), std::move(around)));
    // The heads-up display shows nothing of a radio that is gone.
    meters->sessionEvents_ =
        meters->session_->subscribe({.closed = whileAlive(meters, &MeterDisplays::clearHudMeter)});
    return meters;
}

MeterDisplays::MeterDisplays(HudWindow& hud, PreferencesWindow& prefs,
                             std::shared_ptr<const ClientSession> session, Around around)
    : s_meter_level_indicator(hud.s_meter_level_indicator),
      s_meter_text(hud.s_meter_text),
      metersPage_(&prefs.metersPage()),
      amplifierPage_(&prefs.amplifierPage()),
      audioPage_(&prefs.audioPage()),
      prefs_(&prefs),
      session_(std::move(session)),
      around_(std::move(around)) {}

// Cancelling stops further ticks. The handler's weak pointer already keeps a late tick from
// reaching a destroyed object.
MeterDisplays::~MeterDisplays() {
    if (meter_timer) {
        meter_timer->cancel();
    }
}

void MeterDisplays::start() {
    // A second call returns here, so only one timer ever runs.
    if (meter_timer) {
        return;
    }
    meter_timer = DispatchSource::makeTimer(DispatchQueue::main());
    // The weak capture keeps the timer from holding this object alive.
    meter_timer->setEventHandler([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->meterTimer();
        }
    });
    meter_timer->setTimer(0s, 100ms, 10ms);
    meter_timer->resume();
}

void MeterDisplays::meterTimer() {
    // Without a transmit state, neither the panels nor the heads-up meter change on this tick.
    const auto transmit = around_.transmit.lock();
    if (!transmit) {
        return;
    }
    // Only the first visible tab in this order is refreshed on a tick.
    if (panelVisible(kAmplifierTab)) {
        amplifierMeters();
    } else if (panelVisible(kAudioTab)) {
        audioMeters();
    } else if (panelVisible(kMetersTab)) {
        prefsMeters();
    }
    // A tune is tested before transmit, so during a tune the SWR shows whatever inTransmit
    // reports.
    if (transmit->tuneInProgress()) {
        hudSWRMeter();
    } else if (transmit->inTransmit()) {
        hudFWDPWRMeter();
    } else {
        hudSMeter();
    }
}

bool MeterDisplays::panelVisible(int tab) const { return prefs_ && prefs_->panelVisible(tab); }

std::shared_ptr<Meter> MeterDisplays::meterWithShortName(const std::string& shortName) const {
    // facetOf gives null when there is no radio or it lacks the facet.
    const std::shared_ptr<RadioState> radio = facetOf<RadioState>(session_->radio());
    if (shortName.empty() || !radio) {
        return nullptr;
    }
    return findMeter(*radio->metersByShortName(), shortName);
}

void MeterDisplays::amplifierMeters() {
    static constexpr std::array<std::pair<const char*, const char*>, 4> kAmplifier{{
        {"FWD", "Forward power"},
        {"RL", "Return loss"},
        {"ID", "Current Drain"},
        {"TEMP", "Temperature"},
    }};
    if (!amplifierPage_) {
        return;
    }
    // Each entry's index plus one is its slot (FWD 1 to TEMP 4). A missing meter is skipped, and
    // its slot keeps whatever it showed before.
    for (std::size_t index = 0; index < kAmplifier.size(); ++index) {
        const auto& [name, description] = kAmplifier[index];
        const std::shared_ptr<Meter> meter = meterWithShortName(name);
        if (!meter) {
            continue;
        }
        const double value = meter->value();
        amplifierPage_->showAmpMeter(
            int(index) + 1, meterBar(value, meter->low(), meter->high()),
            text(meterValueText("", meter->shortName(), value, meter->unitsLabel())),
            QString::fromUtf8(description));
    }
}

void MeterDisplays::audioMeters() {
    const auto remote = around_.mic.lock();
    if (!remote || !audioPage_) {
        return;
    }
    // With remote audio on, the levels come from the computer's microphone only. If it has none
    // yet, nothing is shown, and the radio's MIC meters are not used in their place.
    if (remote->remoteAudioOn()) {
        if (const auto levels = remote->remoteMicLevels()) {
            audioPage_->showMicLevel(levels->level);
            audioPage_->showMicPeakLevel(levels->peak);
        }
        return;
    }
    if (const std::shared_ptr<Meter> mic = meterWithShortName("MIC")) {
        audioPage_->showMicLevel(mic->value());
    }
    if (const std::shared_ptr<Meter> peak = meterWithShortName("MICPEAK")) {
        audioPage_->showMicPeakLevel(peak->value());
    }
}

void MeterDisplays::prefsMeters() {
    const std::shared_ptr<RadioState> radio = facetOf<RadioState>(session_->radio());
    if (!radio || !metersPage_) {
        return;
    }
    // The meters are copied out of the map so that sorting and drawing happen outside with().
    std::vector<std::shared_ptr<Meter>> meters = radio->meters()->with([](const auto& byNumber) {
        std::vector<std::shared_ptr<Meter>> all;
        all.reserve(byNumber.size());
        for (const auto& [number, meter] : byNumber) {
            all.push_back(meter);
        }
        return all;
    });
    if (meters.empty()) {
        return;
    }
    // Stable, so meters with the same short name keep their order by number.
    std::stable_sort(meters.begin(), meters.end(),
                     [](const auto& a, const auto& b) { return a->shortName() < b->shortName(); });
    const int source = metersPage_->meterSource();
    int slot = 0;
    for (const std::shared_ptr<Meter>& meter : meters) {
        if (slot == kMeterSlots) {
            break;
        }
        // Only meters of the chosen source that read above their floor take slots, filled in name
        // order. With 40 such meters the first 28 are shown; with 5, slots 6 to 28 are cleared
        // below.
        if (meter->meterSource() == source && meter->value() > meter->low()) {
            loadMeterDisplayNumber(++slot, meter);
        }
    }
    while (slot < kMeterSlots) {
        loadMeterDisplayNumber(++slot, nullptr);
    }
}

void MeterDisplays::loadMeterDisplayNumber(int slot, const std::shared_ptr<Meter>& meter) {
    if (!metersPage_ || slot < 1 || slot > kMeterSlots) {
        return;
    }
    if (!meter) {
        metersPage_->clearMeterSlot(slot);
        return;
    }
    const std::string name = meter->shortName();
    // SWR bars top out at 5:1; every other meter uses its own high value.
    const double top = name == "SWR" ? kSwrTop : double(meter->high());
    // Slice meters are labelled by slice: slice 0 gets "A:" and any other slice gets "B:".
    const std::string prefix =
        meter->meterSource() == kMeterSourceSlice ? (meter->sliceNum() == 0 ? "A:" : "B:") : "";
    const double value = meter->value();
    metersPage_->showMeterSlot(slot, meterBar(value, meter->low(), top),
                               text(meterValueText(prefix, name, value, meter->unitsLabel())),
                               QStringLiteral("%1: %2").arg(text(meter->meterSourceString()),
                                                            text(meter->meterDescription())));
}

void MeterDisplays::hudSWRMeter() {
    const std::shared_ptr<Meter> swr = meterWithShortName("SWR");
    if (!swr || !s_meter_level_indicator || !s_meter_text) {
        return;
    }
    const double value = swr->value();
    s_meter_level_indicator->setIntValue(meterBar(value, swr->low(), kSwrTop));
    // The text shows two decimals, so 1.534 reads "1.53".
    s_meter_text->setText(QString::number(value, 'f', 2));
    s_meter_level_indicator->setToolTip(QStringLiteral("SWR %1").arg(value, 0, 'f', 2));
}

void MeterDisplays::hudFWDPWRMeter() {
    const std::shared_ptr<Meter> power = meterWithShortName("FWDPWR");
    if (!power || !s_meter_level_indicator || !s_meter_text) {
        return;
    }
    const double dbm = power->value();
    s_meter_level_indicator->setIntValue(meterBar(dbm, power->low(), power->high()));
    s_meter_text->setText(QStringLiteral("%1 dBm").arg(dbm, 0, 'f', 0));
    // Converts dBm to watts: 50 dBm gives 10^2 = 100 W, and 37 dBm about 5.0 W.
    const double watts = std::pow(10.0, (dbm - 30.0) / 10.0);
    s_meter_level_indicator->setToolTip(QStringLiteral("%1 Watts").arg(watts, 0, 'f', 1));
}

void MeterDisplays::hudSMeter() {
    const std::shared_ptr<Slice> active = session_->activeSlice();
    if (!active || !s_meter_level_indicator || !s_meter_text) {
        return;
    }
    const std::shared_ptr<Meter> level = findMeter(*active->meters(), "LEVEL");
    if (!level) {
        return;
    }
    // A running average of the last three readings: -73, -70 and -67 give -70. At first the
    // average covers only the readings so far.
    sMeterValues_.push_back(double(level->value()));
    if (sMeterValues_.size() > kSMeterReadings) {
        sMeterValues_.erase(sMeterValues_.begin());
    }
    const double average = std::accumulate(sMeterValues_.begin(), sMeterValues_.end(), 0.0) /
                           double(sMeterValues_.size());
    const SMeterReading reading = sMeterReading(average);
    // Scales the S step, out of 18, to a 32-segment bar: step 18 gives 32, and step 5 gives 8.89,
    // rounded to 9.
    const int bar = int(std::lround(32.0 * reading.step / 18.0));
    // The listener hears only of a changed bar. The text and tool tip are rewritten on every tick.
    if (bar != int(s_meter_level_indicator->doubleValue())) {
        s_meter_level_indicator->setIntValue(bar);
        if (const auto listener = around_.sMeter.lock()) {
            listener->sMeterBarChanged(bar);
        }
    }
    s_meter_text->setText(QString::fromStdString(reading.text));
    s_meter_level_indicator->setToolTip(QStringLiteral("%1 dBm").arg(average, 0, 'f', 1));
}

void MeterDisplays::clearHudMeter() {
    // Emptying the readings makes the next radio's average start fresh.
    sMeterValues_.clear();
    if (!s_meter_level_indicator || !s_meter_text) {
        return;
    }
    s_meter_level_indicator->setIntValue(0);
    s_meter_level_indicator->setToolTip({});
    s_meter_text->setText(QStringLiteral("S0"));
}

}  // namespace vm
