// "interlock" status lines: whether the radio may transmit, why not, the PTT source, the
// transmit-request inputs and the keying delays.
#include "platform/core/Scanner.h"
#include "radio/RadioSettings.h"
#include "radio/RadioState.h"
#include "radio/RadioStatus.h"
#include "radio/RadioStatusTables.h"
#include "radio/StatusTokens.h"
#include "radio/StatusValues.h"

namespace vm {

namespace {

// The state word's number in the interlock state table; none for a word it does not have.
Number interlockState(StatusLine& line) {
    const int state = interlockStateTokens().lookup(*status::word(line));
    return state != 0 ? Number(state) : Number();
}

}  // namespace

using R = RadioState;

const StatusTable<RadioState>& interlockStatusTable() {
    using namespace status;
    static const StatusTable<RadioState> table{
        "Radio:parseInterlockToken:Unrecognized token:[{key}] value:[{value}]",
        {
            {radioSetting::interlockTimeoutValue},
            {radioSetting::accTxReqEnable},
            {radioSetting::rcaTxReqEnable},
            {radioSetting::accTxReqPolarity},
            {radioSetting::rcaTxReqPolarity},
            {"ptt_delay", wordInteger, &R::pttDelay},
            {radioSetting::tx1Delay},
            {radioSetting::tx2Delay},
            {radioSetting::tx3Delay},
            {radioSetting::accTxDelay},
            {radioSetting::txDelay},
            {"state", interlockState, &R::interlockState},
            {"source", word, &R::pttSource},
            {"reason", word, &R::interlockReason},
            {radioSetting::tx1Enabled},
            {radioSetting::tx2Enabled},
            {radioSetting::tx3Enabled},
            {radioSetting::accTxEnabled},
            {"tx_allowed", wordBoolean, &R::txAllowed},
            {"amplifier", word, &R::amplifierHandles},
            {"tx_client_handle", word, &R::txClientHandle},
        }};
    return table;
}

void RadioStatus::parseInterlockToken(Scanner& scan, bool /*selfStatus*/) {
    interlockStatusTable().read(state_, scan);
}

// The per-band interlock report ("interlock band <n> ...") is not kept.
void RadioStatus::parseInterlockBand(const std::string& /*line*/) {}

}  // namespace vm
