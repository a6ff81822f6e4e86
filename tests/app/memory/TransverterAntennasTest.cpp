// A slice's antennas on the way into a transverter band and out of it, against the simulated
// radio: the antennas it had are kept as it enters, and put back as it leaves, with the tune that
// leaves, from whichever thread tunes it or when the radio reports it; nothing else is touched.
#include "app/memory/TransverterAntennas.h"

#include "attach/RadioObjects.h"
#include "objects/Slice.h"
#include "platform/core/Defaults.h"
#include "support/ListedSession.h"
#include "support/sim/SimLines.h"

#include "../../radio/SimSessionFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <thread>

namespace vm {
namespace {

using test::waitFor;

const char* const kKeys[] = {"lastActiveRXAnt", "lastActiveTXAnt", "lastAlternateRXAnt",
                             "lastAlternateTXAnt"};

class TransverterAntennasTest : public test::SimSessionFixture {
protected:
    void SetUp() override {
        for (const char* key : kKeys) {
            Defaults::standard().remove(key);
        }
        attach = attachRadioObjects;
        record->name = "SimRadio";
        ASSERT_NO_FATAL_FAILURE(SimSessionFixture::SetUp());
        listed = std::make_unique<test::ListedSession>(radio);
        antennas = TransverterAntennas::create(listed->session);
    }
    void TearDown() override {
        antennas.reset();
        listed.reset();
        for (const char* key : kKeys) {
            Defaults::standard().remove(key);
        }
        Defaults::standard().flush();
        SimSessionFixture::TearDown();
    }

    // The radio reports this client's slice; the slice once the session lists it.
    std::shared_ptr<Slice> reportSlice(int number, const std::string& settings) {
        EXPECT_TRUE(sim->sendStatus(sim::sliceStatus(number, "in_use=1 " + settings)));
        EXPECT_TRUE(waitFor([&] { return listed->session->slice(number) != nullptr; }));
        return listed->session->slice(number);
    }
    // The radio reports a change of a slice; true once the slice shows it.
    bool report(const Slice& slice, const std::string& settings,
                const std::function<bool()>& shown) {
        return sim->sendStatus(sim::sliceStatus(slice.thisSliceNumber(), settings)) &&
               waitFor(shown);
    }
    // The slice moves onto the transverter port on 2 m, as choosing a transverter moves it.
    void ontoTransverter(Slice& slice, bool receiveOnly = false) {
        slice.setSliceFrequency("144.2");
        slice.setSliceRxAnt("xvtr");
        if (!receiveOnly) {
            slice.setSliceTxAnt("xvtr");
        }
    }
    // What the slices sent from the `from`th command on, once sent.
    std::vector<std::string> sentSince(std::size_t from) {
        std::vector<DispatchQueuePtr> queues;
        for (const auto& slice : listed->session->slices()) {
            queues.push_back(slice->sliceRunQueue());
        }
        return test::commandsSince(*radio, *sim, from, "slice", queues);
    }
    std::size_t mark() {
        sentSince(0);
        return sim->commandTexts().size();
    }

    std::unique_ptr<test::ListedSession> listed;
    std::shared_ptr<TransverterAntennas> antennas;
};

// Every way out of a transverter band tunes the slice, from the main thread or the CAT server's
// queue, or the radio reports it: the antennas it had go back, ahead of the tune, in lower case.
TEST_F(TransverterAntennasTest, LeavingATransverterBandPutsTheSlicesAntennasBack) {
    const struct {
        const char* name;
        std::function<void(Slice&)> leave;
        std::vector<std::string> sent;
    } ways[] = {
        {"a tune of the program's",
         [](Slice& slice) { slice.setSliceFrequency("24.92", 0); },
         {"slice set 0 rxant=ant2", "slice set 0 txant=ant1", "slice tune 0 24.92 autopan=0"}},
        {"a tune from another thread",
         [](Slice& slice) { std::thread([&] { slice.setSliceFrequency("7.074"); }).join(); },
         {"slice set 0 rxant=ant2", "slice set 0 txant=ant1", "slice tune 0 7.074"}},
        {"the radio's report",
         [this](Slice& slice) {
             ASSERT_TRUE(report(slice, "RF_frequency=3.573000",
                                [&] { return slice.sliceFrequency() == "3.573000"; }));
         },
         {"slice set 0 rxant=ant2", "slice set 0 txant=ant1"}},
    };
    const auto slice = reportSlice(0, "RF_frequency=14.100000 rxant=ANT2 txant=ANT1 active=1");
    ASSERT_TRUE(slice);
    for (const auto& way : ways) {
        ontoTransverter(*slice);
        EXPECT_EQ(Defaults::standard().stringForKey("lastActiveRXAnt"), "ANT2") << way.name;
        EXPECT_EQ(Defaults::standard().stringForKey("lastActiveTXAnt"), "ANT1") << way.name;
        const std::size_t from = mark();
        way.leave(*slice);
        EXPECT_EQ(sentSince(from), way.sent) << way.name;
        // The radio confirms the antennas, as a radio does.
        ASSERT_TRUE(
            report(*slice, "rxant=ANT2 txant=ANT1", [&] { return slice->sliceTxAnt() == "ANT1"; }));
    }
}

// Only a slice that leaves a transverter band for the radio's own range, and only the antennas
// that are the transverter's: the transverter port chosen on the radio's own bands stays, and so
// do the antennas of a slice going from one transverter to another, and the transmit antenna of a
// receive-only transverter.
TEST_F(TransverterAntennasTest, NothingElseIsTouched) {
    const auto slice = reportSlice(0, "RF_frequency=28.100000 rxant=XVTR txant=XVTR active=1");
    ASSERT_TRUE(slice);
    std::size_t from = mark();
    slice->setSliceFrequency("28.2");
    slice->setSliceFrequency("50.1");
    EXPECT_EQ(sentSince(from),
              (std::vector<std::string>{"slice tune 0 28.2", "slice tune 0 50.1"}));

    slice->setSliceRxAnt("ANT1");
    slice->setSliceTxAnt("ANT2");
    ontoTransverter(*slice);
    from = mark();
    slice->setSliceFrequency("432.1");
    EXPECT_EQ(sentSince(from), std::vector<std::string>{"slice tune 0 432.1"});

    // Receive only: the transmit antenna never left the radio's own.
    slice->setSliceFrequency("14.1");
    ontoTransverter(*slice, true);
    from = mark();
    slice->setSliceFrequency("21.1");
    EXPECT_EQ(sentSince(from),
              (std::vector<std::string>{"slice set 0 rxant=ant1", "slice tune 0 21.1"}));
}

// Each slice goes back to its own antennas, whichever slice is active when it leaves, also when
// both are away at once; one that entered in an earlier run goes back to those kept for its
// role.
TEST_F(TransverterAntennasTest, EachSliceGoesBackToTheAntennasItHad) {
    const auto a = reportSlice(0, "RF_frequency=14.100000 rxant=ANT2 txant=ANT2 active=1");
    const auto b = reportSlice(1, "RF_frequency=7.100000 rxant=ANT1 txant=ANT1 active=0");
    ASSERT_TRUE(a && b);
    ontoTransverter(*a);
    ASSERT_TRUE(report(*a, "active=0", [&] { return a->sliceActive() == false; }));
    ASSERT_TRUE(report(*b, "active=1", [&] { return b->sliceActive() == true; }));
    ontoTransverter(*b);
    std::size_t from = mark();
    a->setSliceFrequency("14.2");
    b->setSliceFrequency("7.2");
    // Each slice's commands in their order; the two slices' queues may interleave.
    const std::vector<std::string> sent = sentSince(from);
    const auto ofSlice = [&](const std::string& number) {
        std::vector<std::string> kept;
        std::copy_if(sent.begin(), sent.end(), std::back_inserter(kept), [&](const auto& text) {
            return text.starts_with("slice set " + number) ||
                   text.starts_with("slice tune " + number);
        });
        return kept;
    };
    EXPECT_EQ(ofSlice("0"),
              (std::vector<std::string>{"slice set 0 rxant=ant2", "slice set 0 txant=ant2",
                                        "slice tune 0 14.2"}));
    EXPECT_EQ(ofSlice("1"),
              (std::vector<std::string>{"slice set 1 rxant=ant1", "slice set 1 txant=ant1",
                                        "slice tune 1 7.2"}));
    EXPECT_EQ(sent.size(), 6u);

    // The next run finds slice 1, active, on the transverter's band, and the antennas an earlier
    // run kept in the preferences.
    ontoTransverter(*b);
    Defaults::standard().set("lastActiveRXAnt", std::string("ANT3"));
    Defaults::standard().set("lastActiveTXAnt", std::string("ANT4"));
    antennas = TransverterAntennas::create(listed->session);
    from = mark();
    b->setSliceFrequency("10.12");
    EXPECT_EQ(sentSince(from),
              (std::vector<std::string>{"slice set 1 rxant=ant3", "slice set 1 txant=ant4",
                                        "slice tune 1 10.12"}));
}

}  // namespace
}  // namespace vm
