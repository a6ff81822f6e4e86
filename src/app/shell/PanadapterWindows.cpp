#include "app/shell/PanadapterWindows.h"

#include "app/panels/PanadapterController.h"
#include "app/shell/PanadapterWindowsHost.h"
#include "app/windows/PanControls.h"
#include "app/windows/PanSettingsPage.h"
#include "app/windows/PanadapterPrefsPage.h"
#include "app/windows/PanadapterWindow.h"
#include "display/Panafall.h"
#include "display/Waterfall.h"
#include "display/views/PanAdapterView.h"
#include "platform/core/DebugSwitch.h"
#include "platform/core/Log.h"
#include "radio/RadioFacets.h"
#include "radio/RadioState.h"

#include <functional>
#include <vector>

namespace vm {

namespace {

// Runs `then` on the main thread once the radio has described the pan: at once when it has. A
// pan made from the reply to its create command is described by a later status line, which need
// not be the first the radio sends for it.
void afterDescription(const std::shared_ptr<Panafall>& pan, std::function<void()> then) {
    if (pan->described()) {
        then();
        return;
    }
    auto token = std::make_shared<Observable::Token>(0);
    std::weak_ptr<Panafall> weak = pan;
    *token = pan->addObserver(pan->described.key(), [weak, token, then](const Change&) {
        if (const auto described = weak.lock(); described && *token != 0) {
            described->removeObserver(std::exchange(*token, 0));
            then();
        }
    });
}

// A pan that the radio describes without a band or a span is put on 20 m with the usual levels.
void nullBandDefaults(Panafall& pan) {
    const std::string band = pan.band().value_or("");
    const double bandwidth = pan.bandwidth().value_or(0);
    if (!band.empty() && bandwidth != 0) {
        return;
    }
    pan.setBand("20");
    pan.setCenter(14.1f);
    pan.setBandwidth(0.2f);
    pan.setMaxDbm(-50.0f);
    pan.setMinDbm(-133.0f);
    if (const auto waterfall = pan.waterfall()) {
        waterfall->setColorGain(10);
    }
    log("panafallCreatedNotification:streamID:[{}] null band:[{}] or bandwidth:[{}] MHz",
        pan.streamId(), band, bandwidth);
}

// What a pan's settings page sets of its panafall.
std::array<QWidget*, 4> settingsControls(const PanSettingsPage& settings) {
    return {settings.viewProportion, settings.viewProportionText, settings.maxBandwidthPopup,
            settings.daxIqPopup};
}

}  // namespace

std::shared_ptr<PanadapterWindows> PanadapterWindows::create(
    Panadapters& panadapters, std::shared_ptr<const ClientSession> session,
    PanadapterPrefsPage& page, DisplayController& display, Around around) {
    std::shared_ptr<PanadapterWindows> windows(
        new PanadapterWindows(panadapters, std::move(session), page, display, std::move(around)));
    // The operator sees the first window from the start; a window loads only for a pan that
    // shows in it, so that a radio's pans do not hold up the start or the first spectrum.
    panadapters[0] = windows->newPanadapter(0);
    for (int pan = 1; pan < kPanadapters; ++pan) {
        windows->makeOnSettingsUse(pan);
    }
    return windows;
}

PanadapterWindows::PanadapterWindows(Panadapters& panadapters,
                                     std::shared_ptr<const ClientSession> session,
                                     PanadapterPrefsPage& page, DisplayController& display,
                                     Around around)
    : panadapters_(panadapters),
      session_(std::move(session)),
      page_(page),
      display_(display),
      around_(std::move(around)) {}

void PanadapterWindows::followSession() {
    const auto self = shared_from_this();
    sessionEvents_ = session_->subscribe({
        .closing = whileAlive(self, &PanadapterWindows::sessionClosing),
        .panAdded = whileAlive(self, &PanadapterWindows::panAdded),
        .panRemoved = whileAlive(self, &PanadapterWindows::panRemoved),
    });
}

std::shared_ptr<PanadapterController> PanadapterWindows::newPanadapter(int pan) {
    return PanadapterController::create(pan, {around_.debug, *session_, page_}, display_,
                                        page_.settings(pan));
}

PanadapterController& PanadapterWindows::makePanadapter(int pan) {
    std::shared_ptr<PanadapterController>& made = panadapters_.at(std::size_t(pan));
    if (made) {
        return *made;
    }
    made = newPanadapter(pan);
    made->setDbmSliderRanges();
    restore(*made);
    if (const auto host = around_.host.lock()) {
        host->panadapterMade(pan, *made);
    }
    adjustControls();
    return *made;
}

void PanadapterWindows::restore(PanadapterController& panadapter) {
    panadapter.setMaxBandwidth(page_.maxBandwidth(panadapter.panIndex()));
    panadapter.adjustPanadapterViews();
}

void PanadapterWindows::restoreSettings() {
    for (int pan = 0; pan < kPanadapters; ++pan) {
        if (PanadapterController* panadapter = panadapters_[std::size_t(pan)].get()) {
            restore(*panadapter);
        } else {
            page_.settings(pan)->showViewProportion();
        }
    }
}

void PanadapterWindows::makeOnSettingsUse(int pan) {
    const PanSettingsPage& settings = *page_.settings(pan);
    const auto makeOn = [weak = weak_from_this(), pan](auto* control, auto signal,
                                                       void (PanadapterController::*action)()) {
        // The panadapter connects its own handler as it is made: that one runs from the next
        // action on.
        QObject::connect(control, signal, control, [weak, pan, action] {
            const auto self = weak.lock();
            if (self && !self->panadapters_[std::size_t(pan)]) {
                (self->makePanadapter(pan).*action)();
            }
        });
    };
    using C = PanadapterController;
    makeOn(settings.daxIqPopup, &PopUpButton::action, &C::daxIqPopupChanged);
    makeOn(settings.maxBandwidthPopup, &PopUpButton::action, &C::maxBandwidthPopupChanged);
    makeOn(settings.viewProportion, &Slider::action, &C::viewSliderMoved);
}

// A new pan takes the first free window rather than the one its stream id would number: the
// radio numbers the pans of all its clients together and reuses numbers, so that by number a
// client's first pan could open in window 2 and leave the main window empty, or land in a window
// that shows another pan already.
std::optional<int> PanadapterWindows::indexFor(const std::shared_ptr<Panafall>& pan) const {
    if (const PanadapterController* shown = showing(pan)) {
        return shown->panIndex();
    }
    for (int index = 0; index < kPanadapters; ++index) {
        const auto& panadapter = panadapters_[std::size_t(index)];
        if (!panadapter || !panadapter->panafall) {
            return index;
        }
    }
    return std::nullopt;
}

// The other added pan windows on the screen (not the first), in pan order: the pans fill the
// windows in that order, so the last is the one opened last.
std::vector<const PanadapterWindow*> PanadapterWindows::shownWindows(
    const PanadapterController& opening) const {
    std::vector<const PanadapterWindow*> shown;
    for (std::size_t pan = 1; pan < panadapters_.size(); ++pan) {
        const auto& other = panadapters_[pan];
        if (other && other.get() != &opening && other->velmoraSDRWindow->isVisible()) {
            shown.push_back(other->velmoraSDRWindow.get());
        }
    }
    return shown;
}

PanadapterController* PanadapterWindows::showing(const std::shared_ptr<Panafall>& pan) const {
    return panadapterShowing(panadapters_, pan);
}

// A pan's first panafall makes its window, which opens for the first time among the panadapter
// windows on the screen, hiding none of their title bars, its own out of the main window, and,
// where there is room, none of the main window's controls and the heads-up display. A pan's
// defaults wait
// for what the radio says of it: only a pan it describes without a band is moved, never one it
// has not described yet.
void PanadapterWindows::panAdded(const std::shared_ptr<Panafall>& pan) {
    // No window left: past the four, as the pans numbered 4 and up.
    const std::optional<int> index = indexFor(pan);
    if (debugOn(around_.debug)) {
        log("loadPanafallKVO:adding KVO for panIndex:{} streamID:[{}] band:[{}] bandwidth:[{}] MHz",
            index.value_or(kPanadapters), pan->streamId(), pan->band().value_or(""),
            pan->bandwidth().value_or(0));
    }
    if (index) {
        makePanadapter(*index).loadPanafallKVO(pan);
    }
    QWidget* panView = nullptr;
    if (const std::optional<int> shownIn = indexFor(pan)) {
        PanadapterController& panadapter = *panadapters_[std::size_t(*shownIn)];
        const auto host = around_.host.lock();
        panView = panadapter.loadPanafallWindow(
            pan, {shownWindows(panadapter), panadapters_[0]->velmoraSDRWindow.get(),
                  host ? host->keptInSight() : std::vector<QRect>()});
    }
    afterDescription(pan, [listed = std::weak_ptr<const ClientSession>(session_),
                           weak = std::weak_ptr<Panafall>(pan)] {
        const auto open = listed.lock();
        const auto described = weak.lock();
        if (open && described && open->panWithStreamId(described->streamId()) == described) {
            nullBandDefaults(*described);
        }
    });
    pan->setPanDimensions(panView ? PanSize{double(panView->width()), double(panView->height())}
                                  : PanSize{0, 0});
    adjustControls();
    if (const auto host = around_.host.lock()) {
        host->pansChanged(false);
    }
}

void PanadapterWindows::panRemoved(const std::shared_ptr<Panafall>& pan) {
    if (PanadapterController* panadapter = showing(pan)) {
        panadapter->saveWindowFrame();
    }
    releasePan(pan);
    adjustControls();
    if (const auto host = around_.host.lock()) {
        host->pansChanged(true);
    }
}

// The panadapter that shows the panafall lets it go.
void PanadapterWindows::releasePan(const std::shared_ptr<Panafall>& pan) {
    for (const auto& panadapter : panadapters_) {
        if (panadapter && panadapter->cancelPanafalKVO(pan)) {
            return;
        }
    }
    const auto radio = facetOf<RadioState>(session_->radio());
    log("cancelPanafalKVO:streamID:[{}] owned by:[{}] not us:[{}]", pan->streamId(),
        pan->clientHandle().value_or(""),
        radio ? radio->clientHandle().value_or("") : std::string());
}

void PanadapterWindows::sessionClosing() {
    for (std::size_t pan = 1; pan < panadapters_.size(); ++pan) {
        if (panadapters_[pan]) {
            panadapters_[pan]->velmoraSDRWindow->hide();
        }
    }
    for (const auto& panadapter : panadapters_) {
        if (const std::shared_ptr<Panafall> shown = panadapter ? panadapter->panafall : nullptr) {
            releasePan(shown);
        }
    }
}

void PanadapterWindows::adjustControls() {
    for (const auto& panadapter : panadapters_) {
        if (!panadapter || !panadapter->panControls) {
            continue;
        }
        const bool shown = panadapter->panafall != nullptr;
        const PanControls& c = *panadapter->panControls;
        std::vector<QWidget*> controls{
            c.bandwidthSlider,    c.bandwidthText,   c.averageSlider,   c.averageText,
            c.fpsSlider,          c.fpsText,         c.preAmpListPopup, c.minDbmSlider,
            c.minDbmText,         c.maxDbmSlider,    c.maxDbmText,      c.bandText,
            c.wnbButton,          c.wnbLevelSlider,  c.wnbLevelText,    c.autoBlackEnabledCheckBox,
            c.blackLevelSlider,   c.blackLevelText,  c.colorGainSlider, c.colorGainText,
            c.lineDurationSlider, c.lineDurationText};
        if (const PanSettingsPage* settings = panadapter->panSettings) {
            const auto more = settingsControls(*settings);
            controls.insert(controls.end(), more.begin(), more.end());
        }
        for (QWidget* control : controls) {
            control->setEnabled(shown);
        }
    }
    // A pan whose window is not made yet shows nothing either.
    for (int pan = 0; pan < kPanadapters; ++pan) {
        if (!panadapters_[std::size_t(pan)]) {
            for (QWidget* control : settingsControls(*page_.settings(pan))) {
                control->setEnabled(false);
            }
        }
    }
}

}  // namespace vm
