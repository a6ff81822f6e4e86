#pragma once
// Every preference the application keeps in the defaults, declared once: the name it is stored
// under (preference files of earlier runs rely on these names), its type, and the value that holds
// while nothing is stored. The preference pages' rows, the rooms that act on a preference and
// start-up all read these declarations (through PreferenceValues.h), so a page cannot show one
// default while a room assumes another.
//
// Keys that the layers below the application read and write themselves stay with them: a
// panadapter view's ticks and colours, the waterfall's slider scale, the last sound file played,
// a radio's client id, window frames and table layouts. A radio's saved profile names are one
// dictionary under its serial number, kept by the profile names of the station memory.
#include <array>
#include <string>
#include <string_view>

namespace vm::prefs {

// A switch stored as a boolean.
struct Flag {
    std::string_view name;
    bool byDefault;
};

// A check box's state stored as the integer 0 or 1, read back as a switch.
struct State {
    std::string_view name;
    bool byDefault;
};

// A whole number.
struct Number {
    std::string_view name;
    int byDefault;
};

// A text.
struct Text {
    std::string_view name;
    std::string_view byDefault;
};

// The title of a pop-up's chosen item. Nothing stored, or a title no item has, chooses the item
// titled `byDefault`, or the first item when that is empty (or no item has it).
struct Choice {
    std::string_view name;
    std::string_view byDefault;
};

// A tab view's chosen index. Nothing stored leaves the tab view as it is; its default is the first
// tab.
struct Tab {
    std::string_view name;
};

// Bytes (a keyed archive); nothing stored means none.
struct Bytes {
    std::string_view name;
};

// The Radio page.
inline constexpr Flag hideHudInBackground{"hide_hud_in_background", false};
inline constexpr State debugState{"debug_state", false};
inline constexpr State muteAlternateAudio{"mute_alternate_audio", false};
inline constexpr State checkForUpdates{"check_for_updates", true};
inline constexpr State autoConnect{"auto_connect", true};
inline constexpr State tuneTrvl{"tune_trvl", true};
inline constexpr State authUseDoroLink{"auth_use_doro_link", false};
inline constexpr Flag darkWindows{"vmsdr_dark_windows", false};
inline constexpr Flag catServer{"cat_server", false};
inline constexpr Text catServerAddress{"cat_server_address", "127.0.0.1"};
inline constexpr Number catServerPort{"cat_server_port", 4532};

// The Panadapter page: each pan's widest span and the share of its window the panadapter takes.
inline constexpr std::array<Choice, 4> maxBandWidth{{{"max_band_width_1", "10.0"},
                                                     {"max_band_width_2", "10.0"},
                                                     {"max_band_width_3", "10.0"},
                                                     {"max_band_width_4", "10.0"}}};
inline constexpr std::array<Number, 4> viewProportion{{{"view_proportion", 50},
                                                       {"view_proportion1", 50},
                                                       {"view_proportion2", 50},
                                                       {"view_proportion3", 50}}};
inline constexpr Tab panadapterTabView{"panadapter_tab_view"};
inline constexpr Flag displayTrvlSpots{"display_trvl_spots", false};
inline constexpr Flag displayRadioSpots{"display_radio_spots", false};
inline constexpr Flag zenithorNarrowFm{"zenithor_narrow_fm", false};
inline constexpr Flag displayMemories{"display_memories", false};

// The Meters page.
inline constexpr Choice meterPanelPopup{"meter_panel_popup", ""};

// The Knob page and the knob's lamps.
inline constexpr Choice doroControlPort{"doro_control_port", ""};
inline constexpr State doroControl{"doro_control", false};
inline constexpr Choice doroControlTask{"doro_control_task", ""};
inline constexpr std::array<Choice, 3> doroControlAux{
    {{"doro_control_aux1", ""}, {"doro_control_aux2", ""}, {"doro_control_aux3", ""}}};
inline constexpr std::array<Flag, 3> doroControlLamps{{{"doro_control_doroAuxButton1", false},
                                                       {"doro_control_doroAuxButton2", false},
                                                       {"doro_control_doroAuxButton3", false}}};
// Serial ports to offer beside the ones found, separated by commas.
inline constexpr Text virtualSerialPorts{"vm_virtual_serial_port", ""};

// The Audio page and remote audio. The device titles default to the first entry ("System").
inline constexpr Choice audioInputDevice{"audio_input_device_01", ""};
inline constexpr Choice audioOutputDevice{"audio_out_device_01", ""};
inline constexpr Flag daxDevices{"dax_devices", false};
inline constexpr State remoteAudio{"remote_audio", false};
inline constexpr Number remoteAudioVolume{"remote_audio_volume", 80};
inline constexpr Number localAudioVolume{"local_audio_volume", 80};
// The radio's microphone input while remote audio is on, and while it is off.
inline constexpr Text macMicSource{"mac_mic_source", "PC"};
inline constexpr Text radioMicSource{"radio_mic_source", "MIC"};

// The tabs of the preferences window and of its pages.
inline constexpr Tab prefsTabView{"prefs_tab_view"};
inline constexpr Tab sliceTabView{"slice_tab_view"};
inline constexpr Tab xvtrTabView{"xvtr_tab_view"};

// The windows open at the last quit, opened again at start.
inline constexpr Flag prefsWindowVisible{"prefs_window_visible", false};
inline constexpr Flag cwxWindowVisible{"cwx_window_visible", false};
inline constexpr Flag memoryWindowVisible{"memory_window_visible", false};
inline constexpr Flag tnfWindowVisible{"tnf_window_visible", false};

// The CWX window: live sending, and the text of each macro (1 to 6).
inline constexpr State cwxLive{"cwx_live", false};
inline std::string cwxMacroName(int number) { return "vmsdr_macro_" + std::to_string(number); }

// The slice panels A to D: transmit while a recording plays back.
inline constexpr std::array<Flag, 4> transmitWhileRecordingPlayback{
    {{"transmit_A_while_recording_playback", false},
     {"transmit_B_while_recording_playback", false},
     {"transmit_C_while_recording_playback", false},
     {"transmit_D_while_recording_playback", false}}};

// The main controls: the tune button's mode, and the station name sent to a radio with the V3
// interface.
inline constexpr Choice tuneMode{"tune_mode", ""};
inline constexpr Text stationName{"multidoro_station_name", "velmoraSDR"};

// The radio last connected to, by name; the client id a radio without a serial number of its own
// reconnects with.
inline constexpr Text lastRadioName{"dororadio_radio_name", ""};
// What that radio said of itself: its serial number, address and model (its announcements pass
// discovery's budget of their own from the start).
inline constexpr Text lastRadioSerial{"dororadio_radio_serial", ""};
inline constexpr Text lastRadioAddress{"dororadio_radio_address", ""};
inline constexpr Text lastRadioModel{"dororadio_radio_model", ""};
// The command port that radio was last opened at (0: none): tried first whatever copies of its
// announcement name.
inline constexpr Number lastRadioPort{"dororadio_radio_port", 0};
inline constexpr Text ourClientId{"our_client_id", ""};

// The antennas a slice had before a transverter band took it, restored when it leaves one.
inline constexpr Text lastActiveRxAnt{"lastActiveRXAnt", "ant1"};
inline constexpr Text lastActiveTxAnt{"lastActiveTXAnt", "ant1"};
inline constexpr Text lastAlternateRxAnt{"lastAlternateRXAnt", "ant1"};
inline constexpr Text lastAlternateTxAnt{"lastAlternateTXAnt", "ant1"};

// The transverter bands' edges as the sibling logger gave them (keyed archives of number arrays).
inline constexpr Bytes trvlBandLowerEdges{"trvl_band_lower_edge_array"};
inline constexpr Bytes trvlBandUpperEdges{"trvl_band_upper_edge_array"};

}  // namespace vm::prefs
