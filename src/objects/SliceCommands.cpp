// The slice's command setters: each stores and announces its property on the calling thread, then
// sends the matching command from the slice's queue. No reply is awaited; the radio's next status
// line for the slice confirms or corrects the value.
#include "objects/Slice.h"

#include "objects/SliceSettings.h"

#include <fmt/format.h>

#include <utility>

namespace vm {

namespace {

// The nb and wnb rows are Integer rows read with status::integer, so their bool setters pass
// through this to send 0 or 1 rather than a Flag.
int flag(bool on) { return on ? 1 : 0; }

}  // namespace

// The sliceFrequency row has its own writer, so this sends "slice tune <n> <megahertz>" with the
// text as given, for example "slice tune 0 14.074000".
void Slice::setSliceFrequency(const std::string& megahertz) {
    set(sliceSetting::sliceFrequency, Text(megahertz));
}

// The tune command with the panadapter's follow option after it.
void Slice::setSliceFrequency(const std::string& megahertz, int autopan) {
    // commandFor builds the row's tune text without sending it, and the option is appended
    // unchecked: slice 1, "7.074000" and autopan 0 give "slice tune 1 7.074000 autopan=0".
    std::string command = fmt::format(
        "{} autopan={}", commandFor(sliceSetting::sliceFrequency, Text(megahertz)), autopan);
    // Here sliceFrequency is the slice's own property, not the row: setAndSend stores the value
    // and sends the composed text in place of the row's command.
    setAndSend(sliceFrequency, Text(megahertz), std::move(command));
}

// --- Text values, sent through the command-text cleaning.
void Slice::setSliceRxAnt(const std::string& antenna) {
    set(sliceSetting::sliceRxAnt, Text(antenna));
}
void Slice::setSliceTxAnt(const std::string& antenna) {
    set(sliceSetting::sliceTxAnt, Text(antenna));
}
void Slice::setSliceMode(const std::string& mode) { set(sliceSetting::sliceMode, Text(mode)); }
void Slice::setFmToneMode(const std::string& toneMode) {
    set(sliceSetting::fmToneMode, Text(toneMode));
}
void Slice::setRepeaterOffsetDir(const std::string& direction) {
    set(sliceSetting::repeaterOffsetDir, Text(direction));
}
// The row sends agc_mode in lower case but stores the text as given, and sliceAgcOff compares the
// stored text with "off" exactly, so "OFF" does not read as off until a status line replaces it.
void Slice::setSliceAgcMode(const std::string& agcMode) {
    set(sliceSetting::sliceAgcMode, Text(agcMode));
}

// --- Switches, sent as 0 or 1.
void Slice::setSliceXitEnabled(bool on) { set(sliceSetting::sliceXitEnabled, Flag(on)); }
void Slice::setSliceRitEnabled(bool on) { set(sliceSetting::sliceRitEnabled, Flag(on)); }
void Slice::setSliceNbEnabled(bool on) { set(sliceSetting::sliceNbEnabled, Integer(flag(on))); }
void Slice::setSliceWnbEnabled(bool on) { set(sliceSetting::sliceWnbEnabled, Integer(flag(on))); }
void Slice::setFmToneBurstEnabled(bool on) { set(sliceSetting::fmToneBurstEnabled, Flag(on)); }
void Slice::setFmPreDeEmphasis(bool on) { set(sliceSetting::fmPreDeEmphasis, Flag(on)); }
void Slice::setSliceTxEnabled(bool on) { set(sliceSetting::sliceTxEnabled, Flag(on)); }
void Slice::setSliceDaxTxEnabled(bool on) { set(sliceSetting::sliceDaxTxEnabled, Flag(on)); }
// The play row reads its status with status::enabled where the other switches here use
// status::boolean; it is sent as a flag all the same.
void Slice::setSlicePlaybackEnabled(bool on) { set(sliceSetting::slicePlaybackEnabled, Flag(on)); }
void Slice::setSliceRecordEnabled(bool on) { set(sliceSetting::sliceRecordEnabled, Flag(on)); }
void Slice::setSliceDiversityEnabled(bool on) {
    set(sliceSetting::sliceDiversityEnabled, Flag(on));
}
void Slice::setSquelchEnabled(bool on) { set(sliceSetting::squelchEnabled, Flag(on)); }
void Slice::setPostDemodBypassEnabled(bool on) {
    set(sliceSetting::postDemodBypassEnabled, Flag(on));
}
// The lock row writes its own command, "slice lock <n>" or "slice unlock <n>", rather than a slice
// set line.
void Slice::setSliceLocked(bool locked) { set(sliceSetting::sliceLocked, Flag(locked)); }
// The only setter that compares: choosing the active slice again sends nothing.
void Slice::setSliceActive(bool active) {
    // A state not yet reported counts as inactive: false on such a slice sends nothing, while true
    // sends.
    if (sliceActive().value_or(false) == active) {
        return;
    }
    set(sliceSetting::sliceActive, Flag(active));
}
// Mute goes out as an audio client command, "audio client 0 slice <n> mute <0|1>", through its
// row's writer.
void Slice::setSliceMuteEnabled(bool muted) { set(sliceSetting::sliceMuteEnabled, Flag(muted)); }

// --- Integer values.
void Slice::setSliceXitOffset(std::int64_t hertz) {
    set(sliceSetting::sliceXitOffset, Integer(hertz));
}
// The xit and rit rows carry a range of -10000 to 10000 for the controls that offer them.
void Slice::setSliceRitOffset(std::int64_t hertz) {
    set(sliceSetting::sliceRitOffset, Integer(hertz));
}
void Slice::setSliceFilterLo(std::int64_t hertz) {
    set(sliceSetting::sliceFilterLo, Integer(hertz));
}
void Slice::setSliceFilterHi(std::int64_t hertz) {
    set(sliceSetting::sliceFilterHi, Integer(hertz));
}
void Slice::setSliceFilter(std::int64_t lo, std::int64_t hi) {
    // The low edge is stored without a command of its own, and the one filt line sent with the
    // high edge carries both new edges: lo 100 and hi 2900 on slice 1 give "filt 1 100 2900". The
    // two single-edge setters would instead each pair their new edge with the other edge as
    // stored.
    sliceFilterLo.set(Integer(lo));
    setAndSend(sliceFilterHi, Integer(hi), fmt::format("filt {} {} {}", thisSliceNumber(), lo, hi));
}
void Slice::setSliceNbLevel(std::int64_t level) { set(sliceSetting::sliceNbLevel, Integer(level)); }
void Slice::setSliceWnbLevel(std::int64_t level) {
    set(sliceSetting::sliceWnbLevel, Integer(level));
}
// These switches take an integer and send it as given, without the 0 or 1 mapping that the bool
// setters get.
void Slice::setSliceNrEnabled(std::int64_t on) { set(sliceSetting::sliceNrEnabled, Integer(on)); }
void Slice::setSliceNrLevel(std::int64_t level) { set(sliceSetting::sliceNrLevel, Integer(level)); }
void Slice::setSliceNr2Enabled(std::int64_t on) { set(sliceSetting::sliceNr2Enabled, Integer(on)); }
void Slice::setSliceAnfEnabled(std::int64_t on) { set(sliceSetting::sliceAnfEnabled, Integer(on)); }
void Slice::setSliceAnfLevel(std::int64_t level) {
    set(sliceSetting::sliceAnfLevel, Integer(level));
}
void Slice::setSliceApfEnabled(std::int64_t on) { set(sliceSetting::sliceApfEnabled, Integer(on)); }
// Its row's writer adds the stored apf switch to the level command; see sliceApfLevel.
void Slice::setSliceApfLevel(std::int64_t level) {
    set(sliceSetting::sliceApfLevel, Integer(level));
}
void Slice::setSliceAgcThreshold(std::int64_t threshold) {
    set(sliceSetting::sliceAgcThreshold, Integer(threshold));
}
void Slice::setSliceAgcOffLevel(std::int64_t level) {
    set(sliceSetting::sliceAgcOffLevel, Integer(level));
}
void Slice::setSliceDax(std::int64_t channel) { set(sliceSetting::sliceDax, Integer(channel)); }
// Its row chooses the command by the radio's interface, either a slice set audio_level line or an
// audio client gain line.
void Slice::setSliceAudioLevel(std::int64_t level) {
    set(sliceSetting::sliceAudioLevel, Integer(level));
}
void Slice::setSlicePanControl(std::int64_t pan) {
    set(sliceSetting::slicePanControl, Integer(pan));
}
void Slice::setSquelchLevel(std::int64_t level) { set(sliceSetting::squelchLevel, Integer(level)); }
void Slice::setFmDeviation(std::int64_t deviation) {
    set(sliceSetting::fmDeviation, Integer(deviation));
}
void Slice::setPostDemodLo(std::int64_t hertz) { set(sliceSetting::postDemodLo, Integer(hertz)); }
void Slice::setPostDemodHi(std::int64_t hertz) { set(sliceSetting::postDemodHi, Integer(hertz)); }
void Slice::setRttyMark(std::int64_t hertz) { set(sliceSetting::rttyMark, Integer(hertz)); }
void Slice::setRttyShift(std::int64_t hertz) { set(sliceSetting::rttyShift, Integer(hertz)); }
void Slice::setDiglOffset(std::int64_t hertz) { set(sliceSetting::diglOffset, Integer(hertz)); }
void Slice::setDiguOffset(std::int64_t hertz) { set(sliceSetting::diguOffset, Integer(hertz)); }
void Slice::setRfGain(std::int64_t gain) { set(sliceSetting::rfGain, Integer(gain)); }
void Slice::setDetached(std::int64_t value) { set(sliceSetting::detached, Integer(value)); }

// There is no setting row for this: the wide state is only stored in the property, and nothing is
// sent.
void Slice::setSliceWide(bool on) { sliceWide.set(Flag(on)); }

// --- Fractional values, with the decimals the radio expects.
void Slice::setFmToneFreq(float hertz) { set(sliceSetting::fmToneFreq, Float(hertz)); }
void Slice::setFmRepeaterOffset(float megahertz) {
    set(sliceSetting::fmRepeaterOffset, Float(megahertz));
}
void Slice::setTxOffsetFreq(float megahertz) { set(sliceSetting::txOffsetFreq, Float(megahertz)); }

}  // namespace vm
