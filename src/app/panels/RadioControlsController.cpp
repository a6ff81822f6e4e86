// The radio's own controls: the binding of the open radio, and the controls that need one.
#include "app/panels/RadioControlsController.h"

#include "app/windows/StatusImages.h"
#include "platform/core/DebugSwitch.h"
#include "platform/core/Log.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/LevelIndicator.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WindowAppearance.h"
#include "radio/Radio.h"
#include "util/VMKVOManager.h"

namespace vm {

// Builds the controller in the order its parts need. It connects the control actions and shows the
// no-radio state first. It then subscribes to the session, and binds a radio that is already open
// because that radio's opened event came before the subscription. The handlers hold the controller
// weakly, so the subscription does not keep it alive, and events after destruction do nothing.
std::shared_ptr<RadioControlsController> RadioControlsController::create(
    RadioControls controls, std::shared_ptr<const ClientSession> session, Around around) {
    // The Private tag lets only create call this constructor, so the controller is always owned by
    // a shared_ptr before bind calls shared_from_this.
    auto controller = std::make_shared<RadioControlsController>(Private{}, std::move(controls),
                                                                std::move(around));
    controller->connectActions();
    controller->adjustRadioControls();
    controller->adjustRemoteAudioControls();
    std::weak_ptr<RadioControlsController> weak = controller;
    controller->sessionEvents_ = session->subscribe({
        .opened =
            [weak](const std::shared_ptr<Radio>& radio) {
                if (const auto self = weak.lock()) {
                    self->bind(radio);
                }
            },
        .closing =
            [weak](const std::shared_ptr<Radio>&) {
                if (const auto self = weak.lock()) {
                    self->unbind();
                }
            },
    });
    // A session that opened its radio before this call gets no opened event here, so the radio is
    // bound directly.
    if (session->radio()) {
        controller->bind(session->radio());
    }
    return controller;
}

RadioControlsController::RadioControlsController(Private, RadioControls controls, Around around)
    : controls_(std::move(controls)),
      around_(std::move(around)),
      greyBulb_(statusImageNamed("gray_ball")),
      greenBulb_(statusImageNamed("green_ball")),
      redBulb_(statusImageNamed("red_ball")),
      red_button_(statusImageNamed("red_button")),
      red_button_dark_(statusImageNamed("red_button_dark")) {}

// A binding still held elsewhere stops observing with its controls.
RadioControlsController::~RadioControlsController() {
    // Only cancels observation; the managers themselves may outlive the controller if held
    // elsewhere, but they stop calling its handlers.
    for (const auto* manager :
         {&radioKVOManager_, &rxEqualizersKVOManager_, &txEqualizersKVOManager_}) {
        if (*manager) {
            (*manager)->cancelKVO();
        }
    }
}

bool RadioControlsController::debugEnabled() const { return debugOn(around_.debug); }

std::optional<QPalette> RadioControlsController::appearance() const {
    const auto appearance = around_.appearance.lock();
    return appearance ? appearance->windowAppearance() : std::nullopt;
}

void RadioControlsController::driveSideTone(std::weak_ptr<SideToneSwitch> sideTone) {
    sideTone_ = std::move(sideTone);
}

// Unbinding first cancels the previous radio's observation, so two radios are never observed at
// once. A null radio leaves the controller unbound and shows the no-radio state.
void RadioControlsController::bind(const std::shared_ptr<Radio>& radio) {
    unbind();
    radio_ = radio;
    if (radio) {
        radioKVOManager_ = VMKVOManager::create();
        // Binding registers each row of the radio key table with this controller, so the observers
        // fill the controls from the new radio.
        bindKeys(*radioKVOManager_, radioKeyTable(), radio, shared_from_this());
    }
    adjustRadioControls();
}

// The radio manager is cancelled but kept. Both equalizer managers are also dropped, so
// radioEqualizersChanged sees them empty and binds the next radio's equalizers afresh.
void RadioControlsController::unbind() {
    if (radioKVOManager_) {
        radioKVOManager_->cancelKVO();
    }
    for (auto* manager : {&rxEqualizersKVOManager_, &txEqualizersKVOManager_}) {
        if (*manager) {
            (*manager)->cancelKVO();
            manager->reset();
        }
    }
    radio_.reset();
    adjustRadioControls();
}

void RadioControlsController::adjustRadioControls() {
    const std::shared_ptr<Radio> radio = radio_.lock();
    const bool open = radio != nullptr;
    // Every control listed here follows the same rule: enabled only while a radio is open.
    for (QWidget* control : std::initializer_list<QWidget*>{
             controls_.radioSpeakerVolumeSlider, controls_.atuPowerSlider, controls_.atuCheckBox,
             controls_.atuPowerLevelText, controls_.remoteAudioCheckBox}) {
        control->setEnabled(open);
    }
    adjustHeadsetControls();
    for (const auto& buttons :
         {controls_.saveProfileButton, controls_.addProfileButton, controls_.deleteProfileButton}) {
        for (ImageButton* button : buttons) {
            button->setEnabled(open);
        }
    }
    // The station name is editable only when an open radio's instance reports V3 API support; with
    // no radio, or without that support, it is read-only.
    const auto instance = radio ? radio->radioInstance() : nullptr;
    controls_.stationNameText->setReadOnly(!(instance && instance->supportsV3_API));
    // Transmitting, tuning and the profiles are the radio's: without one the button and the
    // menu items are off rather than armed and silent.
    controls_.transmitButton->setEnabled(open);
    controls_.tuneButton->setEnabled(open);
    for (MenuItem* item : {controls_.moxMenuItem, controls_.voxMenuItem, controls_.tuneMenuItem,
                           controls_.saveMenuItem, controls_.saveAsMenuItem}) {
        item->setEnabled(open);
    }
}

// The radio's headphone output is the radio's: usable with an open radio while remote audio
// does not take its place.
void RadioControlsController::adjustHeadsetControls() {
    // The headphone controls are enabled only with an open radio and remote audio unchecked.
    // Either adjust method may change one of those conditions, so both call this.
    const bool usable = radio_.lock() && !controls_.remoteAudioCheckBox->state();
    controls_.radioHeadsetVolumeSlider->setEnabled(usable);
    controls_.radioHeadsetMuteCheckBox->setEnabled(usable);
}

void RadioControlsController::adjustRemoteAudioControls() {
    const RadioControls& c = controls_;
    const bool remote = c.remoteAudioCheckBox->state();
    for (QWidget* control : std::initializer_list<QWidget*>{
             c.radioCwSideTonePanSlider, c.radioMicBiasEnabledCheckBox,
             c.radioMicBoostEnabledCheckBox, c.radioPhoneMonitorGainSlider,
             c.radioPhoneMonitorCheckBox, c.radioCompanderLevelSlider,
             c.radioCompanderEnabledCheckBox, c.radioSpeakerMuteCheckBox}) {
        control->setEnabled(!remote);
    }
    adjustHeadsetControls();
    const auto radio = this->radio();
    // Without a radio, or with no reported selection (value_or gives ""), the radio's own
    // microphone is assumed. Only the exact selection "PC" switches the slider off and the tips to
    // the remote wording.
    const bool radioMic = !radio || radio->micSelection().value_or("") != "PC";
    c.radioMicLevelSlider->setEnabled(radioMic);
    const QString average = radioMic ? QStringLiteral("Radio Mic Average Level")
                                     : QStringLiteral("Remote (Mac) Mic Average Level");
    const QString peak = radioMic ? QStringLiteral("Radio Mic Peak Level")
                                  : QStringLiteral("Remote (Mac) Mic Peak Level");
    c.micLevelIndicator->setToolTip(average);
    c.micLevelText->setToolTip(average);
    c.micPeakLevelIndicator->setToolTip(peak);
    c.micPeakLevelText->setToolTip(peak);
}

}  // namespace vm
