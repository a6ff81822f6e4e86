// The radio's small records against the simulated radio on loopback: the notch filter and
// transverter commands with their exact texts and the status lines the radio answers them with,
// another GUI client's lines, every command that carries user text, and a profile load that
// cannot be sent.
#include "platform/core/NotificationCenter.h"
#include "radio/Client.h"
#include "radio/Radio.h"
#include "radio/RadioClientCommands.h"
#include "radio/RadioProfileCommands.h"
#include "radio/RadioStartup.h"
#include "radio/RadioTransmitSettings.h"
#include "radio/RadioWideSettings.h"
#include "radio/RadioXvtrTnfCommands.h"
#include "radio/TNF.h"
#include "radio/Xvtr.h"
#include "support/LogCapture.h"
#include "support/QueueBarrier.h"
#include "support/sim/SimLines.h"

#include "RadioTestSupport.h"
#include "SimSessionFixture.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <vector>

namespace vm {
namespace {

using test::waitFor;

// The flag is set in the constructor, which gtest runs before the fixture's SetUp.
class RadioRecordSession : public test::SimSessionFixture {
protected:
    RadioRecordSession() { record->supportsMultiDoro = true; }
    // These helpers return snapshots of the session's lists; the records they hold can still
    // change after the call.
    auto tnfs() const { return test::contents(radio->tnfs()); }
    auto xvtrs() const { return test::contents(radio->xvtrs()); }
    auto clients() const { return test::contents(radio->guiClients()); }
    // Runs the calls and checks that the radio received exactly these commands, in call order
    // (a call's queued command goes out before the next call).
    void expectCommands(
        const std::vector<std::pair<std::function<void()>, std::vector<std::string>>>& cases) {
        // The commands of every call are appended in call order, and the whole list is compared
        // once at the end.
        std::vector<std::string> expected;
        for (const auto& [call, commands] : cases) {
            call();
            // The empty sync returns only after the session's queue has run the work this call
            // queued, so its commands go out before the next call's.
            radio->radioRunQueue()->sync([] {});
            expected.insert(expected.end(), commands.begin(), commands.end());
        }
        // This waits until the simulated radio has received every command sent so far, so
        // received() is complete when it is compared.
        test::commandBarrier(*radio, *sim);
        EXPECT_EQ(received(), expected);
    }
    // Every line the radio sent before its reply to a marker command has been read, and the main
    // queue has run what those lines queued.
    void answeredBarrier() {
        // The recorder is kept alive here until the marker's reply has reached it.
        const auto recorder = std::make_shared<test::ReplyRecorder>();
        radio->commandToRadio("barrier answered", recorder);
        ASSERT_TRUE(waitFor([&] { return !recorder->received().empty(); }));
        // The reply only shows that the lines were read; this barrier also lets the main queue run
        // the notifications those lines posted.
        test::mainQueueBarrier();
    }
};

TEST_F(RadioRecordSession, NotchFilterAndTransverterCommandTexts) {
    Radio& r = *radio;
    // Every field except width stays fixed, so each save differs from the others only in its width
    // command.
    TNF tnf;
    tnf.tnf_id = 3;
    tnf.frequency = 14.2345678;
    tnf.depth = 2;
    tnf.permanent = 1;
    const auto save = [&](double width) {
        tnf.width = width;
        r.xvtrTnf().saveTNF(tnf);
    };
    test::LogCapture capture;
    // Frequencies are printed with six significant digits, so 14.2345678 becomes 14.2346 and
    // 7.0123456 becomes 7.01235, and 0.000005 prints as 5e-06. In the xvtr name, the line break
    // goes out as a blank.
    expectCommands({
        {[&] { r.xvtrTnf().createTNF(14.2); }, {"tnf create freq=14.2"}},
        {[&] { r.xvtrTnf().createTNF(7.0123456); }, {"tnf create freq=7.01235"}},
        {[&] { r.xvtrTnf().removeTNF(12); }, {"tnf remove 12"}},
        {[&] { save(0.0001); },
         {"tnf set 3 freq=14.2346", "tnf set 3 depth=2", "tnf set 3 width=0.0001",
          "tnf set 3 permanent=1"}},
        {[&] { save(0.006); },
         {"tnf set 3 freq=14.2346", "tnf set 3 depth=2", "tnf set 3 width=0.006",
          "tnf set 3 permanent=1"}},
        {[&] { save(0.000005); },
         {"tnf set 3 freq=14.2346", "tnf set 3 depth=2", "tnf set 3 width=5e-06",
          "tnf set 3 permanent=1"}},
        // Too wide: no width command, the other three still go.
        {[&] { save(0.01); },
         {"tnf set 3 freq=14.2346", "tnf set 3 depth=2", "tnf set 3 permanent=1"}},
        {[&] { r.xvtrTnf().cmdCreateXvtr(); }, {"xvtr create"}},
        {[&] { r.xvtrTnf().cmdSetXvtr("0", "rx_only", "1"); }, {"xvtr set 0 rx_only 1"}},
        {[&] { r.xvtrTnf().cmdSetXvtr("0", "name", "Up\nconverter"); },
         {"xvtr set 0 name Up converter"}},
        {[&] { r.xvtrTnf().cmdRemoveXvtr("0"); }, {"xvtr remove 0"}},
        {[&] { r.startup().spotCommand("add callsign=K1ABC rx_freq=14.025"); },
         {"spot add callsign=K1ABC rx_freq=14.025"}},
    });
    // The width of 0.01 is refused with this log line; the other three settings of that save still
    // go out.
    EXPECT_TRUE(capture.contains("saveTNF:width:[0.010000] out of limits"));
}

TEST_F(RadioRecordSession, TheRadioAnswersCreateUpdateAndRemoveNotchFiltersAndTransverters) {
    // From here on, the simulated radio answers create, set and remove commands with the status
    // lines a radio would send.
    sim->answerObjectCommands();
    test::RadioEventRecorder notes(*radio, {"com.velmorasoftware.doro.tnf_created", "xvtrAdded"});
    radio->xvtrTnf().createTNF(14.1);
    // The new record's id and defaults all come from the simulated radio's status line, not from
    // the create command.
    ASSERT_TRUE(waitFor([&] { return tnfs().size() == 1; }));
    const auto tnf = tnfs()[0];
    EXPECT_EQ(tnf->tnf_id, 1);
    EXPECT_DOUBLE_EQ(tnf->frequency, 14.1);
    EXPECT_EQ(tnf->depth, 1);
    EXPECT_DOUBLE_EQ(tnf->width, 0.0001);

    // The radio reports the filter again after each of the four settings: still one record.
    TNF moved = *tnf;
    moved.frequency = 14.105;
    moved.depth = 3;
    radio->xvtrTnf().saveTNF(moved);
    answeredBarrier();
    // After four status lines for filter 1 there is still one record, the same object updated in
    // place.
    EXPECT_EQ(tnfs(), std::vector<std::shared_ptr<TNF>>{tnf});
    EXPECT_DOUBLE_EQ(tnf->frequency, 14.105);

    radio->xvtrTnf().cmdCreateXvtr();
    ASSERT_TRUE(waitFor([&] { return xvtrs().size() == 1; }));
    radio->xvtrTnf().cmdSetXvtr("0", "rf_freq", "144.0");
    // The wait also checks rf_freq, because the record from the create line arrives before the one
    // from the set line.
    ASSERT_TRUE(waitFor([&] { return xvtrs().size() == 1 && xvtrs()[0]->rf_freq == 144.0; }));
    EXPECT_EQ(xvtrs()[0]->name, "XVTR");
    // Asking for 145.0 finds the only transverter.
    EXPECT_EQ(radio->xvtrTnf().xvtrForFrequency(145.0), xvtrs()[0]);

    radio->xvtrTnf().removeTNF(1);
    radio->xvtrTnf().cmdRemoveXvtr("0");
    ASSERT_TRUE(waitFor([&] { return tnfs().empty() && xvtrs().empty(); }));
    // The notifications are posted to the main queue, so it is drained before their names are
    // read.
    test::mainQueueBarrier();
    // Only the first tnf line posts a notification. Every xvtr line does: create, set and remove
    // each post xvtrAdded.
    EXPECT_EQ(notes.names(), (std::vector<std::string>{"com.velmorasoftware.doro.tnf_created",
                                                       "xvtrAdded", "xvtrAdded", "xvtrAdded"}));
}

TEST_F(RadioRecordSession, AnotherGuiClientReachesTheClientListAndItsNotification) {
    std::mutex mutex;
    std::vector<std::size_t> sizes;  // the list's size at each notification
    // The handler can run on another thread, so sizes is guarded by the mutex.
    EventSubscription heard = radio->events().guiClientsChanged.subscribe([&] {
        std::lock_guard lock(mutex);
        sizes.push_back(clients().size());
    });
    // The session's own handle, written as a client handle, so the first client line describes
    // this client.
    const std::string own = "0x" + sim->identity().handle;
    ASSERT_TRUE(sim->sendStatus(sim::objectStatus(
        "client", own + " connected", "client_id=ABC program=velmoraSDR station=Shack")));
    // This line is sent under another client's handle, as that client would send it.
    ASSERT_TRUE(sim->sendStatusFrom(
        "1B2C3D4E", sim::objectStatus("client", "0x1B2C3D4E connected",
                                      "client_id=XYZ program=Logger station=Tower local_ptt=1")));
    ASSERT_TRUE(waitFor([&] { return clients().size() == 2; }));
    // The lookup takes a Client and matches only its clientHandle.
    Client other;
    other.clientHandle = "0x1B2C3D4E";
    const auto found = radio->clients().findGuiClientByClientHandle(other);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->station, "Tower");
    EXPECT_EQ(found->program, "Logger");
    EXPECT_TRUE(found->localPtt);

    ASSERT_TRUE(sim->sendStatusFrom("1B2C3D4E",
                                    sim::objectStatus("client", "0x1B2C3D4E disconnected", "")));
    // The disconnected line removes that client and leaves this session's own record.
    ASSERT_TRUE(waitFor([&] { return clients().size() == 1; }));
    EXPECT_EQ(radio->clients().findGuiClientByClientHandle(other), nullptr);
    // The notice of a change comes after the list has changed.
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return sizes.size() >= 3;
    })) << "the third notification";
    // Cancelling first means no handler can push while sizes is read under the lock.
    heard.cancel();
    std::lock_guard lock(mutex);
    // Each change is counted once, with the list already changed: 1 after this client, 2 after the
    // other, 1 after it leaves.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2, 1}));
}

// Every command that carries user text treats it alike: line breaks become blanks, NUL goes and a
// double quote becomes an apostrophe, so the text can start no new command and no new field.
TEST_F(RadioRecordSession, UserTextIsCleanedTheSameWayInEveryCommand) {
    Radio& r = *radio;
    // The length of 20 takes in the literal's terminating NUL as well, so a trailing NUL is
    // removed along with the inner one.
    const std::string typed = std::string("Big \"Gun\"\r\nSta\0tion", 20);
    const std::string clean = "Big 'Gun' Station";
    // The CR LF pair comes out as a single blank. Profile commands put the cleaned name in double
    // quotes; the other commands send it bare.
    expectCommands({
        {[&] { r.clients().cmdSetRadioName(typed); }, {"radio name " + clean}},
        {[&] { r.clients().cmdSetStationName(typed); }, {"client station " + clean}},
        {[&] { r.clients().cmdSetRadioCallSign(typed); }, {"radio callsign " + clean}},
        {[&] { r.clients().cmdBind(typed); }, {"client bind client_id=" + clean}},
        {[&] { r.wideSettings().setRadioName(typed); }, {"radio name " + clean}},
        {[&] { r.wideSettings().setRadioCallsign(typed); }, {"radio callsign " + clean}},
        {[&] { r.wideSettings().setRadioScreenSaver(typed); }, {"radio screensaver " + clean}},
        {[&] { r.wideSettings().setCallSign6700(typed); }, {"6700 callsign " + clean}},
        {[&] { r.transmitSettings().setMicSelection(typed); }, {"mic input " + clean}},
        {[&] { r.clients().connectAsGui(typed); }, {"client gui " + clean}},
        {[&] { r.clients().disconnectClientByHandle(typed); }, {"client disconnect " + clean}},
        {[&] { r.profiles().setCurrentGlobalProfile(typed); },
         {"profile global load \"" + clean + "\""}},
        {[&] { r.profiles().cmdSaveTxProfile(typed); },
         {"profile transmit save \"" + clean + "\""}},
        {[&] { r.profiles().cmdDeleteMicProfile(typed); },
         {"profile mic delete \"" + clean + "\""}},
        {[&] { r.xvtrTnf().cmdSetXvtr("1", "name", typed); }, {"xvtr set 1 name " + clean}},
        {[&] { r.startup().spotCommand(typed); }, {"spot " + clean}},
    });
    // Properties keep the text as typed.
    EXPECT_EQ(radio->radioName(), typed);
    // Only the outgoing command is cleaned; the property still holds the embedded NULs and line
    // breaks.
    EXPECT_EQ(radio->currentGlobalProfile(), typed);
}

TEST_F(RadioRecordSession, AProfileLoadAfterTheConnectionEndedIsAnsweredAsFailed) {
    std::vector<int> results;
    EventSubscription heard =
        radio->events().profileAnswered.subscribe([&](const ProfileAnswer& answer) {
            if (test::profileAnswerName(answer) == "RadioTransmitProfileLoaded") {
                results.push_back(answer.result);
            }
        });
    // The simulated radio answers this exact command with code 0, the result of the first load.
    sim->reply("profile transmit load \"SSB\"", {"0", ""});
    radio->profiles().setCurrentTxProfile("SSB");
    ASSERT_TRUE(waitFor([&] { return results.size() == 1; }));
    // Closing the session from the radio's side ends the connection, and the delegate waits for
    // the disconnected-by-peer state.
    ASSERT_TRUE(sim->closeSession());
    ASSERT_TRUE(waitFor([&] { return delegate->saw(kStateDisconnectedByPeer); }));
    test::LogCapture capture;
    // The same load now has no connection to go out on. It is still answered, with
    // kProfileNotSent, and the refusal is logged.
    radio->profiles().setCurrentTxProfile("SSB");
    ASSERT_TRUE(waitFor([&] { return results.size() == 2; }));
    heard.cancel();
    EXPECT_EQ(results, (std::vector<int>{0, RadioProfileCommands::kProfileNotSent}));
    EXPECT_TRUE(capture.contains("Radio:sendProfileCommand:not sent:[profile transmit load"));
}

}  // namespace
}  // namespace vm
