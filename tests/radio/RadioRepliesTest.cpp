// The Radio's reply callbacks, fed reply lines directly: identity, versions, lists, the GUI
// binding result and the saved client id, the profile notifications, and the client lookup.
#include "platform/core/Defaults.h"
#include "platform/core/NotificationCenter.h"
#include "radio/Client.h"
#include "radio/Radio.h"
#include "radio/RadioClientCommands.h"
#include "radio/RadioConnection.h"
#include "radio/RadioProfileCommands.h"
#include "radio/RadioStartup.h"
#include "radio/RadioStreams.h"
#include "radio/RadioXvtrTnfCommands.h"
#include "radio/ReplyLine.h"
#include "support/LogCapture.h"

#include "RadioTestSupport.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

using test::LogCapture;

// Builds a Radio with no connection. Its record carries the serial number behind the client-id key
// and V3 support, and edit may change the record first. The delegate and log level are passed
// through unchanged.
std::shared_ptr<Radio> detachedRadio(const std::function<void(RadioInstance&)>& edit = {},
                                     std::weak_ptr<RadioDelegate> delegate = {}, int logLevel = 0) {
    auto instance = std::make_shared<RadioInstance>();
    instance->serialNum = "0610-1122-6700-4321";
    instance->supportsV3_API = true;
    if (edit) {
        edit(*instance);
    }
    return Radio::createDetached(instance, std::move(delegate), "test", logLevel);
}

// Reply callbacks hand their results to the main queue, so tests run it to completion before
// reading the getters.
void drainMain() { DispatchQueue::drainMain(); }

TEST(RadioReplies, InfoReplyFillsTheIdentityWithoutQuotes) {
    const auto radio = detachedRadio();
    // Replies take the form R<sequence>|<code>|<body>. Body values lose their surrounding quotes,
    // and a token with no "=", such as lonely, causes no failure.
    radio->startup().infoResponseCallback(
        "R3|0|model=\"DORO-6700\",chassis_serial=\"1234\",name=\"Shack Radio\",callsign=\"N0CALL\","
        "screensaver=name,atu_present=1,lonely");
    drainMain();
    EXPECT_EQ(radio->radioModel(), "DORO-6700");
    EXPECT_EQ(radio->radioName(), "Shack Radio");
    EXPECT_EQ(radio->radioCallsign(), "N0CALL");
    EXPECT_EQ(radio->radioScreenSaver(), "name");
    EXPECT_EQ(radio->atuPresent(), 1);

    // A nonzero code makes the whole reply ignored, so the name keeps its earlier value.
    radio->startup().infoResponseCallback("R4|50000015|name=Other");
    drainMain();
    EXPECT_EQ(radio->radioName(), "Shack Radio");
}

TEST(RadioReplies, VersionReplyFillsKnownFieldsAndLogsTheRest) {
    LogCapture capture;
    const auto radio = detachedRadio();
    // Tokens are split on "#" into key=value pairs. Radio-API is not a known key and produces
    // exactly one log line; the trailing "##" adds none.
    radio->startup().versionResponseCallback(
        "R5|0|DoroSDR-MB=3.2.31#PSoC-MBTRX=3.03#FPGA-MB=1.2#Radio-API=1.4.0.0##");
    drainMain();
    EXPECT_EQ(radio->doroSdrVersion(), "3.2.31");
    EXPECT_EQ(radio->psocMbtrxVersion(), "3.03");
    EXPECT_EQ(radio->fpgaMbVersion(), "1.2");
    // A field with no token in the reply stays an empty optional.
    EXPECT_FALSE(radio->psocMbPa100Version());
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{
                  "Radio:versionResponseCallback:Unrecognized token:[Radio-API] value:[1.4.0.0]"});

    // Text without "=" or with empty parts ends the loop without hanging.
    radio->startup().versionResponseCallback("R6|0|garbage");
    // Leading empty tokens are skipped and parsing goes on: the final FPGA-MB= reaches its field
    // and replaces 1.2 with an empty text.
    radio->startup().versionResponseCallback("R7|0|=#=x#FPGA-MB=");
    drainMain();
    EXPECT_EQ(radio->fpgaMbVersion(), "");
}

TEST(RadioReplies, ListRepliesNeedExactlyThreePartsAndCodeZero) {
    const auto radio = detachedRadio();
    radio->startup().antListResponseCallback("R8|0|ANT1,ANT2,RX_A");
    radio->startup().micListResponseCallback("R9|0|MIC,BAL");
    drainMain();
    EXPECT_EQ(radio->antList(), (TextList{"ANT1", "ANT2", "RX_A"}));
    EXPECT_EQ(radio->micList(), (TextList{"MIC", "BAL"}));

    // These replies are rejected: one has four parts, one has a nonzero code, and one has only two
    // parts. Both lists keep the values from the replies above.
    radio->startup().antListResponseCallback("R10|0|ANT1|extra");
    radio->startup().antListResponseCallback("R11|5000002D|ANT9");
    radio->startup().micListResponseCallback("R12|0");
    drainMain();
    EXPECT_EQ(radio->antList(), (TextList{"ANT1", "ANT2", "RX_A"}));
    EXPECT_EQ(radio->micList(), (TextList{"MIC", "BAL"}));
}

// Reply codes are the radio's hexadecimal error numbers: a code starting with a letter is an
// error, not a zero, and a code that does not read at all is no success either.
TEST(RadioReplies, OnlyACodeThatReadsAsHexadecimalZeroSucceeds) {
    struct Case {
        const char* code;
        bool succeeds;
    };
    const Case cases[] = {{"0", true},         {"00000000", true},  {"50000015", false},
                          {"E2000048", false}, {"e2000048", false}, {"", false},
                          {"garbage", false}};
    // Each case uses a fresh radio, so a list or name left by an earlier successful case cannot
    // make a failing case look successful.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The shared splitReply/replySucceeded verdict is checked against what the list and info
        // callbacks actually do. Lowercase e2000048 fails just as uppercase does.
        EXPECT_EQ(replySucceeded(splitReply(std::string("R7|") + c.code + "|x")), c.succeeds);
        const auto radio = detachedRadio();
        radio->startup().antListResponseCallback(std::string("R8|") + c.code + "|ANT1,ANT2");
        radio->startup().infoResponseCallback(std::string("R9|") + c.code + "|name=Shack");
        drainMain();
        EXPECT_EQ(radio->antList() == (TextList{"ANT1", "ANT2"}), c.succeeds);
        EXPECT_EQ(radio->radioName() == "Shack", c.succeeds);
    }
}

TEST(RadioReplies, GuiBindingSetsTheStateAndSavesTheClientIdOfV3Radios) {
    struct Case {
        const char* what;
        std::function<void(RadioInstance&)> edit;
        std::string reply;
        std::uint32_t state;
        std::optional<std::string> saved;
    };
    // The client-id key is "client_" followed by the serial number that detachedRadio sets.
    const std::string key = "client_0610-1122-6700-4321";
    const Case cases[] = {
        {"V3 radio", {}, "R1|0|6F1B2C3D-4E5F rest", kStateConnectedAsGui, "6F1B2C3D-4E5F"},
        {"older radio", [](RadioInstance& r) { r.supportsV3_API = false; }, "R1|0|6F1B2C3D",
         kStateConnectedAsGui, std::nullopt},
        {"no serial number", [](RadioInstance& r) { r.serialNum = ""; }, "R1|0|6F1B2C3D",
         kStateConnectedAsGui, std::nullopt},
        {"no id in the reply", {}, "R1|0|", kStateConnectedAsGui, std::nullopt},
        {"refused", {}, "R1|50000035|", kStateTooManyGuiClients, std::nullopt},
        {"code must be exactly 0", {}, "R1|00|6F1B2C3D", kStateTooManyGuiClients, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The key is removed first, so an id saved by an earlier case cannot pass as this case's
        // save.
        Defaults::standard().remove(key);
        const auto recorder = std::make_shared<test::StateRecorder>();
        const auto radio = detachedRadio(c.edit, recorder);
        radio->clients().isGuiCallback(c.reply);
        // The connection state is already set when isGuiCallback returns; the delegate hears of it
        // only later, which is why the next line waits.
        EXPECT_EQ(radio->connection().radioConnectionState(), c.state);
        ASSERT_TRUE(test::waitFor([&] { return !recorder->states.empty(); }));
        EXPECT_EQ(recorder->states, std::vector<std::uint32_t>{c.state});
        EXPECT_EQ(Defaults::standard().stringForKey(key), c.saved);
    }
    EXPECT_EQ(detachedRadio()->clients().clientIdPrefsKey(), key);
    // Without a serial number the key is empty.
    EXPECT_EQ(
        detachedRadio([](RadioInstance& r) { r.serialNum.reset(); })->clients().clientIdPrefsKey(),
        "");
}

TEST(RadioReplies, ProfileRepliesPostTheirNotificationWithTheResult) {
    // Log level 2 is passed so that each callback's log line is expected in the capture.
    const auto radio = detachedRadio({}, {}, 2);
    struct Case {
        // A table of member pointers runs the same checks on all six load and save callbacks.
        void (RadioProfileCommands::*callback)(const std::string&);
        const char* notification;
        const char* logged;
    };
    const Case cases[] = {
        {&RadioProfileCommands::globalProfileLoadCallback, "RadioGlobalProfileLoaded",
         "Radio:globalProfileLoadCallback"},
        {&RadioProfileCommands::globalProfileSaveCallback, "RadioGlobalProfileSaved",
         "Radio:globalProfileSaveCallback"},
        {&RadioProfileCommands::transmitProfileLoadCallback, "RadioTransmitProfileLoaded",
         "Radio:transmitProfileLoadCallback"},
        {&RadioProfileCommands::transmitProfileSaveCallback, "RadioTransmitProfileSaved",
         "Radio:transmitProfileSaveCallback"},
        {&RadioProfileCommands::micProfileLoadCallback, "RadioMicProfileLoaded",
         "Radio:micProfileLoadCallback"},
        {&RadioProfileCommands::micProfileSaveCallback, "RadioMicProfileSaved",
         "Radio:micProfileSaveCallback"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notification);
        std::vector<ProfileAnswer> seen;
        // Each case subscribes its own handler and cancels it after draining, so a later case's
        // answers are never counted here.
        EventSubscription heard =
            radio->events().profileAnswered.subscribe([&](const ProfileAnswer& answer) {
                EXPECT_EQ(test::profileAnswerName(answer), c.notification);
                seen.push_back(answer);
            });
        LogCapture capture;
        (radio->profiles().*c.callback)("R2|0|");
        (radio->profiles().*c.callback)("R3|31|");
        (radio->profiles().*c.callback)("R4|E2000048|");
        EXPECT_TRUE(seen.empty());  // told on the main queue
        drainMain();
        heard.cancel();
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].result, 0);
        // Code 31 arrives as the number 31, while E2000048 is only required to give some nonzero
        // result.
        EXPECT_EQ(seen[1].result, 31);
        EXPECT_NE(seen[2].result, 0);
        EXPECT_TRUE(capture.contains(c.logged));
    }
}

TEST(RadioReplies, RepliesThatAreOnlyLogged) {
    const auto radio = detachedRadio({}, {}, 2);
    LogCapture capture;
    // In the expected lines, some callbacks log the handle or the error code and others echo the
    // whole reply. The successful remote-audio-stream reply logs nothing at all.
    radio->clients().radioBindCallback("R1|0|0x5A3C1F07");
    radio->clients().radioBindCallback("R2|5000002C|");
    radio->streams().newRemoteAudioStreamCallback("R3|0|0x04000008");
    radio->streams().newRemoteAudioStreamCallback("R4|50000016|");
    radio->streams().removeRemoteAudioStreamCallback("R5|5000001A|");
    radio->clients().radioNameCallback("R6|0|");
    radio->clients().disconnectChangeCallback("R7|0|");
    radio->startup().wanSetPortsResponseCallback("R8|0|");
    radio->xvtrTnf().xvtrChangeCallback("R9|0|");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "radioBindCallback:bound client handle:[0x5A3C1F07]",
                                   "radioBindCallback:error:[5000002C]",
                                   "newRemoteAudioStreamCallback:errorNumAsString:[50000016]",
                                   "removeRemoteAudioStreamCallback:errorNumAsString:[5000001A]",
                                   "radioNameCallback:[R6|0|]",
                                   "Radio:disconnectChangeCallback:cmdResponse:[R7|0|]",
                                   "wanSetPortsResponseCallback:cmdResponse:[R8|0|]",
                                   "Radio:xvtrChangeCallback:cmdResponse:[R9|0|]",
                               }));
}

TEST(RadioGuiClients, LookupByHandleFindsTheFirstNonEmptyMatch) {
    const auto radio = detachedRadio();
    // Makes a client with the given handle, which may be absent, and a station label so matches
    // can be told apart.
    auto client = [](std::optional<std::string> handle, std::string station) {
        auto c = std::make_shared<Client>();
        c->clientHandle = std::move(handle);
        c->station = std::move(station);
        return c;
    };
    const auto first = client("0x1234ABCD", "first");
    // The list is replaced through with, with entries that have no handle or an empty one placed
    // before two clients sharing the same handle.
    radio->guiClients()->with([&](auto& clients) {
        clients = {client(std::nullopt, "none"), client("", "empty"), first,
                   client("0x1234ABCD", "second")};
    });
    Client wanted;
    wanted.clientHandle = "0x1234ABCD";
    // Entries with no handle or an empty one are passed over, and the first of the two matches is
    // returned, not "second".
    EXPECT_EQ(radio->clients().findGuiClientByClientHandle(wanted), first);
    // An empty or absent wanted handle finds nothing, even though the list holds a client with an
    // empty handle.
    wanted.clientHandle = "";
    EXPECT_EQ(radio->clients().findGuiClientByClientHandle(wanted), nullptr);
    wanted.clientHandle.reset();
    EXPECT_EQ(radio->clients().findGuiClientByClientHandle(wanted), nullptr);
    wanted.clientHandle = "0x00000001";
    EXPECT_EQ(radio->clients().findGuiClientByClientHandle(wanted), nullptr);
}

}  // namespace
}  // namespace vm
