// The radio's small records on a session without a connection: GUI clients, transverters, notch
// filters, the USB cable and memories, read from their status lines on the session's queue, with
// the main queue drained by the test; the transverter lookups; profile commands that cannot be
// sent.
#include "platform/core/NotificationCenter.h"
#include "radio/Client.h"
#include "radio/Radio.h"
#include "radio/RadioClientCommands.h"
#include "radio/RadioLines.h"
#include "radio/RadioProfileCommands.h"
#include "radio/RadioRecordTables.h"
#include "radio/RadioXvtrTnfCommands.h"
#include "radio/TNF.h"
#include "radio/USBCable.h"
#include "radio/Xvtr.h"
#include "support/LogCapture.h"
#include "support/QueueBarrier.h"

#include "RadioTestSupport.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

namespace vm {
namespace {

using test::LogCapture;
using test::RadioEventRecorder;

// Each test starts with a new detached session for an instance named "Shack", single-client unless
// makeRadio says otherwise.
class RadioRecords : public ::testing::Test {
protected:
    void SetUp() override { radio = makeRadio(false); }
    // multiClient sets supportsMultiDoro, which decides where client-list notices are posted.
    static std::shared_ptr<Radio> makeRadio(bool multiClient, int logLevel = 0) {
        auto instance = std::make_shared<RadioInstance>();
        instance->name = "Shack";
        instance->supportsMultiDoro = multiClient;
        return Radio::createDetached(instance, {}, "velmoraSDR", logLevel);
    }
    // Parses the line on the session's queue and lets the main queue run what it queued.
    void apply(const std::string& line) {
        // The line is parsed on the session's queue, as a received line would be. The main-queue
        // barrier then lets queued notifications run, so checks see both the records and their
        // notices.
        radio->radioRunQueue()->sync([&] { radio->lines().parseRadioStream(line); });
        test::mainQueueBarrier();
    }
    auto clients() const { return test::contents(radio->guiClients()); }
    auto xvtrs() const { return test::contents(radio->xvtrs()); }
    auto tnfs() const { return test::contents(radio->tnfs()); }
    // Keys are read in list order; a record without a key shows as "-".
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (const auto& x : xvtrs()) {
            out.push_back(x->key.value_or("-"));
        }
        return out;
    }

    std::shared_ptr<Radio> radio;
};

TEST(RadioRecordTables, EveryKeyFindsItsOwnRow) {
    // find must return the row itself for each key; if two rows shared a key, at least one of them
    // would find the other row and fail.
    const auto check = [](const auto& table) {
        for (const auto& row : table.rows()) {
            EXPECT_EQ(table.find(row.key), &row) << row.key;
        }
    };
    check(clientRecordTable());
    check(xvtrRecordTable());
    check(tnfRecordTable());
    check(usbCableRecordTable());
    check(memoryRecordTable());
    const auto radio = Radio::createDetached(nullptr, {}, "velmoraSDR", 0);
    // The session's token maps give these words the numbers listed in the tables.
    EXPECT_EQ(radio->clientTokens()->lookup("station"), 7);
    EXPECT_EQ(radio->statusXvtrTokens()->lookup("in_use"), 12);
}

TEST_F(RadioRecords, ClientLinesKeepTheListOfConnectedClients) {
    LogCapture capture;
    // "bogus" is logged and skipped, while every other word on the line is kept.
    apply(
        "S1|client 0x1A2B3C4D connected client_id=ABC program=velmoraSDR station=Shack "
        "local_ptt=1 forced=0 bogus=7");
    // The value T counts as true.
    apply("S1|client 0x55667788 connected program=Logger station=Desk wan_validation_failed=T");
    ASSERT_EQ(clients().size(), 2u);
    const auto first = clients()[0];
    EXPECT_EQ(first->clientHandle, "0x1A2B3C4D");
    EXPECT_EQ(first->clientStatus, "connected");
    EXPECT_EQ(first->clientId, "ABC");
    EXPECT_EQ(first->program, "velmoraSDR");
    EXPECT_EQ(first->station, "Shack");
    EXPECT_TRUE(first->localPtt);
    EXPECT_FALSE(first->forced);
    EXPECT_TRUE(clients()[1]->wanValidationFailed);

    // A second "connected" line replaces the record in its place; the old record keeps its values.
    apply("S1|client 0x1A2B3C4D connected station=Tower");
    ASSERT_EQ(clients().size(), 2u);
    EXPECT_NE(clients()[0], first);
    EXPECT_EQ(clients()[0]->station, "Tower");
    EXPECT_EQ(first->station, "Shack");
    Client wanted;
    wanted.clientHandle = "0x55667788";
    EXPECT_EQ(radio->clients().findGuiClientByClientHandle(wanted), clients()[1]);

    // Five more lines remove one client and each log something without touching the list: an
    // unknown handle, an unknown status, no handle, and no status.
    apply("S1|client 0x1A2B3C4D disconnected");
    apply("S1|client 0x99999999 disconnected");
    apply("S1|client 0x55667788 reconnecting");
    apply("S1|client");
    apply("S1|client 0x55667788");
    ASSERT_EQ(clients().size(), 1u);
    EXPECT_EQ(clients()[0]->clientHandle, "0x55667788");
    EXPECT_EQ(test::loggedLines(capture),
              (std::vector<std::string>{
                  "Radio:parseClientToken:Unrecognized token:[bogus] stringVal:[7]",
                  "parseClientToken:adding client 0x1A2B3C4D",
                  "parseClientToken:adding client 0x55667788",
                  "parseClientToken:removing disconnected client 0x1A2B3C4D",
                  "parseClientToken:disconnected client 0x99999999",
                  "parseClientToken:clientStatusToken:         [reconnecting] ???",
                  "parseClientToken:no client handle",
                  "parseClientToken:no client status",
              }));
}

TEST_F(RadioRecords, TheClientListChangeIsPostedOnTheSessionsQueueOnlyForMultiClientRadios) {
    for (const bool multiClient : {true, false}) {
        // The fixture's session is replaced on each pass, so each mode starts with an empty list.
        radio = makeRadio(multiClient);
        std::vector<bool> onSessionQueue;
        EventSubscription heard = radio->events().guiClientsChanged.subscribe(
            [&] { onSessionQueue.push_back(radio->radioRunQueue()->isCurrent()); });
        apply("S1|client 0x1A2B3C4D connected station=Shack");
        apply("S1|client 0x1A2B3C4D disconnected");
        heard.cancel();
        EXPECT_EQ(clients().size(), 0u);
        // For multi-client radios the add and the removal are each posted on the session's queue;
        // for single-client radios this event never fires.
        const std::vector<bool> expected =
            multiClient ? std::vector<bool>{true, true} : std::vector<bool>{};
        EXPECT_EQ(onSessionQueue, expected) << multiClient;
    }
}

TEST_F(RadioRecords, TransverterLinesReplaceAndRemoveTheRecordOfTheirKey) {
    RadioEventRecorder notes(*radio, {"xvtrAdded"});
    LogCapture capture;
    // "T" becomes 1 and lo_error is scaled by a million, so 0.000150 becomes 150.0. The line has
    // no in_use word, yet the record reads as in use (1).
    apply(
        "S1|xvtr 0 name=2m rf_freq=144.0 if_freq=28.0 lo_error=0.000150 max_power=10.5 "
        "rx_gain=-2 order=0 rx_only=1 is_valid=T preferred=0 two_meter_int=3 bogus=1");
    apply("S1|xvtr 1 name=70cm rf_freq=432.0 in_use=1");
    ASSERT_EQ(keys(), (std::vector<std::string>{"0", "1"}));
    const auto twoMetres = xvtrs()[0];
    EXPECT_EQ(twoMetres->name, "2m");
    EXPECT_DOUBLE_EQ(*twoMetres->rf_freq, 144.0);
    EXPECT_DOUBLE_EQ(*twoMetres->if_freq, 28.0);
    EXPECT_DOUBLE_EQ(*twoMetres->lo_error, 150.0);
    EXPECT_DOUBLE_EQ(*twoMetres->max_power, 10.5);
    EXPECT_DOUBLE_EQ(*twoMetres->rx_gain, -2.0);
    EXPECT_EQ(twoMetres->rx_only, 1);
    EXPECT_EQ(twoMetres->is_valid, 1);
    EXPECT_EQ(twoMetres->preferred, 0);
    EXPECT_DOUBLE_EQ(*twoMetres->two_meter_int, 3.0);
    EXPECT_EQ(twoMetres->in_use, 1);
    EXPECT_EQ(test::loggedLines(capture),
              std::vector<std::string>{"Radio:parseXvtrToken:Unrecognized token:[bogus]"});

    // Keys compare as integers: "00" replaces "0" (the new record goes to the end).
    apply("S1|xvtr 00 name=2m-new rf_freq=144.5");
    ASSERT_EQ(keys(), (std::vector<std::string>{"1", "00"}));
    EXPECT_EQ(xvtrs()[1]->name, "2m-new");
    // in_use=0 removes the record of key 1.
    apply("S1|xvtr 1 in_use=0");
    EXPECT_EQ(keys(), std::vector<std::string>{"00"});

    // Each of the four lines posts xvtrAdded, including the removal. The removal's object carries
    // in_use 0.
    const auto seen = notes.seen();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].object, twoMetres);
    const auto removal = std::static_pointer_cast<Xvtr>(seen[3].object);
    EXPECT_EQ(removal->key, "1");
    EXPECT_EQ(removal->in_use, 0);
}

TEST_F(RadioRecords, TransverterLookups) {
    apply("S1|xvtr 0 rf_freq=144.0");
    apply("S1|xvtr 3 rf_freq=432.0");
    // Keys are read as their leading digits: "03" is 3, and "abc", with no digits, is 0.
    EXPECT_EQ(radio->xvtrTnf().xvtrForKey("03"), xvtrs()[1]);
    EXPECT_EQ(radio->xvtrTnf().xvtrForKey("abc"), xvtrs()[0]);  // no leading digits: key 0
    EXPECT_EQ(radio->xvtrTnf().xvtrForKey("7"), nullptr);
    // Each case picks the record with the nearest rf_freq. For 300 the distances are 156 and 132,
    // so key 3 wins. For 288 both are 144, and key 0, listed first, wins.
    const std::pair<double, const char*> nearest[] = {
        {145.5, "0"}, {200.0, "0"}, {300.0, "3"}, {288.0, "0"}, {1296.0, "3"}};
    for (const auto& [mhz, key] : nearest) {
        ASSERT_TRUE(radio->xvtrTnf().xvtrForFrequency(mhz)) << mhz;
        EXPECT_EQ(radio->xvtrTnf().xvtrForFrequency(mhz)->key, key) << mhz;
    }
    // A session with no transverters finds none at all.
    EXPECT_EQ(makeRadio(false)->xvtrTnf().xvtrForFrequency(145.0), nullptr);
}

TEST_F(RadioRecords, ANotchFilterIsOneRecordUpdatedByItsLines) {
    // The handle is set first so that the session can tell its own tnf lines from other clients'
    // lines.
    radio->radioRunQueue()->sync([&] { radio->lines().parseRadioStream("H2DE0B1A5"); });
    RadioEventRecorder notes(*radio, {"com.velmorasoftware.doro.tnf_created"});
    // A line from another handle is ignored, so no record is made.
    apply("S99|tnf 4 freq=14.1 depth=2 width=0.0001 permanent=1");  // another client's
    EXPECT_TRUE(tnfs().empty());

    // Three lines for filter 4 build one record. Each line changes only the fields it names, and
    // the depth first given on the second line stays.
    apply("S2DE0B1A5|tnf 4 freq=14.1 width=0.0001 permanent=1");
    apply("S2DE0B1A5|tnf 4 freq=14.1 depth=3 width=0.0001 permanent=1");
    apply("S2DE0B1A5|tnf 4 freq=14.2");
    ASSERT_EQ(tnfs().size(), 1u);
    const auto tnf = tnfs()[0];
    EXPECT_EQ(tnf->tnf_id, 4);
    EXPECT_DOUBLE_EQ(tnf->frequency, 14.2);
    EXPECT_EQ(tnf->depth, 3);
    EXPECT_DOUBLE_EQ(tnf->width, 0.0001);
    EXPECT_EQ(tnf->permanent, 1);
    // Only the first line creates the record, so only it posts tnf_created.
    ASSERT_EQ(notes.seen().size(), 1u);
    EXPECT_EQ(notes.seen()[0].object, tnf);

    apply("S2DE0B1A5|tnf 5 freq=7.05");
    ASSERT_EQ(tnfs().size(), 2u);
    // A new filter whose line has no depth is created with depth 0.
    EXPECT_EQ(tnfs()[1]->depth, 0);  // a new filter without depth
    apply("S2DE0B1A5|tnf 6 freq=7.06");
    apply("S2DE0B1A5|tnf 7 freq=7.07");
    // A removal is any line whose words include "removed"; it never updates or adds a filter.
    LogCapture capture;
    // Each removal line ignores any freq on it. The unknown filter 9 is skipped without a log
    // line.
    apply("S2DE0B1A5|tnf 4 removed");
    apply("S2DE0B1A5|tnf 6 removed freq=14.3");
    apply("S2DE0B1A5|tnf 7 freq=14.4 removed");
    apply("S2DE0B1A5|tnf 9 removed");
    ASSERT_EQ(tnfs().size(), 1u);
    EXPECT_EQ(tnfs()[0]->tnf_id, 5);
    EXPECT_DOUBLE_EQ(tnfs()[0]->frequency, 7.05);
    // One notice each for filters 4 to 7; removals post nothing.
    EXPECT_EQ(notes.seen().size(), 4u);
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(RadioRecords, TheUsbCableIsOneRecordWhateverItsHandle) {
    // The session keeps one cable record whatever its handle.
    apply("S1|usb_cable 0x11 type=cat enable=1 name=Rig speed=9600 data_bits=8");
    const auto cable = radio->usbCable();
    ASSERT_TRUE(cable);
    // A second line under a new handle updates the same object. Its handle changes, and any field
    // it does not name keeps its value.
    apply("S1|usb_cable 0x22 speed=19200 parity=none flow_control=");
    EXPECT_EQ(radio->usbCable(), cable);
    EXPECT_EQ(cable->handle(), "0x22");
    EXPECT_EQ(cable->type(), "cat");
    EXPECT_EQ(cable->name(), "Rig");
    EXPECT_EQ(cable->speed(), "19200");
    EXPECT_EQ(cable->data_bits(), "8");
    EXPECT_EQ(cable->parity(), "none");
    // An empty value after "=" sets the field to an empty string.
    EXPECT_EQ(cable->flow_control(), "");
}

TEST_F(RadioRecords, MemoryLinesAreLoggedAndNotKept) {
    // Memory lines are only logged at level 2, so this session is built at that level.
    radio = makeRadio(false, 2);
    LogCapture capture;
    apply("S1|memory 7 owner=K1ABC freq=14.250000 repeater=up mode=USB rf_power=50");
    EXPECT_TRUE(
        capture.contains("Radio:parseMemoryStatusToken:number:[7] owner:[K1ABC] "
                         "freq:[14.250000]"));
    EXPECT_TRUE(capture.contains("Radio:parseMemoryStatusToken:Unrecognized token:[rf_power]"));
    // repeater is a known word and is not logged as unrecognized, even though nothing is kept from
    // the line.
    EXPECT_FALSE(capture.contains("Unrecognized token:[repeater]"));
}

TEST_F(RadioRecords, AProfileCommandThatCannotBeSentIsAnsweredAsFailed) {
    // Each case pairs a profile call with the answer name it posts and the command text its log
    // line shows.
    struct Case {
        std::function<void(Radio&)> call;
        std::string notification;
        std::string command;
    };
    const Case cases[] = {
        {[](Radio& r) { r.profiles().setCurrentGlobalProfile("Contest"); },
         "RadioGlobalProfileLoaded", "profile global load \"Contest\""},
        {[](Radio& r) { r.profiles().setCurrentTxProfile("SSB"); }, "RadioTransmitProfileLoaded",
         "profile transmit load \"SSB\""},
        {[](Radio& r) { r.profiles().setCurrentMicProfile("Desk"); }, "RadioMicProfileLoaded",
         "profile mic load \"Desk\""},
        {[](Radio& r) { r.profiles().cmdSaveGlobalProfile("Contest"); }, "RadioGlobalProfileSaved",
         "profile global save \"Contest\""},
        {[](Radio& r) { r.profiles().cmdNewMicProfile("Desk"); }, "RadioMicProfileSaved",
         "profile mic created \"Desk\""},
    };
    // The session has no connection, so every profile command fails to send. It is still answered
    // once, on the main thread, with kProfileNotSent, and nothing is left waiting for a reply.
    for (const Case& c : cases) {
        LogCapture capture;
        std::vector<int> results;
        EventSubscription heard =
            radio->events().profileAnswered.subscribe([&](const ProfileAnswer& answer) {
                EXPECT_TRUE(isMainThread());
                if (test::profileAnswerName(answer) == c.notification) {
                    results.push_back(answer.result);
                }
            });
        c.call(*radio);
        // This waits until the session's queue has finished the send attempt before the
        // subscription is cancelled.
        test::queueBarrier(radio->radioRunQueue());
        heard.cancel();
        ASSERT_EQ(results.size(), 1u) << c.notification;
        EXPECT_EQ(results[0], RadioProfileCommands::kProfileNotSent);
        EXPECT_TRUE(capture.contains("Radio:sendProfileCommand:not sent:[" + c.command + "]"));
        EXPECT_TRUE(radio->notifyList()->with([](const auto& table) { return table.empty(); }))
            << "nothing waits for a reply";
    }
}

}  // namespace
}  // namespace vm
