/*
 * Gathers into one RadioControls value the pointers to the radio's controls from wherever they are
 * built: the preferences window's Transmit, CW, Audio, Amplifier, Station, Profiles and Equalizer
 * pages, the main controls bar, the notch filter panel and the main menus. Only pointers are
 * copied; each control stays with the window that made it, and the set deletes none of them.
 * Because the pointers are read once, at the call, every source must have built its controls
 * before of runs, and a control replaced later is not seen by a set made earlier.
 */
#include "app/panels/RadioControls.h"

#include "app/windows/AmplifierPrefsPage.h"
#include "app/windows/AudioPrefsPage.h"
#include "app/windows/CwPrefsPage.h"
#include "app/windows/EqualizerPrefsPage.h"
#include "app/windows/MainControlsBar.h"
#include "app/windows/MainMenus.h"
#include "app/windows/PreferencesWindow.h"
#include "app/windows/ProfilesPrefsPage.h"
#include "app/windows/StationPrefsPage.h"
#include "app/windows/TnfPanel.h"
#include "app/windows/TransmitPrefsPage.h"

namespace vm {

// Each field receives the pointer its source holds at this moment, so a source member still null
// now leaves that field null too.
RadioControls RadioControls::of(const PreferencesWindow& prefs, const MainControlsBar& bar,
                                const TnfPanel& tnf, const MainMenus& menus) {
    // The pages are fetched once by reference and read below; no page is copied.
    const TransmitPrefsPage& transmit = prefs.transmitPage();
    const CwPrefsPage& cw = prefs.cwPage();
    const AudioPrefsPage& audio = prefs.audioPage();
    const AmplifierPrefsPage& amplifier = prefs.amplifierPage();
    const StationPrefsPage& station = prefs.stationPage();
    const ProfilesPrefsPage& profiles = prefs.profilesPage();
    // Every field starts null from its default member initializer, so the set is complete only
    // once each assignment below has run.
    RadioControls c;
    // The transmit and tune buttons and the tune mode pop-up come from the main controls bar.
    c.transmitButton = bar.transmitButton;
    c.tuneButton = bar.tuneButton;
    c.tuneModePopup = bar.tuneModePopup;
    // The transmit menu with its MOX, VOX and Tune items, and the File menu's Save and Save As,
    // all come from MainMenus.
    c.transmitMenu = menus.transmitMenu;
    c.moxMenuItem = menus.moxMenuItem;
    c.voxMenuItem = menus.voxMenuItem;
    c.tuneMenuItem = menus.tuneMenuItem;
    c.saveMenuItem = menus.saveMenuItem;
    c.saveAsMenuItem = menus.saveAsMenuItem;

    c.powerSlider = transmit.powerSlider;
    c.powerLevelText = transmit.powerLevelText;
    c.radioMaxPowerLevelText = transmit.radioMaxPowerLevelText;
    c.atuPowerSlider = transmit.atuPowerSlider;
    c.atuPowerLevelText = transmit.atuPowerLevelText;
    c.atuCheckBox = transmit.atuCheckBox;
    c.amCarrierSlider = transmit.amCarrierSlider;
    c.amCarrierLevelText = transmit.amCarrierLevelText;
    c.txCheckBox = transmit.txCheckBox;
    c.txInWaterfallCheckBox = transmit.txInWaterfallCheckBox;
    c.txDaxEnabledCheckBox = transmit.txDaxEnabledCheckBox;
    c.fullDuplexEnabledCheckBox = transmit.fullDuplexEnabledCheckBox;
    c.radioBinauralRxCheckBox = transmit.radioBinauralRxCheckBox;
    c.transmitFilterLoStepper = transmit.transmitFilterLoStepper;
    c.transmitFilterLoText = transmit.transmitFilterLoText;
    c.transmitFilterHiStepper = transmit.transmitFilterHiStepper;
    c.transmitFilterHiText = transmit.transmitFilterHiText;
    c.radioVoxEnabledCheckBox = transmit.radioVoxEnabledCheckBox;
    c.radioVoxLevelSlider = transmit.radioVoxLevelSlider;
    c.radioVoxLevelText = transmit.radioVoxLevelText;
    c.radioVoxDelaySlider = transmit.radioVoxDelaySlider;
    c.radioVoxDelayText = transmit.radioVoxDelayText;
    c.radioSpeechProcCheckBox = transmit.radioSpeechProcCheckBox;
    c.radioSpeechProcPopup = transmit.radioSpeechProcPopup;
    c.radioCompanderEnabledCheckBox = transmit.radioCompanderEnabledCheckBox;
    c.radioCompanderLevelSlider = transmit.radioCompanderLevelSlider;
    c.radioCompanderLevelText = transmit.radioCompanderLevelText;
    c.radioTxDelayText = transmit.radioTxDelayText;
    c.radioAccTxDelayCheckBox = transmit.radioAccTxDelayCheckBox;
    c.radioAccTxDelayText = transmit.radioAccTxDelayText;
    // These three-element arrays are copied whole: element 0 is transmitter 1 and element 2
    // transmitter 3, as in the page's own arrays, which the page calls txEnabledCheckBoxes and
    // txDelayTexts.
    c.radioTxEnabledCheckBox = transmit.txEnabledCheckBoxes;
    c.radioTxDelayTexts = transmit.txDelayTexts;
    c.pttSourceTitle = transmit.pttSourceTitle;
    c.pttSourceText = transmit.pttSourceText;

    c.radioCwPitchSlider = cw.radioCwPitchSlider;
    c.radioCwPitchText = cw.radioCwPitchText;
    c.radioCwSpeedSlider = cw.radioCwSpeedSlider;
    c.radioCwSpeedText = cw.radioCwSpeedText;
    c.radioCwIambicEnabledCheckBox = cw.radioCwIambicEnabledCheckBox;
    c.radioCwIambicModePopup = cw.radioCwIambicModePopup;
    c.radioCwSwapPaddlesCheckBox = cw.radioCwSwapPaddlesCheckBox;
    c.radioCwBreakInCheckBox = cw.radioCwBreakInCheckBox;
    c.radioCwBreakInDelaySlider = cw.radioCwBreakInDelaySlider;
    c.radioCwBreakInDelayText = cw.radioCwBreakInDelayText;
    c.radioCwSideToneEnabledCheckBox = cw.radioCwSideToneEnabledCheckBox;
    c.radioCwSideToneGainSlider = cw.radioCwSideToneGainSlider;
    c.radioCwSideToneGainText = cw.radioCwSideToneGainText;
    c.radioCwSideTonePanSlider = cw.radioCwSideTonePanSlider;
    c.radioSyncCWXCheckBox = cw.radioSyncCWXCheckBox;

    c.remoteAudioCheckBox = audio.remoteAudioCheckBox;
    c.micListPopup = audio.micListPopup;
    c.radioMicLevelSlider = audio.radioMicLevelSlider;
    c.radioMicLevelText = audio.radioMicLevelText;
    c.radioMicBiasEnabledCheckBox = audio.radioMicBiasEnabledCheckBox;
    c.radioMicBoostEnabledCheckBox = audio.radioMicBoostEnabledCheckBox;
    c.radioSpeakerVolumeSlider = audio.radioSpeakerVolumeSlider;
    c.radioSpeakerVolumeText = audio.radioSpeakerVolumeText;
    c.radioSpeakerMuteCheckBox = audio.radioSpeakerMuteCheckBox;
    c.radioHeadsetVolumeSlider = audio.radioHeadsetVolumeSlider;
    c.radioHeadsetVolumeText = audio.radioHeadsetVolumeText;
    c.radioHeadsetMuteCheckBox = audio.radioHeadsetMuteCheckBox;
    c.radioPhoneMonitorCheckBox = audio.radioPhoneMonitorCheckBox;
    c.radioPhoneMonitorGainSlider = audio.radioPhoneMonitorGainSlider;
    c.radioPhoneMonitorGainText = audio.radioPhoneMonitorGainText;
    // The level meters are taken from the Audio page like its other controls.
    c.micLevelIndicator = audio.micLevelIndicator;
    c.micLevelText = audio.micLevelText;
    c.micPeakLevelIndicator = audio.micPeakLevelIndicator;
    c.micPeakLevelText = audio.micPeakLevelText;

    // These controls come from three sources; the notch filter switch is the only one from outside
    // the preferences window.
    c.amplifierInterlockPopup = amplifier.amplifierInterlockPopup;
    c.amplifierInterlockText = amplifier.amplifierInterlockText;
    c.stationNameText = station.stationNameText;
    c.radioTnfEnabledCheckBox = tnf.radioTnfEnabledCheckBox;

    // All four profile arrays keep the order global, transmit, microphone, so one index names the
    // same profile kind in the pop-up and in its save, add and delete buttons: index 1 is the
    // transmit profile's in each.
    c.profilesPopup = {profiles.globalProfilesPopup, profiles.txProfilesPopup,
                       profiles.micProfilesPopup};
    c.saveProfileButton = {profiles.saveGlobalProfileButton, profiles.saveTxProfileButton,
                           profiles.saveMicProfileButton};
    c.addProfileButton = {profiles.addGlobalProfileButton, profiles.addTxProfileButton,
                          profiles.addMicProfileButton};
    c.deleteProfileButton = {profiles.deleteGlobalProfileButton, profiles.deleteTxProfileButton,
                             profiles.deleteMicProfileButton};
    const EqualizerPrefsPage& equalizers = prefs.equalizerPage();
    // Unlike the other pages, the equalizer page hands out its panels through accessor calls;
    // index 0 gets the receive panel and 1 the transmit panel.
    c.equalizer = {equalizers.rxEqualizer(), equalizers.txEqualizer()};
    // Returned by value: copying the struct copies only pointers.
    return c;
}

}  // namespace vm
