// The open radio's observed keys and the handlers that show them: each reads its value from the
// radio, and a missing radio or value changes nothing (a line "<handler>:Error" is written, while
// debugging, always, or never, as the key's row says).
#include "app/panels/RadioControlsController.h"

#include "app/cwx/SideToneSwitch.h"
#include "app/memory/BandStackAccess.h"
#include "app/panels/SliceMenus.h"
#include "app/windows/MainMenus.h"
#include "objects/Equalizer.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/Scanner.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TextField.h"
#include "radio/Radio.h"
#include "util/StringAdditions.h"

#include <QLabel>

#include <array>
#include <cctype>
#include <chrono>
#include <cmath>

namespace vm {

namespace {

using namespace std::chrono_literals;
using C = RadioControlsController;
using Row = KeyRow<C, Radio>;
using Handler = Row::Handler;

// When a handler that finds no value writes its error line.
enum class Missing { debugLine, silent, alwaysLine };

// The tool tips of the tune button by ATU status code.
constexpr std::array<const char*, 10> kAtuToolTips{
    "Atu Status:None",    "Atu Status:Started",      "Atu Status:In Progress", "Atu Status:Bypass",
    "Atu Status:Success", "Atu Status:OK",           "Atu Status:Fail Bypass", "Atu Status:Fail",
    "Atu Status:Aborted", "Atu Status:Manual Bypass"};

// Each word with its first letter in upper case and the rest in lower case; words are parted by
// blanks only ("TRANSMIT_A" becomes "Transmit_A").
std::string capitalized(const std::string& text) {
    std::string out = text;
    bool start = true;
    for (char& ch : out) {
        // The char is widened to unsigned char first because std::isspace, std::toupper and
        // std::tolower take their argument as unsigned char or EOF. A negative char, such as a
        // byte above 127 on a signed-char platform, may not be passed to them.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isspace(c)) {
            start = true;
            continue;
        }
        // Only blanks reset `start`; an underscore does not. So by the code "TRANSMIT_A" yields
        // "Transmit_a" and "IDLE" yields "Idle". The int that toupper/tolower returns is narrowed
        // back to char in place.
        ch = static_cast<char>(start ? std::toupper(c) : std::tolower(c));
        start = false;
    }
    return out;
}

}  // namespace

// The rows' helpers: a handler that reads one property of the radio and hands its value to
// `apply` when there is one.
struct RadioControlsRows {
    // Builds a row handler around one RadioState member. The member is called to get an
    // optional-like value, and only a present value reaches `apply`. The lambda captures member
    // pointers, a literal name and a stateless or pointer-capturing `apply`, never a controller,
    // so one handler can serve any controller passed in.
    template <class Property, class Apply>
    static Handler reading(Property RadioState::*property, const char* name, Missing missing,
                           Apply apply) {
        return [property, name, missing, apply](C& c, const std::shared_ptr<Radio>& radio,
                                                const Change* change) {
            using Value = decltype(((*radio).*property)());
            // With no radio a default-constructed Value is used, which tests false. A missing
            // radio and a missing value therefore take the same error path below.
            const Value value = radio ? ((*radio).*property)() : Value{};
            // `missing` decides the error line: alwaysLine writes it every time, debugLine only
            // while c.debugEnabled() is true, and silent never. In every case the controls stay as
            // they were.
            if (!value) {
                if (missing == Missing::alwaysLine ||
                    (missing == Missing::debugLine && c.debugEnabled())) {
                    log("{}:Error", name);
                }
                return;
            }
            // `apply` gets the unwrapped value, so row lambdas take an int for Number keys and a
            // std::string for Text keys, plus the change record unchanged.
            apply(c, *value, change);
        };
    }
    // A flag in a check box (inverted: checked while the flag is off).
    static Handler box(Observed<Number> RadioState::*property, const char* name,
                       CheckBox* RadioControls::*control, bool inverted = false) {
        // The check box state is (value != 0) XOR inverted. With inverted set, a mute flag of 1
        // leaves the box unchecked and 0 checks it, so the box reads as "sound on".
        return reading(property, name, Missing::debugLine,
                       [control, inverted](C& c, int value, const Change*) {
                           (c.controls_.*control)->setState((value != 0) != inverted);
                       });
    }
    // A level in a slider and its number.
    static Handler level(Observed<Number> RadioState::*property, const char* name,
                         Slider* RadioControls::*slider, TextField* RadioControls::*text) {
        // The slider and the text field both get the same integer, so they never show different
        // levels after a radio update.
        return reading(property, name, Missing::debugLine,
                       [slider, text](C& c, int value, const Change*) {
                           (c.controls_.*slider)->setIntValue(value);
                           (c.controls_.*text)->setIntValue(value);
                       });
    }
    // Like `level`, but for keys shown only as a number in a text field, with no slider.
    static Handler number(Observed<Number> RadioState::*property, const char* name,
                          TextField* RadioControls::*text) {
        return reading(property, name, Missing::debugLine, [text](C& c, int value, const Change*) {
            (c.controls_.*text)->setIntValue(value);
        });
    }
    // Hands the row to a controller member unchanged. That member reads the radio itself and does
    // its own missing-value check and logging.
    static Handler method(void (C::*handler)(const std::shared_ptr<Radio>&, const Change*)) {
        return [handler](C& c, const std::shared_ptr<Radio>& radio, const Change* change) {
            (c.*handler)(radio, change);
        };
    }
    // For keys that must have a row in the table but change nothing on screen.
    static Handler nothing() {
        return [](C&, const std::shared_ptr<Radio>&, const Change*) {};
    }
    // The list handler reads the radio itself, so no value check happens here; profileListChanged
    // returns quietly on a null radio.
    static Handler profileList(ProfileKind kind) {
        return [kind](C& c, const std::shared_ptr<Radio>& radio, const Change*) {
            c.profileListChanged(kind, radio);
        };
    }
    static Handler currentProfile(ProfileKind kind) {
        return [kind](C& c, const std::shared_ptr<Radio>& radio, const Change*) {
            c.currentProfileChanged(kind, radio);
        };
    }
    // `high` picks which edge transmitFilterChanged reads and which stepper and text it sets:
    // false for Lo, true for Hi.
    static Handler transmitFilter(bool high) {
        return [high](C& c, const std::shared_ptr<Radio>& radio, const Change*) {
            c.transmitFilterChanged(radio, high);
        };
    }
    // The number of slices or panadapters the radio has room for, in the debug log; the menu
    // items that add them follow.
    static Handler available(Observed<Number> RadioState::*property, const char* name,
                             const char* what, void (SliceMenus::*adjustMenu)()) {
        // A missing count always writes the error line, whatever the debug setting. A present
        // count is logged only while debugging, and then the matching menu is adjusted.
        return reading(property, name, Missing::alwaysLine,
                       [name, what, adjustMenu](C& c, int value, const Change*) {
                           if (c.debugEnabled()) {
                               log("{}:{}:[{}]", name, what, value);
                           }
                           // The menus are held weakly; once they are gone the count is still
                           // logged but no menu is touched.
                           if (const auto menus = c.around_.menus.lock()) {
                               ((*menus).*adjustMenu)();
                           }
                       });
    }

    static const KeyTable<C, Radio>& table();
};

// Each row pairs an observed RadioState member with the handler to run when it changes. The table
// is a function-local static, built once on first call and shared by every controller. That works
// because no handler captures a controller.
const KeyTable<C, Radio>& RadioControlsRows::table() {
    using R = RadioState;
    using K = RadioControls;
    // Shorthand for the rows whose error line appears only while debugging.
    const auto debug = Missing::debugLine;
    static const KeyTable<C, Radio> rows = {
        // The transmitter, the ATU and the interlock.
        {&R::interlockState, method(&C::radioInterlockStateChanged)},
        {&R::pttSource, reading(&R::pttSource, "radioPttSourceChanged", Missing::silent,
                                [](C& c, const std::string& source, const Change*) {
                                    // An empty source changes nothing. The title is shown the
                                    // first time a source arrives and is never hidden again here.
                                    if (!source.empty()) {
                                        c.controls_.pttSourceTitle->show();
                                        c.controls_.pttSourceText->setText(
                                            QString::fromStdString(source));
                                    }
                                })},
        {&R::txInhibit, method(&C::radioTxInhibitChanged)},
        {&R::txInWaterfall,
         box(&R::txInWaterfall, "radioTxInWaterfallChanged", &K::txInWaterfallCheckBox)},
        {&R::transmitFilterLo, transmitFilter(false)},
        {&R::transmitFilterHi, transmitFilter(true)},
        {&R::atuStatus, method(&C::radioAtuStatusChanged)},
        {&R::atuMemoriesEnabled,
         box(&R::atuMemoriesEnabled, "radioAtuMemoriesEnabledChanged", &K::atuCheckBox)},
        // The MOX button shows a transmit asked for anywhere (the Transmit menu, the knob), so
        // that its next click ends it.
        {&R::txState, reading(&R::txState, "radioTxStateChanged", debug,
                              [](C& c, int value, const Change*) {
                                  // Both the MOX menu item and the transmit button are checked for
                                  // any non-zero txState.
                                  c.controls_.moxMenuItem->setState(value != 0);
                                  c.controls_.transmitButton->setState(value != 0);
                              })},
        {&R::tuneEnabled, reading(&R::tuneEnabled, "radioTuneEnabledChanged", debug,
                                  [](C& c, int value, const Change*) {
                                      // Only the menu item follows tuneEnabled; the tune button's
                                      // look is set by the ATU status handler.
                                      c.controls_.tuneMenuItem->setState(value != 0);
                                  })},
        {&R::rfPowerLevel,
         level(&R::rfPowerLevel, "radioRfPowerLevelChanged", &K::powerSlider, &K::powerLevelText)},
        {&R::tunePowerLevel, reading(&R::tunePowerLevel, "radioTunePowerLevelChanged", debug,
                                     [](C& c, int value, const Change*) {
                                         // The tune power slider takes the integer, and its text
                                         // field takes the same number written as a decimal
                                         // string.
                                         c.controls_.atuPowerSlider->setIntValue(value);
                                         c.controls_.atuPowerLevelText->setStringValue(
                                             std::to_string(value));
                                     })},
        {&R::amCarrierLevel, level(&R::amCarrierLevel, "radioAmCarrierLevelChanged",
                                   &K::amCarrierSlider, &K::amCarrierLevelText)},
        {&R::maxPowerLevel,
         number(&R::maxPowerLevel, "radioMaxPowerLevelChanged", &K::radioMaxPowerLevelText)},
        {&R::txDaxEnabled,
         box(&R::txDaxEnabled, "radioTxDaxEnabledChanged", &K::txDaxEnabledCheckBox)},
        {&R::fullDuplexEnabled,
         reading(&R::fullDuplexEnabled, "fullDuplexEnabledChanged", debug,
                 [](C& c, int value, const Change*) {
                     // This key writes its own value line before setting the box, in addition to
                     // the reading helper's error line.
                     if (c.debugEnabled()) {
                         log("fullDuplexEnabledChanged:[{}]", int(value != 0));
                     }
                     c.controls_.fullDuplexEnabledCheckBox->setState(value != 0);
                 })},
        {&R::binauralRx, box(&R::binauralRx, "binauralRxChanged", &K::radioBinauralRxCheckBox)},

        // Voice: VOX, microphone, processor, compander, monitor.
        {&R::voxEnabled, reading(&R::voxEnabled, "radioVoxEnabledChanged", debug,
                                 [](C& c, int value, const Change*) {
                                     // The VOX check box and the VOX menu item share the flag, so
                                     // a change made from either place shows in both.
                                     c.controls_.radioVoxEnabledCheckBox->setState(value != 0);
                                     c.controls_.voxMenuItem->setState(value != 0);
                                 })},
        {&R::voxLevel, level(&R::voxLevel, "radioVoxLevelChanged", &K::radioVoxLevelSlider,
                             &K::radioVoxLevelText)},
        {&R::voxDelay, level(&R::voxDelay, "radioVoxDelayChanged", &K::radioVoxDelaySlider,
                             &K::radioVoxDelayText)},
        {&R::voxVisible, reading(&R::voxVisible, "radioVoxVisibleChanged", debug,
                                 [](C&, int value, const Change*) {
                                     // This line is written for every present value, with no debug
                                     // check, and no control is changed.
                                     log("radioVoxVisibleChanged:[{}]", int(value != 0));
                                 })},
        {&R::micLevel, level(&R::micLevel, "radioMicLevelChanged", &K::radioMicLevelSlider,
                             &K::radioMicLevelText)},
        {&R::micBias, box(&R::micBias, "radioMicBiasChanged", &K::radioMicBiasEnabledCheckBox)},
        {&R::micBoost, box(&R::micBoost, "radioMicBoostChanged", &K::radioMicBoostEnabledCheckBox)},
        {&R::micSelection, method(&C::radioMicSelectionChanged)},
        {&R::micList, method(&C::radioMicListChanged)},
        {&R::companderEnabled, box(&R::companderEnabled, "radioCompanderEnabledChanged",
                                   &K::radioCompanderEnabledCheckBox)},
        {&R::companderLevel, level(&R::companderLevel, "radioCompanderLevelChanged",
                                   &K::radioCompanderLevelSlider, &K::radioCompanderLevelText)},
        {&R::speechProcEnabled,
         box(&R::speechProcEnabled, "radioSpeechProcEnabledChanged", &K::radioSpeechProcCheckBox)},
        {&R::speechProcLevel,
         reading(&R::speechProcLevel, "radioSpeechProcLevelChanged", Missing::silent,
                 [](C& c, int value, const Change*) {
                     // The processor level is used directly as the pop-up's item index. No error
                     // line is written when the level is missing.
                     c.controls_.radioSpeechProcPopup->safeSelectItemAtIndex(value);
                 })},
        {&R::phMonitor, box(&R::phMonitor, "radioPhMonitorChanged", &K::radioPhoneMonitorCheckBox)},
        {&R::monitorPHGain, level(&R::monitorPHGain, "radioMonitorPHGainChanged",
                                  &K::radioPhoneMonitorGainSlider, &K::radioPhoneMonitorGainText)},

        // The radio's speaker and headphones, remote audio, notch filters.
        {&R::masterSpeakerMute, box(&R::masterSpeakerMute, "radioMasterSpeakerMuteChanged",
                                    &K::radioSpeakerMuteCheckBox, true)},
        {&R::masterHeadsetMute, box(&R::masterHeadsetMute, "radioMasterHeadsetMuteChanged",
                                    &K::radioHeadsetMuteCheckBox, true)},
        {&R::masterSpeakerAfGain, method(&C::radioMasterSpeakerVolumeChanged)},
        {&R::masterHeadsetAfGain, level(&R::masterHeadsetAfGain, "radioMasterHeadsetVolumehanged",
                                        &K::radioHeadsetVolumeSlider, &K::radioHeadsetVolumeText)},
        {&R::remoteAudio, box(&R::remoteAudio, "radioRemoteAudioChanged", &K::remoteAudioCheckBox)},
        {&R::tnfEnabled,
         box(&R::tnfEnabled, "radioTnfEnabledChanged", &K::radioTnfEnabledCheckBox)},

        // CW.
        {&R::cwPitch,
         level(&R::cwPitch, "cwPitchChanged", &K::radioCwPitchSlider, &K::radioCwPitchText)},
        {&R::cwSpeed,
         level(&R::cwSpeed, "cwSpeedChanged", &K::radioCwSpeedSlider, &K::radioCwSpeedText)},
        {&R::cwIambicEnabled,
         box(&R::cwIambicEnabled, "cwIambicEnabledChanged", &K::radioCwIambicEnabledCheckBox)},
        {&R::cwIambicMode, reading(&R::cwIambicMode, "cwIambicModeChanged", debug,
                                   [](C& c, const std::string& mode, const Change*) {
                                       // The item is chosen by an exact title match with the
                                       // radio's mode text.
                                       c.controls_.radioCwIambicModePopup->selectItemWithTitle(
                                           mode);
                                   })},
        {&R::cwSwapPaddles,
         box(&R::cwSwapPaddles, "cwSwapPaddlesChanged", &K::radioCwSwapPaddlesCheckBox)},
        {&R::cwBreakinEnabled,
         box(&R::cwBreakinEnabled, "cwBreakinEnabledChanged", &K::radioCwBreakInCheckBox)},
        {&R::cwBreakinDelay, level(&R::cwBreakinDelay, "cwBreakinDelayChanged",
                                   &K::radioCwBreakInDelaySlider, &K::radioCwBreakInDelayText)},
        {&R::sidetone, method(&C::sidetoneChanged)},
        {&R::sidetoneGain, level(&R::sidetoneGain, "sidetoneGainChanged",
                                 &K::radioCwSideToneGainSlider, &K::radioCwSideToneGainText)},
        {&R::sidetonePan, reading(&R::sidetonePan, "sidetonePanChanged", debug,
                                  [](C& c, int value, const Change*) {
                                      // The pan has only a slider, with no number field beside it.
                                      c.controls_.radioCwSideTonePanSlider->setIntValue(value);
                                  })},
        {&R::syncCWX, box(&R::syncCWX, "syncCWXChanged", &K::radioSyncCWXCheckBox)},

        // The interlock's delays and outputs.
        {&R::accTxDelay, number(&R::accTxDelay, "accTxDelayChanged", &K::radioAccTxDelayText)},
        {&R::accTxEnabled,
         box(&R::accTxEnabled, "accTxEnabledChanged", &K::radioAccTxDelayCheckBox)},
        {&R::txDelay, number(&R::txDelay, "txDelayChanged", &K::radioTxDelayText)},
        {&R::tx1Enabled, reading(&R::tx1Enabled, "tx1EnabledChanged", debug,
                                 [](C& c, int v, const Change*) {
                                     // tx1, tx2 and tx3 map to indices 0, 1 and 2 of the check box
                                     // array; the delay rows below use the same numbering.
                                     c.controls_.radioTxEnabledCheckBox[0]->setState(v != 0);
                                 })},
        {&R::tx2Enabled, reading(&R::tx2Enabled, "tx2EnabledChanged", debug,
                                 [](C& c, int v, const Change*) {
                                     c.controls_.radioTxEnabledCheckBox[1]->setState(v != 0);
                                 })},
        {&R::tx3Enabled, reading(&R::tx3Enabled, "tx3EnabledChanged", debug,
                                 [](C& c, int v, const Change*) {
                                     c.controls_.radioTxEnabledCheckBox[2]->setState(v != 0);
                                 })},
        {&R::tx1Delay, reading(&R::tx1Delay, "tx1DelayChanged", debug,
                               [](C& c, int v, const Change*) {
                                   c.controls_.radioTxDelayTexts[0]->setIntValue(v);
                               })},
        {&R::tx2Delay, reading(&R::tx2Delay, "tx2DelayChanged", debug,
                               [](C& c, int v, const Change*) {
                                   c.controls_.radioTxDelayTexts[1]->setIntValue(v);
                               })},
        {&R::tx3Delay, reading(&R::tx3Delay, "tx3DelayChanged", debug,
                               [](C& c, int v, const Change*) {
                                   c.controls_.radioTxDelayTexts[2]->setIntValue(v);
                               })},

        // Room for slices and panadapters, the amplifier.
        {&R::availableSlices, available(&R::availableSlices, "availableSlicesChanged", "slices",
                                        &SliceMenus::adjustVFOMenu)},
        {&R::availablePanadapters,
         available(&R::availablePanadapters, "availablePanadaptersChanged", "panadapters",
                   &SliceMenus::adjustPanafallMenu)},
        {&R::amplifierHandles,
         reading(&R::amplifierHandles, "amplifierHandlesChanged", Missing::alwaysLine,
                 [](C& c, const std::string& handles, const Change*) {
                     // A missing handle list always writes the error line; an empty one is not
                     // logged even while debugging.
                     if (c.debugEnabled() && !handles.empty()) {
                         log("amplifierHandlesChanged:[{}]", handles);
                     }
                 })},
        {&R::amplifierState, method(&C::amplifierStateChanged)},

        // Profiles.
        {&R::currentGlobalProfile, currentProfile(ProfileKind::global)},
        {&R::currentTxProfile, currentProfile(ProfileKind::transmit)},
        {&R::currentMicProfile, currentProfile(ProfileKind::mic)},
        {&R::globalProfiles, profileList(ProfileKind::global)},
        {&R::txProfiles, profileList(ProfileKind::transmit)},
        {&R::micProfiles, profileList(ProfileKind::mic)},

        // The equalizers, once the radio reports them.
        {&R::equalizers, method(&C::radioEqualizersChanged)},

        // Keys the controls do not show: the screen saver (only its error line), and the
        // DoroLink keys.
        {&R::radioScreenSaver, reading(&R::radioScreenSaver, "radioScreenSaverChanged", debug,
                                       [](C&, const std::string&, const Change*) {})},
        {&R::upnp_supported, nothing()},
        {&R::server_connected, nothing()},
        {&R::radio_authenticated, nothing()},
        {&R::public_upnp_tls_port, nothing()},
        {&R::public_upnp_udp_port, nothing()},
        {&R::wan_enabled, nothing()},
        {&R::public_udp_port, nothing()},
        {&R::public_tls_port, nothing()},
    };
    // A reference to the static table, valid for the rest of the program.
    return rows;
}

// Every RadioControlsController gets the same shared table.
const KeyTable<C, Radio>& RadioControlsController::radioKeyTable() {
    return RadioControlsRows::table();
}

// The tune button follows the ATU in automatic tune mode only: its lamp shows how the last tune
// went, and its tool tip the status the change reports.
void RadioControlsController::radioAtuStatusChanged(const std::shared_ptr<Radio>& radio,
                                                    const Change* change) {
    // The missing-status check comes before the tune-mode check, so the error line can appear even
    // when the tune button would not follow the ATU.
    const Number status = radio ? radio->atuStatus() : std::nullopt;
    if (!status) {
        if (debugEnabled()) {
            log("radioAtuStatusChanged:Error");
        }
        return;
    }
    // In any mode other than "Auto Tune" the lamp, the auto-tuning flag and the tool tip stay as
    // they were.
    if (controls_.tuneModePopup->title() != "Auto Tune") {
        return;
    }
    const int code = *status;
    std::optional<QImage> bulb;
    // By the tool-tip table: 2 ("In Progress") only sets the flag and picks no lamp. 0, 1, 3 and 9
    // give grey, 4 and 5 give green, and 6 to 8 give red. Any code outside 0 to 9 picks nothing.
    if (code == 2) {
        doroAutoTuning_ = true;
    } else if (code == 0 || code == 1 || code == 3 || code == 9) {
        bulb = greyBulb_;
    } else if (code == 4 || code == 5) {
        bulb = greenBulb_;
    } else if (code >= 6 && code <= 8) {
        bulb = redBulb_;
    }
    if (bulb) {
        controls_.tuneButton->setImage(*bulb);
        // 100 ms after a lamp is shown, the auto-tuning flag set by an earlier "In Progress" is
        // cleared. The weak pointer keeps the delayed task from touching a controller that has
        // since been destroyed.
        DispatchQueue::main()->after(100ms, [weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->doroAutoTuning_ = false;
            }
        });
    }
    // The tool tip follows the change's new value, not the radio's current status. With no change
    // record, a value that is not a Number, or an empty Number, `reported` stays 0 and the tip
    // reads "Atu Status:None".
    int reported = 0;
    if (change) {
        if (const auto* value = std::any_cast<Number>(&change->newValue); value && *value) {
            reported = **value;
        }
    }
    // The bounds check keeps the table index inside its 10 entries; a negative or larger code
    // leaves the tool tip unchanged.
    if (reported >= 0 && reported < int(kAtuToolTips.size())) {
        controls_.tuneButton->setToolTip(QString::fromUtf8(kAtuToolTips[std::size_t(reported)]));
    }
}

// The transmit button shows whether the radio is keyed (or about to key, or about to unkey),
// however it was keyed.
void RadioControlsController::radioInterlockStateChanged(const std::shared_ptr<Radio>& radio,
                                                         const Change*) {
    const Number state = radio ? radio->interlockState() : std::nullopt;
    if (!state) {
        if (debugEnabled()) {
            log("radioInterlockStateChanged:Error");
        }
        return;
    }
    // The numbers here are not named in the code, so only their grouping is given. States 1–3 and
    // 6–8 show the dark button unchecked. States 4, 5 and 9 show the lit button checked and save
    // the active settings in the band stack.
    switch (*state) {
        case 1:
        case 2:
        case 3:
        case 6:
        case 7:
        case 8:
            controls_.transmitButton->setImage(red_button_dark_);
            controls_.transmitButton->setState(false);
            doroInTransmit_ = false;
            break;
        case 4:
        case 5:
        case 9:
            controls_.transmitButton->setImage(red_button_);
            controls_.transmitButton->setState(true);
            doroInTransmit_ = true;
            // The band stacks are held weakly; if they are gone the button still changes but
            // nothing is saved.
            if (const auto stacks = around_.bandStacks.lock()) {
                stacks->saveActiveInBandStack();
            }
            break;
        default: break;  // no state yet, or one this program does not know
    }
}

void RadioControlsController::radioTxInhibitChanged(const std::shared_ptr<Radio>& radio,
                                                    const Change*) {
    const Number inhibit = radio ? radio->txInhibit() : std::nullopt;
    if (!inhibit) {
        if (debugEnabled()) {
            log("radioTxInhibitChanged:Error");
        }
        return;
    }
    // Only an inhibit of 0 allows transmitting. Any non-zero value unchecks the TX box and
    // disables both the transmit and tune buttons.
    const bool allowed = *inhibit == 0;
    controls_.txCheckBox->setState(allowed);
    controls_.transmitButton->setEnabled(allowed);
    controls_.tuneButton->setEnabled(allowed);
}

// A transmit filter edge arrives as text. One that does not begin with a finite number ("nan",
// "1e999") leaves the stepper and its text as they were.
void RadioControlsController::transmitFilterChanged(const std::shared_ptr<Radio>& radio,
                                                    bool high) {
    // One method serves both edges; `name` keeps the log lines apart.
    const char* name = high ? "radioTransmitFilterHiChanged" : "radioTransmitFilterLoChanged";
    const Text edge =
        radio ? (high ? radio->transmitFilterHi() : radio->transmitFilterLo()) : std::nullopt;
    if (!edge) {
        if (debugEnabled()) {
            log("{}:Error", name);
        }
        return;
    }
    // The edge text is parsed for a leading double. A text without one, or with a NaN or infinite
    // result, always logs a "not a number" line, unlike the missing-value line, which needs
    // debugging.
    Scanner scanner(*edge);
    double hz = 0;
    if (!scanner.scanDouble(&hz) || !std::isfinite(hz)) {
        log("{}:not a number:[{}]", name, *edge);
        return;
    }
    (high ? controls_.transmitFilterHiStepper : controls_.transmitFilterLoStepper)
        ->setDoubleValue(hz);
    (high ? controls_.transmitFilterHiText : controls_.transmitFilterLoText)->setStringValue(*edge);
}

// With remote audio on, the speaker level shows the computer's playback volume instead.
void RadioControlsController::radioMasterSpeakerVolumeChanged(const std::shared_ptr<Radio>& radio,
                                                              const Change*) {
    const Number gain = radio ? radio->masterSpeakerAfGain() : std::nullopt;
    if (!gain) {
        if (debugEnabled()) {
            log("radioMasterSpeakerVolumeChanged:Error");
        }
        return;
    }
    // While remote audio is checked the radio's gain is dropped, not stored, so unchecking remote
    // audio does not bring it back here.
    if (!controls_.remoteAudioCheckBox->state()) {
        controls_.radioSpeakerVolumeSlider->setIntValue(*gain);
        controls_.radioSpeakerVolumeText->setIntValue(*gain);
    }
}

void RadioControlsController::sidetoneChanged(const std::shared_ptr<Radio>& radio, const Change*) {
    const Number on = radio ? radio->sidetone() : std::nullopt;
    if (!on) {
        if (debugEnabled()) {
            log("sidetoneChanged:Error");
        }
        return;
    }
    if (debugEnabled()) {
        log("sidetoneChanged:[{}]", int(*on != 0));
    }
    controls_.radioCwSideToneEnabledCheckBox->setState(*on != 0);
    // The local side tone is opened or closed only while remote audio is on, and only while the
    // side-tone switch still exists.
    if (controls_.remoteAudioCheckBox->state()) {
        if (const auto sideTone = sideTone_.lock()) {
            sideTone->openCloseSideTone(*on != 0);
        }
    }
}

// A null radio returns without an error line. The pop-up is cleared and refilled from the radio's
// list, and clearing drops the selection, so the radio's microphone is selected again afterwards.
// An empty list leaves an empty pop-up.
void RadioControlsController::radioMicListChanged(const std::shared_ptr<Radio>& radio,
                                                  const Change*) {
    if (!radio) {
        return;
    }
    PopUpButton* popup = controls_.micListPopup;
    popup->clear();
    for (const auto& input : radio->micList()) {
        popup->addItem(QString::fromStdString(input));
    }
    if (const std::string selection = radio->micSelection().value_or(""); !selection.empty()) {
        popup->selectItemWithTitle(selection);
    }
}

void RadioControlsController::radioMicSelectionChanged(const std::shared_ptr<Radio>& radio,
                                                       const Change*) {
    // A missing radio or selection gives an empty string, which selects nothing; the remote audio
    // controls are still adjusted below.
    const std::string selection = radio ? radio->micSelection().value_or("") : "";
    if (!selection.empty()) {
        controls_.micListPopup->selectItemWithTitle(selection);
    }
    // The radio may take another microphone than this client chose.
    adjustRemoteAudioControls();
}

// The amplifier's state in words, and the interlock pop-up on "Operate" while it can transmit.
void RadioControlsController::amplifierStateChanged(const std::shared_ptr<Radio>& radio,
                                                    const Change*) {
    const Text state = radio ? radio->amplifierState() : std::nullopt;
    if (!state) {
        // This error line is written every time, not only while debugging.
        log("amplifierStateChanged:Error");
        return;
    }
    if (debugEnabled()) {
        log("amplifierStateChanged:[{}]", *state);
    }
    // An empty state is logged while debugging but leaves the text and the pop-up as they were.
    if (state->empty()) {
        return;
    }
    controls_.amplifierInterlockText->setText(QString::fromStdString(capitalized(*state)));
    // The comparison uses the radio's own text, case-sensitive and before capitalizing. Only
    // "IDLE", "TRANSMIT_A" and "TRANSMIT_B" pick "Operate"; any other non-empty state picks
    // "Standby".
    const bool operating = *state == "IDLE" || *state == "TRANSMIT_A" || *state == "TRANSMIT_B";
    controls_.amplifierInterlockPopup->selectItemWithTitle(operating ? "Operate" : "Standby");
}

}  // namespace vm
