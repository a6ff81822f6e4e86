// The slice panel's controller: its fixed lists and first images, the preference of its QR
// transmit box, and the binding of its slice.
#include "app/panels/SlicePanelController.h"

#include "app/panels/SettingRange.h"
#include "app/windows/SlicePanel.h"
#include "app/windows/StatusImages.h"
#include "objects/Slice.h"
#include "objects/SliceSettings.h"
#include "platform/core/DebugSwitch.h"
#include "prefs/PreferenceValues.h"
#include "session/ClientSession.h"
#include "util/VMKVOManager.h"

#include <QStringList>

namespace vm {

namespace {

// The CTCSS tones the FM tone pop-up offers, in Hz.
const QStringList kCtcssTones{
    "67.0",  "69.3",  "71.9",  "74.4",  "77.0",  "79.7",  "82.5",  "85.4",  "88.5",  "91.5",
    "94.8",  "97.4",  "100.0", "103.5", "107.2", "110.9", "114.8", "118.8", "123.0", "127.3",
    "131.8", "136.5", "141.3", "146.2", "151.4", "156.7", "159.8", "162.2", "165.5", "167.9",
    "171.3", "173.8", "177.3", "179.9", "183.5", "186.2", "189.9", "192.8", "196.6", "199.5",
    "203.5", "206.5", "210.7", "218.1", "225.7", "229.1", "233.6", "241.8", "250.3", "254.1"};

// Clearing first makes load replace the list rather than append to it, so loading twice leaves a
// single copy.
void load(PopUpButton* popup, const QStringList& items) {
    popup->clear();
    popup->addItems(items);
}

}  // namespace

// Setup runs only once the controller is owned by a shared_ptr. Lists, ranges and first images are
// in place before the actions and session events are wired.
std::shared_ptr<SlicePanelController> SlicePanelController::create(
    int index, SlicePanel* panel, const PresetDictionary& presets,
    std::shared_ptr<const ClientSession> session, Around around) {
    auto controller = std::make_shared<SlicePanelController>(Private{}, index, panel, presets,
                                                             std::move(session), std::move(around));
    controller->loadControls();
    controller->showInitialImages();
    controller->connectActions();
    controller->followSession();
    return controller;
}

// playbackStarted_ starts from recordingStarted_, which works only because recordingStarted_ is
// declared and so initialised first. Both start at the moment of construction.
SlicePanelController::SlicePanelController(Private, int index, SlicePanel* panel,
                                           const PresetDictionary& presets,
                                           std::shared_ptr<const ClientSession> session,
                                           Around around)
    : index_(index),
      panel_(panel),
      presets_(presets),
      session_(std::move(session)),
      around_(std::move(around)),
      recordingStarted_(std::chrono::system_clock::now()),
      playbackStarted_(recordingStarted_),
      greyBulb_(statusImageNamed("gray_ball")),
      redBulb_(statusImageNamed("red_ball")),
      blueBulb_(statusImageNamed("blue_ball")),
      orangeBulb_(statusImageNamed("orange_ball")),
      play_button_green_(statusImageNamed("play_green")),
      play_button_black_(statusImageNamed("play_black")) {}

// A binding still held elsewhere stops observing with its panel.
SlicePanelController::~SlicePanelController() { unbind(); }

void SlicePanelController::loadControls() {
    load(panel_->fmToneFreqPopup, kCtcssTones);
    load(panel_->fmToneModePopup, {"CTCSS_TX", "OFF"});
    load(panel_->repeaterOffsetDirPopup, {"DOWN", "UP", "SIMPLEX"});
    // The sliders and steppers offer the ranges of the settings they set; the AGC-T slider sets
    // the off level too, in the threshold's range.
    offerRange(*panel_->nrSlider, sliceSetting::sliceNrLevel.limits);
    offerRange(*panel_->nbSlider, sliceSetting::sliceNbLevel.limits);
    offerRange(*panel_->anfSlider, sliceSetting::sliceAnfLevel.limits);
    offerRange(*panel_->squelchSlider, sliceSetting::squelchLevel.limits);
    offerRange(*panel_->agctSlider, sliceSetting::sliceAgcThreshold.limits);
    offerRange(*panel_->ritStepper, sliceSetting::sliceRitOffset.limits);
    offerRange(*panel_->xitStepper, sliceSetting::sliceXitOffset.limits);
}

// RIT, XIT and record start grey and playback starts black, before any slice is bound.
void SlicePanelController::showInitialImages() {
    panel_->ritButton->setImage(greyBulb_);
    panel_->xitButton->setImage(greyBulb_);
    panel_->recordButton->setImage(greyBulb_);
    panel_->playbackButton->setImage(play_button_black_);
}

void SlicePanelController::setFrequencyFormatter(const NumberFormatter& formatter) {
    panel_->freqText->setFormatter(formatter);
}

const prefs::Flag& SlicePanelController::qrTransmitKey() const {
    // index_ picks the panel's entry in transmitWhileRecordingPlayback, so it must lie within that
    // array's size.
    return prefs::transmitWhileRecordingPlayback[std::size_t(index_)];
}

void SlicePanelController::restorePreferences() {
    panel_->qrTransmitButton->setState(prefs::read(qrTransmitKey()));
}

// The panel's slice is the one whose number equals the panel index, or null when there is none.
std::shared_ptr<Slice> SlicePanelController::panelSlice() const { return session_->slice(index_); }

bool SlicePanelController::debugEnabled() const { return debugOn(around_.debug); }

void SlicePanelController::bind(const std::shared_ptr<Slice>& slice) {
    // A null slice leaves any current binding in place.
    if (!slice) {
        return;
    }
    // The manager it replaces stops observing now, whoever still holds it.
    unbind();
    sliceKVOManager_ = VMKVOManager::create();
    // shared_from_this needs the controller to be owned by a shared_ptr, which create ensures.
    bindKeys(*sliceKVOManager_, sliceKeyTable(), slice, shared_from_this());
}

void SlicePanelController::unbind() {
    // Cancelling leaves sliceKVOManager_ set; the next bind replaces it, and a second unbind calls
    // cancelKVO on the same manager again.
    if (sliceKVOManager_) {
        sliceKVOManager_->cancelKVO();
    }
}

}  // namespace vm
