// What the tuning knob drives beyond its room: the heads-up title with the knob's lamps and the
// panadapter window brought to the front; and the master volume, the remote-audio room's, as the
// tuning controls' stepper reaches it.
#include "app/shell/AppDelegate.h"
#include "app/shell/PanadapterWindows.h"

#include "app/audio/RemoteAudioController.h"
#include "app/control/DoroControlController.h"
#include "app/panels/PanadapterController.h"
#include "app/panels/RadioControlsController.h"
#include "app/panels/TuningController.h"
#include "app/shell/FineTuning.h"
#include "app/shell/WindowDelegates.h"
#include "app/windows/AudioPrefsPage.h"
#include "app/windows/HudWindow.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/PanadapterWindow.h"
#include "app/windows/PreferencesWindow.h"
#include "audio/VMRemoteAudioHandler.h"
#include "display/views/PanAdapterView.h"
#include "lookups/SliceLookups.h"
#include "platform/core/Defaults.h"
#include "platform/ui/ImageButton.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <QApplication>

namespace vm {

void AppDelegate::fineTuneHz(double hz, const std::shared_ptr<Slice>& slice) {
    rooms_.fineTuning->fineTuneHz(hz, slice);
}

void AppDelegate::adjustHudTitle() {
    // The panadapter under the heads-up display: that of the first main window it lies over,
    // else the first panadapter shown, else none.
    rooms_.session->setPanUnderHud(nullptr);
    hudOverPanView = nullptr;
    const std::optional<int> under =
        rooms_.windowDelegates ? rooms_.windowDelegates->panWindowUnderHud() : std::nullopt;
    PanadapterController* over = under ? rooms_.panadapters[std::size_t(*under)].get() : nullptr;
    for (std::size_t pan = 0; !over && pan < rooms_.panadapters.size(); ++pan) {
        if (rooms_.panadapters[pan] && rooms_.panadapters[pan]->panafall) {
            over = rooms_.panadapters[pan].get();
        }
    }
    if (over && over->panAdapterView) {
        hudOverPanView = over->panAdapterView;
        rooms_.session->setPanUnderHud(hudOverPanView->myPanafall());
    }
    // The parts there are, one blank apart: no pan or no knob text leaves no blank behind.
    std::vector<std::string> parts;
    for (std::string part :
         {versionTitleString(), rooms_.session->panNameForPan(rooms_.session->panUnderHud()),
          rooms_.doroControl->hudKnobText()}) {
        if (!part.empty()) {
            parts.push_back(std::move(part));
        }
    }
    rooms_.hud->setWindowTitle(QString::fromStdString(fmt::format("{}", fmt::join(parts, " "))));
    if (rooms_.tuning) {
        rooms_.tuning->adjustBandButtons(rooms_.session->focusedPanBand());
    }
}

void AppDelegate::bringUsFront() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) {
            w->raise();
        }
    }
    const std::shared_ptr<Slice> active = rooms_.session->activeSlice();
    const std::shared_ptr<Panafall> pan =
        active ? rooms_.session->panForFrequency(lookups::sliceMegahertz(*active)) : nullptr;
    if (PanadapterController* shown = pan ? rooms_.panadapterWindows->showing(pan) : nullptr) {
        shown->velmoraSDRWindow->makeKeyAndOrderFront();
    }
}

}  // namespace vm
