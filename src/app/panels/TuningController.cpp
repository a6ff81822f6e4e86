// The main window's mode, frequency and split actions.
#include "app/panels/TuningController.h"

#include "app/control/MasterVolumeHost.h"
#include "app/control/SliceRequest.h"
#include "app/memory/BandStackAccess.h"
#include "app/memory/BandStacks.h"
#include "app/panels/TypedFrequency.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/SplitWindow.h"
#include "app/windows/StatusImages.h"
#include "display/Panafall.h"
#include "lookups/SliceLookups.h"
#include "objects/Slice.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/ui/UserNotice.h"
#include "session/ClientSession.h"
#include "util/StringAdditions.h"

#include <fmt/format.h>

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <utility>

namespace vm {

namespace {

// The split of the pop-up's items 1 to 6, kHz.
constexpr std::array<double, 6> kSplits{1, 2, 3, 5, 10, 15};

// Connects a control's signal to a member action without keeping the room alive. The lambda holds
// only a weak pointer, so once the room is destroyed a signal does nothing. Using the control as
// the context object ends the connection when the control is destroyed.
template <class Control, class Signal>
void connectAction(const std::shared_ptr<TuningController>& room, Control* control, Signal signal,
                   void (TuningController::*action)()) {
    QObject::connect(control, signal, control,
                     [weak = std::weak_ptr<TuningController>(room), action] {
                         if (const auto self = weak.lock()) {
                             ((*self).*action)();
                         }
                     });
}

}  // namespace

// The room has to be owned by a shared_ptr before anything is connected, because the connections
// use shared_from_this and weak_from_this, which do not work inside the constructor. The Private
// tag lets make_shared call the public constructor while keeping construction outside create
// impossible.
std::shared_ptr<TuningController> TuningController::create(
    MainControlsBar& controls, std::shared_ptr<const ClientSession> session, Around around,
    std::weak_ptr<UserNotice> notice, SplitWindow* splitWindow, HudWindow* hud) {
    auto room =
        std::make_shared<TuningController>(Private{}, controls, std::move(session),
                                           std::move(around), std::move(notice), splitWindow, hud);
    room->connectActions();
    room->connectWindows();
    room->followSession();
    return room;
}

TuningController::TuningController(Private, MainControlsBar& controls,
                                   std::shared_ptr<const ClientSession> session, Around around,
                                   std::weak_ptr<UserNotice> notice, SplitWindow* splitWindow,
                                   HudWindow* hud)
    : controls_(controls),
      splitWindow_(splitWindow),
      hud_(hud),
      session_(std::move(session)),
      around_(std::move(around)),
      notice_(std::move(notice)),
      lastTuning_(std::chrono::system_clock::now()),
      greyBulb_(statusImageNamed("gray_ball")),
      blueBulb_(statusImageNamed("blue_ball")),
      orangeBulb_(statusImageNamed("orange_ball")) {}

void TuningController::connectActions() {
    using C = TuningController;
    const auto self = shared_from_this();
    connectAction(self, controls_.vfo_mode, &PopUpButton::action, &C::modeChanged);
    connectAction(self, controls_.vfo_mhz, &TextField::beginEditing, &C::frequencyEditingBegan);
    connectAction(self, controls_.vfo_mhz, &TextField::endEditing, &C::frequencyEditingEnded);
    connectAction(self, controls_.split_popup, &PopUpButton::action, &C::splitPopupChanged);
    connectAction(self, controls_.vfo_number, &PopUpButton::action, &C::vfoNumberChanged);
    // The last item offers another split, whatever offset it shows.
    QObject::connect(controls_.split_popup, &PopUpButton::willPopUp, controls_.split_popup,
                     [popup = controls_.split_popup] {
                         // The six fixed splits sit at items 1 to 6, so "Other" is item 7.
                         // adjustSplitControls may have titled that item with an offset such as "7
                         // kHz".
                         popup->setItemText(int(kSplits.size()) + 1, QStringLiteral("Other"));
                     });
    connectAction(self, controls_.vfoSteppir, &Stepper::action, &C::vfoSteppirChanged);
    connectAction(self, controls_.vfoAltSteppir, &Stepper::action, &C::vfoAltSteppirChanged);
    connectAction(self, controls_.panBandwidthStepper, &Stepper::action,
                  &C::panBandwidthStepperPressed);
    connectAction(self, controls_.volumeStepper, &Stepper::action, &C::volumeStepperChanged);
    for (std::size_t i = 0; i < MainControlsBar::kBands.size(); ++i) {
        QPushButton* button = controls_.bandButtons[i];
        QObject::connect(button, &QPushButton::clicked, button,
                         [weak = weak_from_this(), band = std::string(MainControlsBar::kBands[i])] {
                             const auto room = weak.lock();
                             if (!room) {
                                 return;
                             }
                             // A click checks or clears the button: the band in use decides.
                             room->adjustBandButtons(room->litBand_);
                             const auto keys = QApplication::keyboardModifiers();
                             // Ctrl is tested first, so Ctrl+Alt opens the editor and never
                             // centres the pan.
                             if (keys & Qt::ControlModifier) {
                                 room->bandButtonEdit(band);
                             } else {
                                 room->bandButtonPressed(band, keys & Qt::AltModifier);
                             }
                         });
    }
}

void TuningController::connectWindows() {
    using C = TuningController;
    const auto self = shared_from_this();
    // Without a split window the pop-up's "Other" item has nothing to open.
    if (splitWindow_) {
        connectAction(self, splitWindow_->okButton, &QPushButton::clicked, &C::splitkHzOK);
        connectAction(self, splitWindow_->cancelButton, &QPushButton::clicked, &C::splitkHzCancel);
        // Closed without OK (Escape, Ctrl+W, the title bar's button): nothing was split, and the
        // pop-up leaves "Other" for the split there is.
        connectAction(self, splitWindow_, &Window::willClose, &C::adjustSplitControls);
    }
    if (hud_) {
        connectAction(self, hud_->hudRitButton, &ImageButton::action, &C::hudRitButtonChanged);
        connectAction(self, hud_->hudXitButton, &ImageButton::action, &C::hudXitButtonChanged);
    }
}

void TuningController::setFrequencyFormatter(const NumberFormatter& formatter) {
    controls_.vfo_mhz->setFormatter(formatter);
    controls_.vfo_alt_mhz->setFormatter(formatter);
}

void TuningController::modeChanged() {
    const auto active = session_->activeSlice();
    const std::string mode = controls_.vfo_mode->title();
    // An empty title (nothing chosen) or no active slice sends no mode.
    if (active && !mode.empty()) {
        active->setSliceMode(mode);
    }
}

// Stays true from the start of an edit until its end, and is read through mhzInput().
void TuningController::frequencyEditingBegan() { mhzInput_ = true; }

void TuningController::frequencyEditingEnded() {
    mhzInput_ = false;
    if (const auto active = session_->activeSlice()) {
        // Without an active slice, the typed text is left as it is.
        tuneToTypedFrequency(*active, *controls_.vfo_mhz);
    }
}

void TuningController::splitPopupChanged() {
    const auto slices = around_.slices.lock();
    // If the slice requester is gone, choosing from the pop-up changes nothing.
    if (!slices) {
        return;
    }
    slices->needDoroVFO(1);
    const int index = controls_.split_popup->indexOfSelectedItem();
    // Index 0 turns the split off. Indexes 1 to 6 pick kSplits[index - 1]; index 4, for example,
    // gives 5 kHz. Any other index, including -1 for no selection, opens the split window.
    if (index == 0) {
        setSplit(0);
    } else if (index >= 1 && index <= int(kSplits.size())) {
        setSplit(kSplits[std::size_t(index - 1)]);
    } else if (splitWindow_) {
        splitWindow_->makeKeyAndOrderFront();
    }
}

void TuningController::splitkHzOK() {
    if (!splitWindow_) {
        return;
    }
    // The window is hidden before its value is read, so it closes even when nothing gets split.
    splitWindow_->hide();
    const double kilohertz = splitWindow_->splitkHzTextField->doubleValue();
    // What cannot be read as kHz splits nothing.
    if (std::isfinite(kilohertz)) {
        setSplit(kilohertz);
    }
}

void TuningController::splitkHzCancel() {
    if (splitWindow_) {
        splitWindow_->hide();
    }
    adjustSplitControls();
}

// The selection stays 0 (off) unless the alternate slice transmits. Example: active at 14.2 MHz
// and alternate at 14.205 MHz give 5000 Hz, which is 5 kHz. That is found at kSplits[3], so item 4
// is selected. An alternate at 14.193 MHz gives -7 kHz, which is not in the table, so "Other" is
// selected and titled "-7 kHz".
void TuningController::adjustSplitControls() {
    const auto active = session_->activeSlice();
    const auto alternate = session_->alternateSlice();
    PopUpButton& popup = *controls_.split_popup;
    constexpr int kOther = int(kSplits.size()) + 1;
    QString otherTitle = QStringLiteral("Other");
    int selected = 0;
    if (alternate && alternate->sliceTxEnabled().value_or(false)) {
        // With no active slice the offset is measured from 0, so an alternate at 14.205 MHz gives
        // 14205 kHz. That is at least 1000, so "Other" keeps its plain title.
        const double activeMhz = active ? lookups::sliceMegahertz(*active) : 0.0;
        // To the hertz: the difference of two frequencies in MHz is never exactly 1 kHz.
        const double split =
            std::round((lookups::sliceMegahertz(*alternate) - activeMhz) * 1e6) / 1000.0;
        const auto fixed = std::find(kSplits.begin(), kSplits.end(), split);
        if (fixed != kSplits.end()) {
            selected = int(fixed - kSplits.begin()) + 1;
        } else {
            selected = kOther;
            if (std::abs(split) < 1000.0) {
                otherTitle = QString::fromStdString(fmt::format("{:g} kHz", split));
            }
        }
    }
    // The title is set on every call, so an earlier offset's title never lingers after the split
    // changes.
    popup.setItemText(kOther, otherTitle);
    popup.selectItemAtIndex(selected);
}

// The requester is asked for the alternate slice again here, since the split window's OK reaches
// this method without going through the pop-up.
void TuningController::setSplit(double kilohertz) {
    const auto slices = around_.slices.lock();
    if (!slices) {
        return;
    }
    slices->needDoroVFO(1);
    const auto a = session_->activeSlice();
    const auto b = session_->alternateSlice();
    if (!a || !b) {
        return;
    }
    // The alternate slice is tuned before transmit moves. Example: active at 14.2 MHz with a 5 kHz
    // split gives "14.205". A negative split tunes below the active slice.
    b->setSliceFrequency(fmt::format("{:g}", lookups::sliceMegahertz(*a) + kilohertz / 1000.0));
    // Transmit is taken from one slice before the other gets it.
    if (kilohertz != 0) {
        // Any nonzero split, negative ones included, hands transmit to the alternate slice.
        a->setSliceTxEnabled(false);
        b->setSliceTxEnabled(true);
    } else {
        b->setSliceTxEnabled(false);
        a->setSliceTxEnabled(true);
    }
}

void TuningController::bandButtonPressed(const std::string& band, bool centreOnly) {
    log("bandButtonPressed:[{}]", band);
    const auto stacks = around_.bandStacks.lock();
    // The active slice is not even looked up when the band stacks' owner is gone, so the press
    // then does nothing.
    const auto active = stacks ? session_->activeSlice() : nullptr;
    if (!active) {
        return;
    }
    if (active->sliceLocked().value_or(false)) {
        log("bandButtonPressed:VFO is frequency locked.");
        if (const auto notice = notice_.lock()) {
            notice->show("Slice locked", fmt::format("Active slice {} is locked",
                                                     active->sliceTitle().value_or("")));
        }
        return;
    }
    // The stacks are kept by band name in metres ("20M").
    const StackEntry entry = stacks->bandStackStore().getNextBandStackEntryforBand(band + "M");
    // A band with no stack entry changes neither the pan nor the slice.
    if (!entry) {
        log("bandButtonPressed:no stack entry for:[{}]", band);
        return;
    }
    log("bandButtonPressed:{} {}", entry->megahertz, entry->mode);
    // The parsed value is used to centre the pan and to look up the band. The slice itself is
    // given the entry's text unchanged.
    const double megahertz = strings::doubleValue(entry->megahertz);
    // The panadapter goes with the slice, so that the slice stays on screen: the one the slice
    // is on, else the one under the heads-up display.
    std::shared_ptr<Panafall> pan = session_->panOfSlice(*active);
    if (!pan) {
        pan = session_->panUnderHud();
    }
    if (pan) {
        pan->setCenter(static_cast<float>(megahertz));
    }
    // Alt-click ends here: the pan has moved, but the slice keeps its mode and frequency.
    if (centreOnly) {
        return;
    }
    active->setSliceMode(entry->mode);
    active->setSliceFrequency(entry->megahertz, 0);
    if (pan) {
        // The delayed call holds the session but only a weak pointer to the pan. A pan closed
        // within the half second is skipped. The band is looked up from the entry's frequency, not
        // from the slice.
        DispatchQueue::main()->after(
            std::chrono::milliseconds(500),
            [session = session_, weakPan = std::weak_ptr<Panafall>(pan), megahertz] {
                if (const auto stillPan = weakPan.lock()) {
                    stillPan->setBand(session->bandForFrequency(megahertz));
                }
            });
    }
}

}  // namespace vm
