/*
 * Declares one constexpr Setting per slice property, and the status table, Slice::set and the
 * panels all read that same row, so a change to a key or form here changes both how status is read
 * and what is sent. Rows sent as a slice set line leave the fourth field as empty braces and may
 * add a control range after the form. Rows with a writer put the form fourth and a lambda fifth.
 * That lambda receives the slice and the value already written as text, and returns the whole
 * command. Writers that read other stored properties or the radio's interface depend on that state
 * at the moment of sending.
 */
#pragma once
// The slice's settings, one row each (radio/Setting.h): the status key and reader, the property,
// how the value is written and the range a control offers. A slice sends most as
// "slice set <n> <key>=<value>", so their command is the status key itself; the rows at the end
// name the writer of a command of another shape. The slice's status table, its setters
// (Slice::set) and the slice panels' controls take them from here.
#include "objects/Slice.h"
#include "radio/Setting.h"
#include "radio/StatusValues.h"

#include <fmt/format.h>

#include <string_view>

namespace vm::sliceSetting {

// The antennas, mode and agc_mode are read with status::wordToBlank, while fm_tone_mode and
// repeater_offset_dir use status::word.
inline constexpr Setting<Slice, Text> sliceRxAnt{
    "rxant", status::wordToBlank, &Slice::sliceRxAnt, {}, CommandForm::text};
inline constexpr Setting<Slice, Text> sliceTxAnt{
    "txant", status::wordToBlank, &Slice::sliceTxAnt, {}, CommandForm::text};
inline constexpr Setting<Slice, Text> sliceMode{
    "mode", status::wordToBlank, &Slice::sliceMode, {}, CommandForm::text};
inline constexpr Setting<Slice, Text> fmToneMode{
    "fm_tone_mode", status::word, &Slice::fmToneMode, {}, CommandForm::text};
inline constexpr Setting<Slice, Text> repeaterOffsetDir{
    "repeater_offset_dir", status::word, &Slice::repeaterOffsetDir, {}, CommandForm::text};
// Sent in lower case, stored as given.
inline constexpr Setting<Slice, Text> sliceAgcMode{
    "agc_mode", status::wordToBlank, &Slice::sliceAgcMode, {}, CommandForm::lowerText};
// setSliceActive reads this property before setting it, so it sends only when the requested state
// differs from the stored one, with an unknown state counting as false.
inline constexpr Setting<Slice, Flag> sliceActive{
    "active", status::boolean, &Slice::sliceActive, {}, CommandForm::flag};
inline constexpr Setting<Slice, Flag> sliceXitEnabled{
    "xit_on", status::boolean, &Slice::sliceXitEnabled, {}, CommandForm::flag};
inline constexpr Setting<Slice, Flag> sliceRitEnabled{
    "rit_on", status::boolean, &Slice::sliceRitEnabled, {}, CommandForm::flag};
// nb and wnb are Integer rows read with status::integer, although their setters take a bool.
inline constexpr Setting<Slice, Integer> sliceNbEnabled{
    "nb", status::integer, &Slice::sliceNbEnabled, {}, CommandForm::integer};
inline constexpr Setting<Slice, Integer> sliceWnbEnabled{
    "wnb", status::integer, &Slice::sliceWnbEnabled, {}, CommandForm::integer};
inline constexpr Setting<Slice, Flag> fmToneBurstEnabled{
    "fm_tone_burst", status::boolean, &Slice::fmToneBurstEnabled, {}, CommandForm::flag};
inline constexpr Setting<Slice, Flag> fmPreDeEmphasis{
    "dfm_pre_de_emphasis", status::boolean, &Slice::fmPreDeEmphasis, {}, CommandForm::flag};
inline constexpr Setting<Slice, Flag> sliceTxEnabled{
    "tx", status::boolean, &Slice::sliceTxEnabled, {}, CommandForm::flag};
inline constexpr Setting<Slice, Flag> sliceDaxTxEnabled{
    "dax_tx", status::boolean, &Slice::sliceDaxTxEnabled, {}, CommandForm::flag};
// This is the only row here read with status::enabled.
inline constexpr Setting<Slice, Flag> slicePlaybackEnabled{
    "play", status::enabled, &Slice::slicePlaybackEnabled, {}, CommandForm::flag};
inline constexpr Setting<Slice, Flag> sliceRecordEnabled{
    "record", status::boolean, &Slice::sliceRecordEnabled, {}, CommandForm::flag};
inline constexpr Setting<Slice, Flag> sliceDiversityEnabled{
    "diversity", status::boolean, &Slice::sliceDiversityEnabled, {}, CommandForm::flag};
inline constexpr Setting<Slice, Flag> squelchEnabled{
    "squelch", status::boolean, &Slice::squelchEnabled, {}, CommandForm::flag};
inline constexpr Setting<Slice, Flag> postDemodBypassEnabled{
    "post_demod_bypass", status::boolean, &Slice::postDemodBypassEnabled, {}, CommandForm::flag};
// The range pair follows the form; here it is -10000 to 10000 for the controls, and the same holds
// for rit_freq.
inline constexpr Setting<Slice, Integer> sliceXitOffset{
    "xit_freq", status::integer, &Slice::sliceXitOffset, {}, CommandForm::integer, {-10000, 10000}};
inline constexpr Setting<Slice, Integer> sliceRitOffset{
    "rit_freq", status::integer, &Slice::sliceRitOffset, {}, CommandForm::integer, {-10000, 10000}};
// The levels with a 0 to 100 range are nb, nr, anf, agc_threshold and squelch; wnb_level,
// agc_off_level and the other integers carry none.
inline constexpr Setting<Slice, Integer> sliceNbLevel{
    "nb_level", status::integer, &Slice::sliceNbLevel, {}, CommandForm::integer, {0, 100}};
inline constexpr Setting<Slice, Integer> sliceWnbLevel{
    "wnb_level", status::integer, &Slice::sliceWnbLevel, {}, CommandForm::integer};
// nr, nr2, anf and apf are switches kept as integers and sent as whatever number is given.
inline constexpr Setting<Slice, Integer> sliceNrEnabled{
    "nr", status::integer, &Slice::sliceNrEnabled, {}, CommandForm::integer};
inline constexpr Setting<Slice, Integer> sliceNrLevel{
    "nr_level", status::integer, &Slice::sliceNrLevel, {}, CommandForm::integer, {0, 100}};
inline constexpr Setting<Slice, Integer> sliceNr2Enabled{
    "nr2", status::integer, &Slice::sliceNr2Enabled, {}, CommandForm::integer};
inline constexpr Setting<Slice, Integer> sliceAnfEnabled{
    "anf", status::integer, &Slice::sliceAnfEnabled, {}, CommandForm::integer};
inline constexpr Setting<Slice, Integer> sliceAnfLevel{
    "anf_level", status::integer, &Slice::sliceAnfLevel, {}, CommandForm::integer, {0, 100}};
inline constexpr Setting<Slice, Integer> sliceApfEnabled{
    "apf", status::integer, &Slice::sliceApfEnabled, {}, CommandForm::integer};
inline constexpr Setting<Slice, Integer> sliceAgcThreshold{
    "agc_threshold",      status::integer, &Slice::sliceAgcThreshold, {},
    CommandForm::integer, {0, 100}};
inline constexpr Setting<Slice, Integer> sliceAgcOffLevel{
    "agc_off_level", status::integer, &Slice::sliceAgcOffLevel, {}, CommandForm::integer};
inline constexpr Setting<Slice, Integer> sliceDax{
    "dax", status::integer, &Slice::sliceDax, {}, CommandForm::integer};
inline constexpr Setting<Slice, Integer> squelchLevel{
    "squelch_level", status::integer, &Slice::squelchLevel, {}, CommandForm::integer, {0, 100}};
inline constexpr Setting<Slice, Integer> fmDeviation{
    "fm_deviation", status::integer, &Slice::fmDeviation, {}, CommandForm::integer};
inline constexpr Setting<Slice, Integer> postDemodLo{
    "post_demod_low", status::integer, &Slice::postDemodLo, {}, CommandForm::integer};
inline constexpr Setting<Slice, Integer> postDemodHi{
    "post_demod_high", status::integer, &Slice::postDemodHi, {}, CommandForm::integer};
inline constexpr Setting<Slice, Integer> rttyMark{
    "rtty_mark", status::integer, &Slice::rttyMark, {}, CommandForm::integer};
inline constexpr Setting<Slice, Integer> rttyShift{
    "rtty_shift", status::integer, &Slice::rttyShift, {}, CommandForm::integer};
inline constexpr Setting<Slice, Integer> diglOffset{
    "digl_offset", status::integer, &Slice::diglOffset, {}, CommandForm::integer};
inline constexpr Setting<Slice, Integer> diguOffset{
    "digu_offset", status::integer, &Slice::diguOffset, {}, CommandForm::integer};
inline constexpr Setting<Slice, Integer> rfGain{
    "rfgain", status::integer, &Slice::rfGain, {}, CommandForm::integer};
inline constexpr Setting<Slice, Integer> detached{
    "detached", status::integer, &Slice::detached, {}, CommandForm::integer};
// These three Float rows are read with status::wordDecimal, and each row's form fixes how many
// decimals are written.
inline constexpr Setting<Slice, Float> fmToneFreq{
    "fm_tone_value", status::wordDecimal, &Slice::fmToneFreq, {}, CommandForm::decimals1};
inline constexpr Setting<Slice, Float> fmRepeaterOffset{"fm_repeater_offset_freq",
                                                        status::wordDecimal,
                                                        &Slice::fmRepeaterOffset,
                                                        {},
                                                        CommandForm::decimals3};
inline constexpr Setting<Slice, Float> txOffsetFreq{
    "tx_offset_freq", status::wordDecimal, &Slice::txOffsetFreq, {}, CommandForm::decimals6};

// --- Commands of their own shape.
inline constexpr Setting<Slice, Text> sliceFrequency{
    "RF_frequency", status::megahertzToBlank, &Slice::sliceFrequency, CommandForm::text,
    [](const Slice& slice, std::string_view megahertz) {
        // The value is the megahertz text as written, so slice 2 and "7.074000" give "slice tune 2
        // 7.074000"; the autopan setter appends its option to this same text.
        return fmt::format("slice tune {} {}", slice.thisSliceNumber(), megahertz);
    }};
// A filter command carries both edges: the new one and the other as stored.
inline constexpr Setting<Slice, Integer> sliceFilterLo{
    "filter_lo", status::integer, &Slice::sliceFilterLo, CommandForm::integer,
    [](const Slice& slice, std::string_view hertz) {
        // The stored high edge, or 0 when none is known, pairs with the new low: slice 0 with hi
        // stored as 2900 and lo 200 gives "filt 0 200 2900".
        return fmt::format("filt {} {} {}", slice.thisSliceNumber(), hertz,
                           slice.sliceFilterHi().value_or(0));
    }};
inline constexpr Setting<Slice, Integer> sliceFilterHi{
    "filter_hi", status::integer, &Slice::sliceFilterHi, CommandForm::integer,
    [](const Slice& slice, std::string_view hertz) {
        // This mirrors the low edge's writer; setSliceFilter sends both new edges in one line
        // instead.
        return fmt::format("filt {} {} {}", slice.thisSliceNumber(),
                           slice.sliceFilterLo().value_or(0), hertz);
    }};
// The level goes out with the filter's switch as stored.
inline constexpr Setting<Slice, Integer> sliceApfLevel{
    "apf_level", status::integer, &Slice::sliceApfLevel, CommandForm::integer,
    [](const Slice& slice, std::string_view level) {
        // Any nonzero stored switch goes out as 1 and an unknown one as 0: slice 0 with apf stored
        // as 2 and level 40 gives "slice set 0 apf=1 apf_level=40".
        return fmt::format("slice set {} apf={} apf_level={}", slice.thisSliceNumber(),
                           slice.sliceApfEnabled().value_or(0) != 0 ? 1 : 0, level);
    }};
inline constexpr Setting<Slice, Flag> sliceLocked{
    "lock", status::boolean, &Slice::sliceLocked, CommandForm::flag,
    [](const Slice& slice, std::string_view on) {
        // Only the text "1" locks; any other value unlocks, for example "slice unlock 3".
        return fmt::format("slice {} {}", on == "1" ? "lock" : "unlock", slice.thisSliceNumber());
    }};
inline constexpr Setting<Slice, Flag> sliceMuteEnabled{
    "audio_mute", status::boolean, &Slice::sliceMuteEnabled, CommandForm::flag,
    [](const Slice& slice, std::string_view on) {
        // This is sent to audio client 0 rather than as a slice set line, for example "audio
        // client 0 slice 1 mute 1".
        return fmt::format("audio client 0 slice {} mute {}", slice.thisSliceNumber(), on);
    }};
inline constexpr Setting<Slice, Integer> slicePanControl{
    "audio_pan", status::integer, &Slice::slicePanControl, CommandForm::integer,
    [](const Slice& slice, std::string_view pan) {
        // Pan takes the same audio client form, for example "audio client 0 slice 1 pan 50".
        return fmt::format("audio client 0 slice {} pan {}", slice.thisSliceNumber(), pan);
    }};
// Radios with the newer interface report the level as "audio_level" and take it as a slice
// setting; older ones report "audio_gain" (a row of its own in the status table) and take it as
// the audio client's gain.
inline constexpr Setting<Slice, Integer> sliceAudioLevel{
    "audio_level", status::integer, &Slice::sliceAudioLevel, CommandForm::integer,
    [](const Slice& slice, std::string_view level) {
        // With no radio or no record, the older gain form is used.
        const auto radio = slice.radio();
        const auto instance = radio ? radio->radioRecord() : nullptr;
        // Slice 0 at level 60 gives "slice set 0 audio_level=60" when supportsV3_API is set, and
        // "audio client 0 slice 0 gain 60" otherwise.
        return instance && instance->supportsV3_API
                   ? fmt::format("slice set {} audio_level={}", slice.thisSliceNumber(), level)
                   : fmt::format("audio client 0 slice {} gain {}", slice.thisSliceNumber(), level);
    }};

}  // namespace vm::sliceSetting
