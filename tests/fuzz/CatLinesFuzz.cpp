// Arbitrary bytes from a program connected to the CAT server: the first byte sets the size of the
// reads the rest is cut into (1 to 256 bytes); every read goes through the line reader and every
// line is answered against two slices (A active and transmitting, B) of a session that records
// what would reach the radio (the last 65,536 commands, so a long run does not slow down; inputs
// over 16 KiB are passed by). The slices are made once and reported anew before each input, so
// an input's outcome depends on that input alone. Every answer must be whole and bounded, a refused
// line must answer the error report, the reader must never hold more than a line's bound, and
// nothing may reach the radio that the checks should have stopped: a frequency out of the radio's
// range, a mode the slice does not offer, a filter wider than the widest passband, a level beyond
// 100.
#include "FuzzHarnesses.h"
#include "cat/CatCommands.h"
#include "cat/CatSplit.h"
#include "cat/CatStation.h"
#include "objects/Slice.h"
#include "objects/SliceSettings.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Scanner.h"
#include "radio/Radio.h"
#include "support/RecordingLink.h"

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string_view>
#include <vector>

namespace vm::fuzz {
namespace catlines {

using test::RecordingLink;

class FuzzStation : public CatStation {
public:
    FuzzStation(std::shared_ptr<Radio> radio, std::shared_ptr<RecordingLink> link)
        : radio_(std::move(radio)),
          link_(std::move(link)),
          a_(Slice::create(link_, 0)),
          b_(Slice::create(link_, 1)) {}
    std::shared_ptr<RadioState> radio() const override { return radio_; }
    std::shared_ptr<Slice> sliceWithLetter(std::string_view letter) const override {
        return letter == "A" ? a_ : letter == "B" ? b_ : nullptr;
    }
    std::shared_ptr<Slice> activeSlice() const override {
        if (madeActive_) {
            return madeActive_;
        }
        return a_->sliceActive().value_or(false) ? a_ : b_;
    }
    void makeActive(const std::shared_ptr<Slice>& slice) override {
        if (slice && slice != activeSlice()) {
            slice->set(sliceSetting::sliceActive, Flag(true));
            madeActive_ = slice;
        }
    }
    void setTransmit(bool on) override { link_->commandToRadio(fmt::format("xmit {}", int(on))); }
    void setRfPower(int percent) override {
        link_->commandToRadio(fmt::format("transmit set rfpower={}", percent));
    }
    void setTransmitFromDax(bool dax) override {
        dax_ = dax;
        link_->commandToRadio(fmt::format("transmit set dax={}", int(dax)));
    }
    bool transmitsFromDax() const override { return dax_; }

    // The slices as the radio reported them, and the split off with slice A transmitting, whatever
    // an earlier input set.
    void reset() const {
        madeActive_ = nullptr;
        split().made(false, a_);
        report(*a_, "active=1 tx=1 index_letter=A RF_frequency=14.074000 mode=USB");
        report(*b_, "active=0 tx=0 index_letter=B RF_frequency=7.074000 mode=DIGU");
        DispatchQueue::drainMain();
    }
    // The slices' commands sent.
    void finish() const {
        a_->sliceRunQueue()->sync([] {});
        b_->sliceRunQueue()->sync([] {});
    }

private:
    static void report(Slice& slice, const std::string& pairs) {
        Scanner scan(
            "in_use=1 lock=0 audio_level=50 filter_lo=100 filter_hi=2900 "
            "mode_list=LSB,USB,CW,CWL,DIGU " +
            pairs);
        slice.statusParserImmediate(scan, false);
    }

    std::shared_ptr<Radio> radio_;
    std::shared_ptr<RecordingLink> link_;
    std::shared_ptr<Slice> a_, b_;
    mutable std::shared_ptr<Slice> madeActive_;
    bool dax_ = false;
};

// What the checks let through to the radio.
bool allowed(const std::string& command) {
    static const std::regex tune(R"(slice tune [01] (\d+)\.(\d{6}))");
    static const std::regex mode(R"(slice set [01] mode=(LSB|USB|CW|CWL|DIGU))");
    static const std::regex filter(R"(filt [01] (-?\d+) (-?\d+))");
    static const std::regex flags(
        R"(slice set [01] (tx|active)=1|xmit [01]|transmit set dax=[01])");
    static const std::regex level(
        R"(transmit set rfpower=(\d+)|audio client 0 slice [01] gain (\d+))");
    std::smatch m;
    if (std::regex_match(command, m, tune)) {
        const double mhz = std::stod(m[1].str() + "." + m[2].str());
        return mhz >= 0.03 && mhz <= 54.0;
    }
    if (std::regex_match(command, m, filter)) {
        // Each edge goes out with the other's stored value: one of them is from a passband.
        return std::abs(std::stoll(m[1].str())) <= 30000 &&
               std::abs(std::stoll(m[2].str())) <= 30000;
    }
    if (std::regex_match(command, m, level)) {
        return std::stoi(m[m[1].matched ? 1 : 2].str()) <= 100;
    }
    return std::regex_match(command, mode) || std::regex_match(command, flags);
}

constexpr std::size_t kRecorderWindow = 1 << 16;

}  // namespace catlines

int catLines(const std::uint8_t* data, std::size_t size) {
    using namespace catlines;
    // The window holds far more than one input it takes can send (a line has two bytes at the
    // least and sends three commands at the most), so each input's commands are all still there
    // when it is checked.
    static const auto link = std::make_shared<RecordingLink>(kRecorderWindow);
    static const auto station =
        std::make_shared<FuzzStation>(Radio::createDetached(nullptr, {}, "fuzz", 0, nullptr), link);
    if (size == 0) {
        return 0;
    }
    station->reset();
    if (size > kRecorderWindow / 4) {
        return 0;
    }
    const std::size_t sentBefore = link->recorded();
    cat::CatCommands commands(station);
    cat::CatLineReader reader;
    const std::size_t readSize = std::size_t(data[0]) + 1;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    while (!bytes.empty()) {
        const std::string_view read = bytes.substr(0, readSize);
        bytes.remove_prefix(read.size());
        for (const cat::CatLine& line : reader.read(read)) {
            const cat::CatReply reply = commands.answer(line);
            if (reply.bytes.empty() || reply.bytes.back() != '\n' || reply.bytes.size() > 4096 ||
                (line.refused && reply.bytes != "RPRT -1\n")) {
                std::abort();
            }
        }
        if (reader.pending() > cat::CatLineReader::kLongestLine) {
            std::abort();
        }
    }
    station->finish();
    for (const std::string& command : link->commandsSince(sentBefore)) {
        if (!allowed(command)) {
            std::abort();
        }
    }
    return 0;
}

}  // namespace vm::fuzz
