// The slice's status lines: "key=value" pairs separated by blanks, each key mapped through the
// slice's status table to the property it feeds and the way its value is read.
#include "objects/Slice.h"
#include "objects/SliceSettings.h"

#include "platform/core/Log.h"
#include "radio/StatusValues.h"

namespace vm {

// Maps each key of a slice's status line to what it sets on the Slice, through one table built on
// first call and kept for the process's life. Because the table is a function-local static, it is
// built once even across threads. Some entries take a whole descriptor from sliceSetting. The
// others give a key, a reader kind, a member pointer, and optionally a hook or an announce rule.
// statusParserImmediate runs the table over a scanner, and the in_use hook calls
// youAreBeingDeleted when the flag reads false.
const StatusTable<Slice>& Slice::statusTable() {
    using namespace status;
    using S = Slice;
    // The radio reports back the volume just set; that echo is no change to announce again.
    constexpr auto changed = StatusAnnounce::WhenChanged;
    // The first argument is message text with {key} and {value} slots, worded for tokens the
    // parser does not recognize; the list after it holds the key entries. "ghost" and "step" give
    // only a key and a reader kind, so they name no member to fill.
    static const StatusTable<Slice> table{
        "Slice:statusParser:Unrecognized token:[{key}] stringVal:[{value}]",
        {
            {sliceSetting::sliceFrequency},
            {sliceSetting::sliceMode},
            {sliceSetting::sliceRxAnt},
            {sliceSetting::sliceTxAnt},
            {sliceSetting::sliceFilterLo},
            {sliceSetting::sliceFilterHi},
            {sliceSetting::sliceNrEnabled},
            {sliceSetting::sliceNrLevel},
            {sliceSetting::sliceNbEnabled},
            {sliceSetting::sliceNbLevel},
            {sliceSetting::sliceAnfEnabled},
            {sliceSetting::sliceAnfLevel},
            {sliceSetting::sliceApfEnabled},
            {sliceSetting::sliceApfLevel},
            {sliceSetting::sliceAgcMode},
            {sliceSetting::sliceAgcThreshold},
            {sliceSetting::sliceAgcOffLevel},
            {sliceSetting::sliceTxEnabled},
            {sliceSetting::sliceActive},
            {"owner", word, &S::sliceOwner},
            {"ghost", integer},
            {"wide", boolean, &S::sliceWide},
            {"in_use", boolean, &S::sliceInUse, &S::noteInUse},
            {"pan", wordToBlank, &S::panForSlice},
            {"loopa", boolean, &S::loopAEnabled},
            {"loopb", boolean, &S::loopBEnabled},
            {"qsk", boolean, &S::qskEnabled},
            {sliceSetting::slicePanControl},
            {"audio_gain", integer, &S::sliceAudioLevel, changed},
            {sliceSetting::sliceMuteEnabled},
            {sliceSetting::sliceXitEnabled},
            {sliceSetting::sliceRitEnabled},
            {sliceSetting::sliceXitOffset},
            {sliceSetting::sliceRitOffset},
            {sliceSetting::sliceDax},
            {"dax_clients", integer, &S::sliceDaxClients},
            {sliceSetting::sliceDaxTxEnabled},
            {sliceSetting::sliceLocked},
            {"step", integer},
            {"step_list", list, &S::stepList},
            {sliceSetting::sliceRecordEnabled},
            {sliceSetting::slicePlaybackEnabled},
            {"record_time", decimal, &S::sliceQRlength},
            {sliceSetting::sliceDiversityEnabled},
            {"diversity_parent", integer, &S::sliceDiversityParent},
            {"diversity_child", integer, &S::sliceDiversityChild},
            {"diversity_index", integer, &S::sliceDiversityIndex},
            {"ant_list", list, &S::antList},
            {sliceSetting::squelchEnabled},
            {sliceSetting::squelchLevel},
            {"mode_list", list, &S::modeList},
            {sliceSetting::fmToneMode},
            {sliceSetting::fmToneFreq},
            {sliceSetting::fmRepeaterOffset},
            {sliceSetting::txOffsetFreq},
            {sliceSetting::repeaterOffsetDir},
            {sliceSetting::fmToneBurstEnabled},
            {sliceSetting::fmDeviation},
            {sliceSetting::fmPreDeEmphasis},
            {sliceSetting::postDemodLo},
            {sliceSetting::postDemodHi},
            {sliceSetting::rttyMark},
            {sliceSetting::rttyShift},
            {sliceSetting::diglOffset},
            {sliceSetting::diguOffset},
            {sliceSetting::postDemodBypassEnabled},
            {sliceSetting::rfGain},
            {sliceSetting::sliceWnbEnabled},
            {sliceSetting::sliceWnbLevel},
            {sliceSetting::detached},
            {sliceSetting::sliceNr2Enabled},
            {"tx_ant_list", list, &S::txAntList},
            {"client_handle", word, &S::clientHandle},
            {"index_letter", word, &S::indexLetter},
            {sliceSetting::sliceAudioLevel, changed},
            {"sample_rate", word, &S::sliceSampleRate},
        }};
    return table;
}

// Hook for in_use: the value must hold a Flag, and an empty Flag counts as false. With "in_use=0"
// the slice is told it is being deleted; with "in_use=1" nothing happens. It answers true either
// way.
bool Slice::noteInUse(Slice& slice, const StatusValue& value) {
    if (!std::get<Flag>(value).value_or(false)) {
        slice.youAreBeingDeleted();
    }
    return true;
}

void Slice::statusParserImmediate(Scanner& scan, bool immediate) {
    // A true flag reads as StatusPass::First and a false one as StatusPass::Later; both passes go
    // through the same table.
    statusTable().read(*this, scan, immediate ? StatusPass::First : StatusPass::Later);
}

// Both arguments are ignored: the call only logs a pointer to updateWithNotifyImmediate and
// changes nothing on the slice.
void Slice::statusParserSelfStatus(Scanner& /*scan*/, bool /*selfStatus*/) {
    log("Slice statusParser use updateWithNotifyImmediate");
}

}  // namespace vm
