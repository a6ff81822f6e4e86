/*
 * Turns each received line into a reply. answer handles a refused line, the goodbye and the
 * VFO-mode check's own shape, and passes everything else to execute and then formatAnswer. execute
 * refuses in a fixed order before it dispatches on the verb, and the setters of the current VFO
 * then let the active slice follow the slice they changed. currentSlice and follow read the
 * station's slice list, split and transmit state on each call instead of keeping copies.
 */
#include "cat/CatCommands.h"

#include "cat/CatKeyer.h"
#include "cat/CatSplit.h"
#include "cat/CatStation.h"
#include "objects/Slice.h"
#include "radio/RadioState.h"

namespace vm::cat {

CatCommands::CatCommands(std::shared_ptr<CatStation> station)
    : station_(std::move(station)), holder_(CatKeyer::newHolder()) {}

CatReply CatCommands::answer(const CatLine& line) {
    if (line.refused) {
        // A refused line answers -1 without being parsed.
        return {"RPRT -1\n"};
    }
    const CatRequest request = readRequest(line.text);
    if (request.verb == CatVerb::quit) {
        return {"RPRT 0\n", true};
    }
    // The extended form of the VFO-mode check answers its one record alone, as rigctld does,
    // with an empty line after it when the separator is not a line feed.
    if (request.verb == CatVerb::checkVfo && request.argumentsFit && station_->radio()) {
        // Plain form: the bare value. With bad arguments or no radio, the check falls through to
        // execute, which answers the error report.
        if (!request.separator) {
            return {"0\n"};
        }
        return {*request.separator == '\n' ? "ChkVFO: 0\n" : "ChkVFO: 0\n\n"};
    }
    return {formatAnswer(request, execute(request))};
}

CatResult CatCommands::execute(const CatRequest& request) {
    // The order decides the code: an unknown verb answers -4 even with bad arguments, and
    // arguments are checked before the radio, so a malformed command answers -1 even with no radio
    // open.
    if (request.verb == CatVerb::unknown) {
        return {kNotImplemented};
    }
    if (!request.argumentsFit) {
        return {kInvalidParameter};
    }
    if (!station_->radio()) {
        return {kIoError};
    }
    // The argument indexes below rely on argumentsFit having confirmed each verb's count.
    const auto& a = request.args;
    switch (request.verb) {
        case CatVerb::getFreq: return getFreq(currentSlice().get(), false);
        case CatVerb::setFreq: {
            // The slice is fetched once, so follow gets the very slice that setFreq changed.
            const auto slice = currentSlice();
            CatResult result = setFreq(slice.get(), a[0]);
            if (result.code == kOk) {
                follow(slice);
            }
            return result;
        }
        case CatVerb::getMode: return getMode(currentSlice().get(), false);
        case CatVerb::setMode: {
            const auto slice = currentSlice();
            CatResult result = setMode(slice.get(), a[0], a[1]);
            if (result.code == kOk) {
                follow(slice);
            }
            return result;
        }
        case CatVerb::getVfo: return getVfo();
        case CatVerb::setVfo: return setVfo(a[0]);
        case CatVerb::getPtt: return getPtt();
        case CatVerb::setPtt: return setPtt(a[0]);
        case CatVerb::getSplitVfo: return getSplitVfo();
        case CatVerb::setSplitVfo: return setSplitVfo(a[0], a[1]);
        case CatVerb::getSplitFreq: return getFreq(splitSlice().get(), true);
        // The split setters don't call follow, so tuning the split slice never moves the active
        // slice.
        case CatVerb::setSplitFreq: return setFreq(splitSlice().get(), a[0]);
        case CatVerb::getSplitMode: return getMode(splitSlice().get(), true);
        case CatVerb::setSplitMode: return setMode(splitSlice().get(), a[0], a[1]);
        case CatVerb::getLevel: return getLevel(a[0]);
        case CatVerb::setLevel: return setLevel(a[0], a[1]);
        case CatVerb::dumpState: return dumpState();
        case CatVerb::getPowerStat: return {kOk, {{"Power Status", "1", true}}};
        // The third argument puts "RPRT 0" after the plain value too.
        case CatVerb::getLockMode: return {kOk, {{"Locked", "0", true}}, true};
        case CatVerb::getVfoInfo: return getVfoInfo(a[0]);
        case CatVerb::getRigInfo: return getRigInfo();
        case CatVerb::getVfoList: return {kOk, {{"VFOs", "VFOA VFOB Sub Main currVFO ", true}}};
        case CatVerb::getModes: return getModes();
        // No clock to read; RIT, functions and antennas are not offered (the description
        // says so), and the radio answers as one without them.
        case CatVerb::getClock: return {kNotImplemented};
        case CatVerb::getRit:
        case CatVerb::getFunc:
        case CatVerb::getAnt: return {kNotAvailable};
        case CatVerb::checkVfo:
        case CatVerb::quit:
        case CatVerb::unknown: break;
    }
    // Reached only by checkVfo, quit and unknown, which answer -4 here.
    return {kNotImplemented};
}

bool isVfoWord(std::string_view word) {
    return word == "VFOA" || word == "VFOB" || word == "Main" || word == "Sub" || word == "currVFO";
}

std::shared_ptr<Slice> CatCommands::sliceOfVfo(const std::string& vfo) const {
    if (vfo == "VFOA" || vfo == "Main") {
        return station_->sliceWithLetter("A");
    }
    if (vfo == "VFOB" || vfo == "Sub") {
        return station_->sliceWithLetter("B");
    }
    if (vfo == "currVFO") {
        return currentSlice();
    }
    return nullptr;
}

std::shared_ptr<Slice> CatCommands::currentSlice() const {
    // A slice the radio has since removed is no VFO any more.
    if (const auto chosen = chosen_.lock(); station_->lists(chosen)) {
        return chosen;
    }
    // Falls back to the active slice when no slice was chosen or the radio no longer lists it.
    return station_->activeSlice();
}

void CatCommands::follow(const std::shared_ptr<Slice>& slice) {
    const auto radio = station_->radio();
    // Nothing follows without a slice or a radio, or while txState reports anything but 0; a
    // missing state counts as 0.
    if (!slice || !radio || radio->txState().value_or(0) != 0) {
        return;
    }
    const CatSplit::State split = station_->split().read();
    // The active slice is the split's receiver, so it must not move onto the transmitter.
    if (split.on && slice == split.transmitter) {
        return;
    }
    station_->makeActive(slice);
}

}  // namespace vm::cat
