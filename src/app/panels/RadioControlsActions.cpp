// The operator's changes of the radio's controls: each reads its control and calls one setter of
// the open radio, which stores the value and sends its command on the radio's queue. Without an
// open radio an action does nothing. The controls themselves follow the radio's answer through
// the observers.
#include "app/panels/RadioControlsController.h"

#include "app/control/MasterVolumeHost.h"
#include "app/cwx/SideToneSwitch.h"
#include "app/panels/SettingRange.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TextField.h"
#include "prefs/PreferenceValues.h"
#include "radio/Radio.h"
#include "radio/RadioClientCommands.h"
#include "radio/RadioFacets.h"
#include "radio/RadioInterlockAtuCommands.h"
#include "radio/RadioSettings.h"
#include "radio/RadioTransmitSettings.h"
#include "radio/RadioWideSettings.h"
#include "util/StringAdditions.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vm {

namespace {

using namespace std::chrono_literals;

// The tune button goes off again this long after an automatic tune was started.
constexpr auto kAutoTuneButtonOff = 250ms;

template <class Control, class F>
void onAction(Control* control, const std::weak_ptr<RadioControlsController>& weak, F action) {
    QObject::connect(control, &Control::action, control, [weak, action] {
        if (const auto self = weak.lock()) {
            action(*self);
        }
    });
}

// The transmit filter's edges go in steps of 50 Hz: the stepper's value truncated toward zero.
int transmitFilterStep(double hz) {
    if (!std::isfinite(hz)) {
        return 0;
    }
    const double clamped = std::clamp(hz, -1.0e6, 1.0e6);
    return static_cast<int>(std::trunc(clamped / 50.0)) * 50;
}

}  // namespace

void RadioControlsController::connectActions() {
    connectSettingActions();
    connectTransmitActions();
    connectEqualizerActions();
    connectProfileActions();
}

void RadioControlsController::connectSettingActions() {
    const std::weak_ptr<RadioControlsController> weak = weak_from_this();
    RadioControls& c = controls_;
    // Each control calls its setting's named setter on the open radio. A check box sends its
    // state; a box that shows the opposite of the radio's flag (the radio's speaker and headphones
    // "on" while not muted, transmit allowed while not inhibited) sends the opposite, so that a
    // click never turns into its own reverse.
    auto box = [&]<class Facet, const auto & Row>(
        CheckBox * control, RadioSetter<Row> Facet::*setter, bool inverted = false) {
        onAction(control, weak, [control, setter, inverted](RadioControlsController& self) {
            if (const auto facet = facetOf<Facet>(self.radio())) {
                ((*facet).*setter)(Number(control->state() != inverted ? 1 : 0));
            }
        });
    };
    // A slider offers its setting's range and sends its position within it.
    auto slider = [&]<class Facet, const auto & Row>(Slider * control,
                                                     RadioSetter<Row> Facet::*setter) {
        offerRange(*control, Row.limits);
        onAction(control, weak, [control, setter](RadioControlsController& self) {
            if (const auto facet = facetOf<Facet>(self.radio())) {
                const int position = static_cast<int>(control->doubleValue());
                ((*facet).*
                 setter)(Number(std::clamp(position, Row.limits.minimum, Row.limits.maximum)));
            }
        });
    };
    auto field = [&]<class Facet, const auto & Row>(TextField * control,
                                                    RadioSetter<Row> Facet::*setter) {
        onAction(control, weak, [control, setter](RadioControlsController& self) {
            if (const auto facet = facetOf<Facet>(self.radio())) {
                ((*facet).*setter)(Number(control->intValue()));
            }
        });
    };

    using Tx = RadioTransmitSettings;
    using Lock = RadioInterlockAtuCommands;
    using Wide = RadioWideSettings;
    box(c.radioPhoneMonitorCheckBox, &Tx::setPhMonitor);
    box(c.radioTxEnabledCheckBox[0], &Lock::setTx1Enabled);
    box(c.radioTxEnabledCheckBox[1], &Lock::setTx2Enabled);
    box(c.radioTxEnabledCheckBox[2], &Lock::setTx3Enabled);
    box(c.radioAccTxDelayCheckBox, &Lock::setAccTxEnabled);
    box(c.radioSpeakerMuteCheckBox, &Lock::setMasterSpeakerMute, true);
    box(c.radioHeadsetMuteCheckBox, &Lock::setMasterHeadsetMute, true);
    box(c.radioCompanderEnabledCheckBox, &Tx::setCompanderEnabled);
    box(c.radioMicBiasEnabledCheckBox, &Tx::setMicBias);
    box(c.radioMicBoostEnabledCheckBox, &Tx::setMicBoost);
    box(c.atuCheckBox, &Lock::setAtuMemoriesEnabled);
    box(c.txInWaterfallCheckBox, &Tx::setTxInWaterfall);
    box(c.txCheckBox, &Tx::setTxInhibit, true);
    box(c.fullDuplexEnabledCheckBox, &Wide::setFullDuplexEnabled);
    box(c.txDaxEnabledCheckBox, &Tx::setTxDaxEnabled);
    box(c.radioSpeechProcCheckBox, &Tx::setSpeechProcEnabled);
    box(c.radioVoxEnabledCheckBox, &Tx::setVoxEnabled);
    box(c.radioCwIambicEnabledCheckBox, &Tx::setCwIambicEnabled);
    box(c.radioCwSwapPaddlesCheckBox, &Tx::setCwSwapPaddles);
    box(c.radioCwBreakInCheckBox, &Tx::setCwBreakinEnabled);
    box(c.radioBinauralRxCheckBox, &Wide::setBinauralRx);
    box(c.radioCwSideToneEnabledCheckBox, &Tx::setSidetone);

    slider(c.radioPhoneMonitorGainSlider, &Tx::setMonitorPHGain);
    slider(c.radioHeadsetVolumeSlider, &Lock::setMasterHeadsetAfGain);
    slider(c.radioMicLevelSlider, &Tx::setMicLevel);
    slider(c.radioCompanderLevelSlider, &Tx::setCompanderLevel);
    slider(c.atuPowerSlider, &Tx::setTunePowerLevel);
    slider(c.powerSlider, &Tx::setRfPowerLevel);
    slider(c.amCarrierSlider, &Tx::setAmCarrierLevel);
    slider(c.radioVoxLevelSlider, &Tx::setVoxLevel);
    slider(c.radioVoxDelaySlider, &Tx::setVoxDelay);
    slider(c.radioCwPitchSlider, &Tx::setCwPitch);
    slider(c.radioCwSpeedSlider, &Tx::setCwSpeed);
    slider(c.radioCwBreakInDelaySlider, &Tx::setCwBreakinDelay);
    slider(c.radioCwSideToneGainSlider, &Tx::setSidetoneGain);
    slider(c.radioCwSideTonePanSlider, &Tx::setSidetonePan);
    // Sliders and steppers with an action of their own.
    offerRange(*c.transmitFilterLoStepper, radioSetting::transmitFilterLo.limits);
    offerRange(*c.transmitFilterHiStepper, radioSetting::transmitFilterHi.limits);
    for (Slider* control :
         {c.radioCwPitchSlider, c.radioCwSpeedSlider, c.radioCwSideToneGainSlider}) {
        onAction(control, weak, [](RadioControlsController& self) {
            const auto sideTone = self.sideTone_.lock();
            if (sideTone && self.controls_.remoteAudioCheckBox->state()) {
                sideTone->sideToneParametersChanged();
            }
        });
    }

    field(c.radioTxDelayTexts[0], &Lock::setTx1Delay);
    field(c.radioTxDelayTexts[1], &Lock::setTx2Delay);
    field(c.radioTxDelayTexts[2], &Lock::setTx3Delay);
    field(c.radioTxDelayText, &Lock::setTxDelay);
    field(c.radioAccTxDelayText, &Lock::setAccTxDelay);

    onAction(c.radioSyncCWXCheckBox, weak, [](RadioControlsController& self) {
        if (const auto radio = self.radio()) {
            radio->syncCWX.set(self.controls_.radioSyncCWXCheckBox->state() ? 1 : 0);
        }
    });
    onAction(c.radioSpeechProcPopup, weak, [](RadioControlsController& self) {
        if (const auto radio = self.radio()) {
            radio->transmitSettings().setSpeechProcLevel(
                self.controls_.radioSpeechProcPopup->indexOfSelectedItem());
        }
    });
    onAction(c.radioCwIambicModePopup, weak, [](RadioControlsController& self) {
        if (const auto radio = self.radio()) {
            radio->transmitSettings().setCwIambicMode(
                self.controls_.radioCwIambicModePopup->title());
        }
    });
    onAction(c.radioMaxPowerLevelText, weak,
             [](RadioControlsController& self) { self.radioMaxPowerLevelTextChanged(); });
    onAction(c.transmitFilterLoStepper, weak,
             [](RadioControlsController& self) { self.radioFilterStepperChanged(false); });
    onAction(c.transmitFilterHiStepper, weak,
             [](RadioControlsController& self) { self.radioFilterStepperChanged(true); });
    onAction(c.micListPopup, weak,
             [](RadioControlsController& self) { self.micListPopupChanged(); });
    onAction(c.amplifierInterlockPopup, weak,
             [](RadioControlsController& self) { self.amplifierInterlockPopupChanged(); });
    onAction(c.radioSpeakerVolumeSlider, weak,
             [](RadioControlsController& self) { self.radioSpeakerVolumeSliderChanged(); });
    onAction(c.stationNameText, weak,
             [](RadioControlsController& self) { self.stationNameTextChanged(); });
    onAction(c.tuneModePopup, weak,
             [](RadioControlsController& self) { self.tuneModePopupChanged(); });
}

void RadioControlsController::connectTransmitActions() {
    const std::weak_ptr<RadioControlsController> weak = weak_from_this();
    onAction(controls_.transmitButton, weak,
             [](RadioControlsController& self) { self.transmitButtonPressed(); });
    onAction(controls_.tuneButton, weak,
             [](RadioControlsController& self) { self.tuneButtonPressed(); });
    auto menu = [weak](void (RadioControlsController::*action)()) {
        return [weak, action](MenuItem&) {
            if (const auto self = weak.lock()) {
                ((*self).*action)();
            }
        };
    };
    controls_.moxMenuItem->setAction(menu(&RadioControlsController::moxMenuSelected));
    controls_.voxMenuItem->setAction(menu(&RadioControlsController::voxMenuItemSelected));
    controls_.tuneMenuItem->setAction(menu(&RadioControlsController::tuneMenuSelected));
    // Tune acts in manual tuning, and in automatic tuning only with the radio's tuner.
    QObject::connect(controls_.transmitMenu, &QMenu::aboutToShow, controls_.transmitMenu, [weak] {
        if (const auto self = weak.lock()) {
            const auto radio = self->radio();
            self->controls_.tuneMenuItem->setEnabled(
                radio && (self->controls_.tuneModePopup->title() == "Manual Tune" ||
                          radio->atuPresent().value_or(0) != 0));
        }
    });
}

// The highest power the radio may send, in percent.
void RadioControlsController::radioMaxPowerLevelTextChanged() {
    if (const auto radio = this->radio()) {
        const SettingLimits& limits = radioSetting::maxPowerLevel.limits;
        radio->transmitSettings().setMaxPowerLevel(std::clamp(
            controls_.radioMaxPowerLevelText->intValue(), limits.minimum, limits.maximum));
    }
}

void RadioControlsController::radioFilterStepperChanged(bool high) {
    const auto radio = this->radio();
    if (!radio) {
        return;
    }
    const Stepper* stepper =
        high ? controls_.transmitFilterHiStepper : controls_.transmitFilterLoStepper;
    const std::string hz = std::to_string(transmitFilterStep(stepper->doubleValue()));
    if (high) {
        radio->transmitSettings().setTransmitFilterHi(hz);
    } else {
        radio->transmitSettings().setTransmitFilterLo(hz);
    }
}

// The microphone input of the radio; the choice is kept for the kind of audio in use.
void RadioControlsController::micListPopupChanged() {
    const auto radio = this->radio();
    const std::string title = controls_.micListPopup->title();
    if (!radio || title.empty()) {
        return;
    }
    radio->transmitSettings().setMicSelection(title);
    adjustRemoteAudioControls();
    prefs::store(
        controls_.remoteAudioCheckBox->state() ? prefs::macMicSource : prefs::radioMicSource,
        title);
}

void RadioControlsController::amplifierInterlockPopupChanged() {
    const std::string title = controls_.amplifierInterlockPopup->title();
    log("amplifierInterlockPopupChanged:[{}]", title);
    if (const auto radio = this->radio()) {
        radio->interlockAtu().cmdSetAmplifier(title == "Operate");
    }
}

// With remote audio on, the speaker level is the computer's playback volume, and the radio is
// told nothing; otherwise it is the radio's speaker gain.
void RadioControlsController::radioSpeakerVolumeSliderChanged() {
    const auto radio = this->radio();
    if (!radio) {
        return;
    }
    const int volume = static_cast<int>(controls_.radioSpeakerVolumeSlider->doubleValue());
    if (controls_.remoteAudioCheckBox->state()) {
        if (const auto remote = around_.volume.lock()) {
            remote->setRemoteAudioVolume(volume);
        }
        return;
    }
    radio->interlockAtu().setMasterSpeakerAfGain(volume);
    prefs::store(prefs::localAudioVolume, volume);
}

void RadioControlsController::stationNameTextChanged() {
    const auto radio = this->radio();
    const auto instance = radio ? radio->radioInstance() : nullptr;
    if (!instance || !instance->supportsV3_API) {
        return;
    }
    const std::string name = strings::sanitize(controls_.stationNameText->stringValue());
    radio->clients().cmdSetStationName(name);
    prefs::store(prefs::stationName, name);
}

// No radio needed: the tune button's tool tip names the mode, which is kept.
void RadioControlsController::tuneModePopupChanged() {
    const std::string title = controls_.tuneModePopup->title();
    if (title.empty()) {
        return;
    }
    controls_.tuneButton->setToolTip(QString::fromStdString(title));
    prefs::store(prefs::tuneMode, title);
}

// The radio transmits while the transmit button is on. It is told unless it is there already by
// both accounts: the last transmit state asked for and what its interlock reports (it may have
// been keyed, or have unkeyed, another way).
void RadioControlsController::transmitButtonPressed() {
    const auto radio = this->radio();
    if (!radio) {
        return;
    }
    const bool on = controls_.transmitButton->state();
    if ((radio->txState().value_or(0) != 0) != on || doroInTransmit_ != on) {
        radio->transmitSettings().setTxState(on ? 1 : 0);
    }
}

// The tune button's state goes off again a little after an automatic tune was started.
void RadioControlsController::autoTuneStarted() {
    if (const auto radio = this->radio()) {
        radio->interlockAtu().cmdSetAtuTune(1);
    }
    DispatchQueue::main()->after(kAutoTuneButtonOff, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->controls_.tuneButton->setState(false);
        }
    });
}

void RadioControlsController::tuneButtonPressed() {
    const auto radio = this->radio();
    if (!radio) {
        return;
    }
    const std::string mode = controls_.tuneModePopup->title();
    log("atuTuneButtonPressed tuneButtonPressed:[{}] [{}]", int(controls_.tuneButton->state()),
        mode);
    if (mode == "Auto Tune") {
        autoTuneStarted();
    } else if (mode == "Manual Tune") {
        if (radio->tuneEnabled().value_or(0) != 0) {
            doroManualTuneInProgress_ = false;
            controls_.tuneButton->setImage(greyBulb_);
            controls_.tuneButton->setToolTip(QStringLiteral("Manual Tune done"));
            radio->transmitSettings().setTuneEnabled(0);
        } else {
            doroManualTuneInProgress_ = true;
            controls_.tuneButton->setImage(redBulb_);
            controls_.tuneButton->setToolTip(QStringLiteral("Manual Tune in progress"));
            radio->interlockAtu().cmdSetBypass();
            radio->transmitSettings().setTuneEnabled(1);
        }
    }
}

void RadioControlsController::moxMenuSelected() {
    if (const auto radio = this->radio()) {
        radio->transmitSettings().setTxState(doroInTransmit_ ? 0 : 1);
    }
}

void RadioControlsController::voxMenuItemSelected() {
    if (const auto radio = this->radio()) {
        radio->transmitSettings().setVoxEnabled(radio->voxEnabled().value_or(0) != 0 ? 0 : 1);
    }
}

// The tune menu starts an automatic tune only on a radio with an ATU; a manual tune ends while
// the radio transmits and starts otherwise.
void RadioControlsController::tuneMenuSelected() {
    const auto radio = this->radio();
    if (!radio) {
        return;
    }
    log("tuneMenuSelected");
    const std::string mode = controls_.tuneModePopup->title();
    if (mode == "Auto Tune") {
        if (radio->atuPresent().value_or(0) != 0) {
            autoTuneStarted();
        }
    } else if (mode == "Manual Tune") {
        if (doroInTransmit_) {
            controls_.tuneButton->setImage(greyBulb_);
            controls_.tuneButton->setToolTip(QStringLiteral("Manual Tune done"));
            radio->transmitSettings().setTuneEnabled(0);
        } else {
            controls_.tuneButton->setImage(redBulb_);
            controls_.tuneButton->setToolTip(QStringLiteral("Manual Tune in progress"));
            radio->interlockAtu().cmdSetBypass();
            radio->transmitSettings().setTuneEnabled(1);
        }
    }
}

}  // namespace vm
