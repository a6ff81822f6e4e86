#pragma once
// A session for the CAT server's tests and benchmark: the simulated radio on loopback, opened by
// the session controller and bound as a GUI client, and the station the server reads the session
// through. The radio answers the commands that operate it as a radio does (SimOperating.h: one
// slice transmits, one is active). `reportSlices` has the radio report this client's slices A
// (slice 0: 14.074 MHz USB, active, transmitting) and B (slice 1: 7.074 MHz DIGU), and slice A's
// level meter.
#include "attach/RadioObjects.h"
#include "cat/RadioCatStation.h"
#include "objects/Meter.h"
#include "objects/Slice.h"
#include "radio/Radio.h"
#include "radio/RadioCommandChannel.h"
#include "radio/RadioTestSupport.h"
#include "radio/SimSessionFixture.h"
#include "session/ClientSession.h"
#include "session/SessionController.h"
#include "support/sim/SimLines.h"
#include "support/sim/SimRadio.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace vm::test {

inline constexpr int kLevelMeter = 12;
inline constexpr const char* kModeList = "LSB,USB,CW,CWL,AM,SAM,FM,NFM,DFM,DIGU,DIGL,RTTY,FDV";

// The session's host: no profiles to load, nothing to tell an operator.
struct RigHost : SessionHost {
    void sessionStateReported(const std::shared_ptr<Radio>&, std::uint32_t) override {}
    InUseAnswer askRadioInUse(const std::shared_ptr<Radio>&) override {
        return InUseAnswer::cancel;
    }
    void sessionEnded(const std::shared_ptr<Radio>&, std::uint32_t) override {}
    std::string startupProfileName(const std::shared_ptr<Radio>&, int) override { return ""; }
    void loadStartupProfile(const std::shared_ptr<Radio>&, int, const std::string&,
                            std::function<void(bool)> done) override {
        done(true);
    }
    void startupChainComplete(const std::shared_ptr<Radio>&) override {}
    void startupFinished(const std::shared_ptr<Radio>&) override { finished = true; }
    bool finished = false;
};

struct CatRig {
    std::unique_ptr<sim::SimRadio> sim;
    std::shared_ptr<ClientSession> session = std::make_shared<ClientSession>();
    std::shared_ptr<RigHost> host = std::make_shared<RigHost>();
    std::shared_ptr<SessionController> controller;
    std::shared_ptr<Radio> radio;
    std::shared_ptr<RadioCatStation> station = std::make_shared<RadioCatStation>(session);

    // The radio running, the session bound as GUI client and its start-up chain run (its
    // subscriptions received by the radio).
    bool start() {
        sim = sim::SimRadio::start();
        if (!sim) {
            return false;
        }
        sim->scriptStartupReplies();
        sim->answerOperatingCommands(2);
        controller = SessionController::create(
            session, host,
            {"velmoraSDR", {}, attachRadioObjects, DispatchQueue::serial("cat rig bind")});
        return open();
    }
    // The radio opened (again), as the program opens it, once its start-up chain has run.
    bool open() {
        auto record = std::make_shared<RadioInstance>();
        record->name = "SimRadio";
        record->serialNum = sim->identity().serial;
        record->fversion = 3.3;  // the stream layout the simulated radio sends
        host->finished = false;
        if (!controller->connectToDoroRadio(record, "127.0.0.1", sim->commandPort(), false)) {
            return false;
        }
        radio = session->radio();
        if (!waitFor([&] { return host->finished; })) {
            return false;
        }
        commandBarrier(*radio, *sim);
        return true;
    }
    bool reportSlices() {
        const std::string modes = std::string("mode_list=") + kModeList;
        return sim->sendStatus(sim::meterStatus(
                   {.number = kLevelMeter, .sliceNum = 0, .name = "LEVEL", .unit = "dBm"})) &&
               sim->sendStatus(sim::sliceStatus(
                   0,
                   "in_use=1 RF_frequency=14.074000 mode=USB filter_lo=100 filter_hi=2900 "
                   "active=1 tx=1 audio_level=50 index_letter=A " +
                       modes)) &&
               sim->sendStatus(sim::sliceStatus(
                   1,
                   "in_use=1 RF_frequency=7.074000 mode=DIGU filter_lo=0 filter_hi=3000 "
                   "active=0 tx=0 audio_level=30 index_letter=B " +
                       modes)) &&
               waitFor([&] {
                   const auto a = station->sliceWithLetter("A");
                   const auto b = station->sliceWithLetter("B");
                   return a && b && a->sliceActive() == Flag(true) &&
                          a->meters()->with([](const auto& m) { return m.count("LEVEL") == 1; });
               });
    }
    std::shared_ptr<Slice> slice(const char* letter) const {
        return station->sliceWithLetter(letter);
    }
    // The level meter of slice A reads `dbm` (the radio sends it in 1/128 dB).
    bool sendLevel(double dbm) {
        const auto raw = static_cast<std::int16_t>(dbm * 128.0);
        return sim->waitForStreamDestination() && sim->sendMeters({{kLevelMeter, raw}}) &&
               waitFor([&] {
                   const auto meters = slice("A")->meters();
                   return meters->with([&](const auto& byName) {
                       const auto found = byName.find("LEVEL");
                       return found != byName.end() &&
                              found->second->value() == static_cast<float>(raw) / 128.0f;
                   });
               });
    }
    // Every command the radio received from the `from`th on that the session sent before this
    // call, without the keep-alive.
    std::vector<std::string> commandsSince(std::size_t from) {
        // The setters send from the slices' and the radio's queues.
        const auto slots = radio->slices()->with([](const auto& s) { return s; });
        for (const auto& s : slots) {
            if (s) {
                s->sliceRunQueue()->sync([] {});
            }
        }
        radio->radioRunQueue()->sync([] {});
        settle();
        auto texts = sim->commandTexts();
        texts.erase(texts.begin(), texts.begin() + std::ptrdiff_t(std::min(from, texts.size())));
        std::erase(texts, "ping");
        std::erase_if(texts, isCommandBarrier);
        return texts;
    }
    std::size_t commandCount() const { return sim->commandTexts().size(); }
    // The radio's answers to what the session sent so far are in: its reply to a marker sent
    // after them has come, and the status lines before it are stored.
    void settle() {
        static std::atomic<int> count{0};
        const auto answered = std::make_shared<std::atomic<bool>>(false);
        radio->commands().commandToRadio("barrier settled " + std::to_string(++count),
                                         [answered](const std::string&) { *answered = true; });
        EXPECT_TRUE(runMainUntil([&] { return answered->load(); })) << "the radio did not answer";
        radio->radioRunQueue()->sync([] {});
        mainQueueBarrier();
    }

    void stop() {
        if (controller) {
            controller->radioClosed();
        }
        mainQueueBarrier();
    }
};

}  // namespace vm::test
