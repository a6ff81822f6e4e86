// The slice's status lines: "key=value" pairs separated by blanks, each key mapped through the
// slice's status table to the property it feeds and the way its value is read.
#include "objects/Slice.h"
#include "objects/SliceSettings.h"

#include "platform/core/Log.h"
#include "radio/StatusValues.h"

namespace vm {

const StatusTable<Slice>& Slice::statusTable() {
    using namespace status;
    using S = Slice;
    static const StatusTable<Slice> table{
        "Slice:statusParser:Unrecognized token:[{key}] stringVal:[{value}]",
        {
            {"RF_frequency", wordToBlank, &S::sliceFrequency},
            {sliceSetting::sliceMode},
            {sliceSetting::sliceRxAnt},
            {sliceSetting::sliceTxAnt},
            {"filter_lo", integer, &S::sliceFilterLo},
            {"filter_hi", integer, &S::sliceFilterHi},
            {sliceSetting::sliceNrEnabled},
            {sliceSetting::sliceNrLevel},
            {sliceSetting::sliceNbEnabled},
            {sliceSetting::sliceNbLevel},
            {sliceSetting::sliceAnfEnabled},
            {sliceSetting::sliceAnfLevel},
            {sliceSetting::sliceApfEnabled},
            {"apf_level", integer, &S::sliceApfLevel},
            {"agc_mode", wordToBlank, &S::sliceAgcMode},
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
            {"audio_pan", integer, &S::slicePanControl},
            {"audio_gain", integer, &S::sliceAudioLevel},
            {"audio_mute", boolean, &S::sliceMuteEnabled},
            {sliceSetting::sliceXitEnabled},
            {sliceSetting::sliceRitEnabled},
            {sliceSetting::sliceXitOffset},
            {sliceSetting::sliceRitOffset},
            {sliceSetting::sliceDax},
            {"dax_clients", integer, &S::sliceDaxClients},
            {sliceSetting::sliceDaxTxEnabled},
            {"lock", boolean, &S::sliceLocked},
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
            {"audio_level", integer, &S::sliceAudioLevel},
            {"sample_rate", word, &S::sliceSampleRate},
        }};
    return table;
}

bool Slice::noteInUse(Slice& slice, const StatusValue& value) {
    if (!std::get<Flag>(value).value_or(false)) {
        slice.youAreBeingDeleted();
    }
    return true;
}

void Slice::statusParserImmediate(Scanner& scan, bool immediate) {
    statusTable().read(*this, scan, immediate ? StatusPass::First : StatusPass::Later);
}

void Slice::statusParserSelfStatus(Scanner& /*scan*/, bool /*selfStatus*/) {
    log("Slice statusParser use updateWithNotifyImmediate");
}

}  // namespace vm
