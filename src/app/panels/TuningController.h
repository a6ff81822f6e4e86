#pragma once
// The main window's tuning controls as the operator uses them: the slice and mode pop-ups, the
// frequency field of the active slice and the frequency steppers, the split pop-up and the split
// window, the band buttons, the volume and span steppers, and the heads-up RIT and XIT buttons.
// Each action acts on the session's active (and alternate) slice through the slice's setters, which
// send the radio's commands; the controls then follow the slices through their observers. The
// room also shows the split of the slices in the split pop-up and lights the band button of the
// band in use. It keeps the VFO controls and the heads-up RIT and XIT switches in step with the
// slices as the slice panels report them (VfoDisplay, TuningControllerFollow.cpp), and the time of
// the last tuning.
//
// The four steppers count clicks: each action takes the stepper's value as the step and sets it
// back to 0, so every click is one step.
//
// Main thread only. The controls' connections hold the room weakly.
#include "app/control/LastTuning.h"
#include "app/panels/VfoDisplay.h"
#include "session/SessionEvents.h"

#include <QImage>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace vm {

class HudWindow;
class MainControlsBar;
struct NumberFormatter;
class BandStackAccess;
class ClientSession;
class FineTuner;
class MasterVolumeHost;
class SliceMenus;
class SliceRequest;
class SplitWindow;
class UserNotice;

class TuningController : public VfoDisplay,
                         public LastTuning,
                         public std::enable_shared_from_this<TuningController> {
public:
    // The room of `controls`, the split window and the heads-up display (which outlive it; the
    // windows may be absent), with its actions connected.
    // The session it reads the slices and pans of; `notice` tells the user of a locked slice.
    // The owners of what the controls reach beyond the session: the steppers' fine tuning, the
    // request for a missing slice B, the band stacks of the band buttons, the master volume of
    // the volume stepper, and the slice menus that follow a change of the active slice.
    struct Around {
        std::weak_ptr<FineTuner> fineTuner;
        std::weak_ptr<SliceRequest> slices;
        std::weak_ptr<BandStackAccess> bandStacks;
        std::weak_ptr<MasterVolumeHost> volume;
        std::weak_ptr<SliceMenus> sliceMenus;
    };
    static std::shared_ptr<TuningController> create(MainControlsBar& controls,
                                                    std::shared_ptr<const ClientSession> session,
                                                    Around around, std::weak_ptr<UserNotice> notice,
                                                    SplitWindow* splitWindow = nullptr,
                                                    HudWindow* hud = nullptr);

    // Start-up: the active and alternate slices' frequency fields take the megahertz formatter.
    void setFrequencyFormatter(const NumberFormatter& formatter);

    // The mode pop-up: the active slice takes the chosen mode.
    void modeChanged();
    // The active slice's frequency field: `mhzInput` is set from the start of an edit to its
    // end, where the active slice is tuned to what was typed (or the field shows it again).
    void frequencyEditingBegan();
    void frequencyEditingEnded();
    bool mhzInput() const { return mhzInput_; }
    // The split pop-up: item 0 is off, items 1 to 6 split by 1, 2, 3, 5, 10 or 15 kHz, and
    // "Other" brings up the split window, which asks for the kHz. Slice B is asked for first
    // when the client lacks it.
    void splitPopupChanged();
    // The split window's OK (the typed split) and Cancel (nothing split; the pop-up shows the
    // split there is, as it does when the window is closed otherwise).
    void splitkHzOK();
    void splitkHzCancel();
    // The split pop-up shows the alternate slice's offset from the active one while the
    // alternate slice transmits: one of the fixed items, or "Other" titled with the offset in
    // kHz (below 1000 kHz).
    void adjustSplitControls() override;
    // A split of `kilohertz`: the alternate slice goes to the active slice's frequency plus the
    // split, written with six significant digits, and transmit moves to the alternate slice (to
    // the active one for 0). Nothing without both slices.
    void setSplit(double kilohertz);
    // A band button ("160" ... "6"): the next entry of the band's stack. The pan under the
    // heads-up display is centred on it; unless `centreOnly` (Alt held), the active slice takes
    // the entry's mode and frequency, and the pan the entry's band half a second later. A locked
    // active slice is never retuned: the user is told instead.
    void bandButtonPressed(const std::string& band, bool centreOnly);
    // A band button with Ctrl held: the band-stack editor on the band's stack.
    void bandButtonEdit(const std::string& band);
    // Lights the band button of a band ("20"); any other band, and none (""), leaves all dark.
    void adjustBandButtons(const std::string& band);
    // The controls that act on slices work only while a radio is open: without one they are
    // disabled (the mode, frequency, split, volume and span controls, the band buttons and the
    // heads-up RIT and XIT buttons), and the next session enables them again.
    void adjustTuningControls(bool radioOpen);

    // The slice pop-up lists the client's slices by title; choosing one makes it the active and
    // transmitting slice, and the panadapter that shows it is centred on it.
    void loadSliceTitles();
    void vfoNumberChanged();
    // The frequency steppers of the active and the alternate slice.
    void vfoSteppirChanged();
    void vfoAltSteppirChanged();
    // The span stepper: the panadapter under the heads-up display widens or narrows by 10 kHz
    // a click.
    void panBandwidthStepperPressed();
    // The volume stepper shows the level the master volume stands for (remote audio's volume
    // while it is on, else the radio's speaker or headphone level, see MasterVolume.h); a click
    // moves it by its step: remote audio's volume, or the radio's speaker and headphone levels
    // whose boxes are on, each kept within 0 to 100.
    void volumeStepperChanged();
    // Shows the master volume's level again; called whenever a control that shows one changes.
    // Without a level the stepper shows the last one it had.
    void showVolume();
    // The heads-up RIT and XIT buttons switch the active slice's RIT or XIT; switched off, the
    // offset goes back to 0.
    void hudRitButtonChanged();
    void hudXitButtonChanged();

    // --- Following the slices (TuningControllerFollow.cpp). The VFO fields show the active and
    // the alternate slice once the frequency handler has returned; the time of the last tuning
    // is then now.
    void sliceTuned(const std::shared_ptr<Slice>& slice) override;
    void showActiveMode() override;
    // The slices' first lines arrive in any order, and an inactive slice reports its state too:
    // the VFO fields show the slice that is active now, never merely the one that reported last
    // (without an active slice they keep what they show). Then the slice menus and the split
    // pop-up follow.
    void activeSliceChanged(const std::shared_ptr<Slice>& slice) override;
    // The switch's state and its lamp (blue for RIT, orange for XIT, grey when off).
    void showHudRit(bool on) override;
    void showHudXit(bool on) override;
    // Each second: the frequency steppers back to 0 once half a second has passed since the last
    // tuning, and the slice pop-up showing the active slice.
    void eachSecond();
    // When a slice last reported a new frequency (the room's start before any).
    Date timeOfLastTuning() const override { return lastTuning_; }

private:
    struct Private {};

public:
    TuningController(Private, MainControlsBar& controls,
                     std::shared_ptr<const ClientSession> session, Around around,
                     std::weak_ptr<UserNotice> notice, SplitWindow* splitWindow, HudWindow* hud);

private:
    void connectActions();
    void connectWindows();
    void stepSlice(bool alternate);
    // What the tuning controls follow of the session (TuningControllerSession.cpp): the VFO
    // slice pop-up and the split controls as slices come and go, the mode pop-up filled from the
    // first slice's modes, the alternate fields emptied when the alternate slice goes, and once
    // the session has ended no frequency, mode, split or band shown and the heads-up RIT and XIT
    // lamps off.
    void followSession();
    void sliceAdded(const std::shared_ptr<Slice>& slice);
    void sliceRemoved(const std::shared_ptr<Slice>& slice);
    void sessionClosed();
    SessionSubscription sessionEvents_;

    MainControlsBar& controls_;
    SplitWindow* const splitWindow_;
    HudWindow* const hud_;
    const std::shared_ptr<const ClientSession> session_;
    const Around around_;
    const std::weak_ptr<UserNotice> notice_;
    Date lastTuning_;
    const QImage greyBulb_, blueBulb_, orangeBulb_;
    bool mhzInput_ = false;
    // The level the volume stepper showed before its click.
    double shownVolume_ = 0;
    // The band whose button is lit ("" for none).
    std::string litBand_;
};

}  // namespace vm
