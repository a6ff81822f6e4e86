// The line dispatch and the command channel's tables, on a session without a connection: lines are
// handed to parseRadioStream() directly, as the session's queue would.
#include "radio/Radio.h"
#include "radio/RadioCommandChannel.h"
#include "radio/RadioConnection.h"
#include "radio/RadioKeepAlive.h"
#include "radio/RadioLines.h"
#include "radio/RadioStreams.h"
#include "support/LogCapture.h"

#include "RadioTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace vm {
namespace {

using test::LogCapture;
using test::ReplyRecorder;
using test::waitFor;

// Each call builds a new session with no connection, so its handles, tables and pending commands
// start empty; the log level passes straight through, and the tests below use 2 to see debug lines
// that level 1 hides.
std::shared_ptr<Radio> detachedRadio(int logLevel = 0) {
    return Radio::createDetached(nullptr, {}, "velmoraSDR", logLevel);
}

// The first character picks the line kind, and for status lines the word after "|" picks the
// parser. Matching is exact and case-sensitive: a lowercase "s" and a capitalised "Slice" both
// fall through to the unrecognized branches.
TEST(RadioLines, LinesAreDispatchedByTheirFirstCharacterAndStatusType) {
    struct Case {
        std::string line;
        std::string logged;  // empty: nothing is logged
    };
    // Each case pairs one raw line with the single log line it should produce, or with nothing at
    // all.
    const Case cases[] = {
        {"X123", "Radio:parseRadioStream:Unrecognized message type from radio - X123"},
        {"", "Radio:parseRadioStream:Unrecognized message type from radio - "},
        {"s1|radio slices=4",
         "Radio:parseRadioStream:Unrecognized message type from radio - s1|radio slices=4"},
        {"S2DE0B1A5|bogus a=1",
         "Radio:parseStatusType:Unrecognized token:[bogus] payload:[S2DE0B1A5|bogus a=1]"},
        {"S1|Slice 0 in_use=1",
         "Radio:parseStatusType:Unrecognized token:[Slice] payload:[S1|Slice 0 in_use=1]"},
        {"S1|", "Radio:parseStatusType:Unrecognized token:[] payload:[S1|]"},
        {"S1|mixer lineout=1", ""},
        {"S1|gps lat=1.0", ""},
        {"S1|waveform installed_list=", ""},
        // Types whose parsers come with their objects are dropped as unknown ones are, until the
        // objects are attached to the session.
        {"S1|spot index=1",
         "Radio:parseStatusType:Unrecognized token:[spot] payload:[S1|spot index=1]"},
        {"S1|slice 0 in_use=1",
         "Radio:parseStatusType:Unrecognized token:[slice] payload:[S1|slice 0 in_use=1]"},
        {"S1|cwx wpm=20", "Radio:parseStatusType:Unrecognized token:[cwx] payload:[S1|cwx wpm=20]"},
        {"S1|tranmsit rfpower=50", ""},
        {"S1|interlock band 7 acc_txreq_enable=1", ""},
        {"S1|transmit band 7 rfpower=50", ""},
        {"M10000001|Client connected", "Radio:parseMessageType:severity:[0] [Client connected]"},
        {"M31000002|Overtemperature", "Radio:parseMessageType:severity:[1] [Overtemperature]"},
        {"M0A000000|x|y", "Radio:parseMessageType:severity:[2] [x|y]"},
        {"M|", "Radio:parseMessageType:severity:[0] []"},
        {"V1.4.0.0", "Radio:parseVersionType:[V1.4.0.0]"},
        {"R77|0|", ""},  // a reply nobody waits for
    };
    // One session serves every case in table order, so the reply line at the end meets a command
    // table that is still empty.
    const auto radio = detachedRadio();
    for (const auto& c : cases) {
        // A fresh capture per case keeps each line's log apart from the lines before it.
        LogCapture capture;
        radio->lines().parseRadioStream(c.line);
        const auto lines = test::loggedLines(capture);
        if (c.logged.empty()) {
            // gtest streams the message only when the check fails, and then lines is non-empty, so
            // front() is never called on an empty vector.
            EXPECT_TRUE(lines.empty()) << c.line << " logged " << lines.front();
        } else {
            // Exactly one logged line is expected; an extra line from the same parse fails the
            // case.
            EXPECT_EQ(lines, std::vector<std::string>{c.logged}) << c.line;
        }
    }
}

// An object type attached to a session: its status lines, from just after the type word, with
// whether this client sent them; and its step when the session closes.
std::vector<std::string> displayLines;
// This is the parser routed for display status lines. The scanner arrives just past the type word,
// so the remainder starts at "pan" or "waterfall". selfStatus marks lines that carry this
// session's own handle: in the test below, the same handle counts as own only once the H line has
// set it.
void readDisplayLine(Radio& /*radio*/, Scanner& scan, bool selfStatus) {
    displayLines.push_back(std::string(scan.remainder()) + (selfStatus ? " (own)" : ""));
}
// This is passed to createDetached as the attach step. It routes display lines to the parser above
// and registers a closing step, which checks that it runs on the session's run queue.
void attachDisplays(Radio& radio) {
    radio.lines().routeStatus(kStatusDisplay, readDisplayLine);
    radio.whenClosing([](Radio& closing) {
        EXPECT_TRUE(closing.radioRunQueue()->isCurrent());
        displayLines.push_back("closed");
    });
}

TEST(RadioLines, AttachedObjectsGetTheirLinesAndTheirClosingStep) {
    // displayLines is a global shared across tests, so it is emptied before this session writes to
    // it.
    displayLines.clear();
    const auto radio = Radio::createDetached(nullptr, {}, "velmoraSDR", 0, attachDisplays);
    // No H line has arrived yet, so the session has no handle and this line is not marked as its
    // own.
    radio->lines().parseRadioStream("S2DE0B1A5|display pan 0x40000000 center=14.100000");
    // From here on, 2DE0B1A5 is this session's handle.
    radio->lines().parseRadioStream("H2DE0B1A5");
    // The handle now matches, so this line gets " (own)".
    radio->lines().parseRadioStream("S2DE0B1A5|display pan 0x40000000 fps=25");
    // This line carries another handle, so it is never marked own.
    radio->lines().parseRadioStream("S11111111|display waterfall 0x42000000 line_duration=100");
    // Closing runs the step registered in attachDisplays, so "closed" comes after every status
    // line.
    radio->close();
    EXPECT_EQ(displayLines, (std::vector<std::string>{
                                "pan 0x40000000 center=14.100000",
                                "pan 0x40000000 fps=25 (own)",
                                "waterfall 0x42000000 line_duration=100",
                                "closed",
                            }));
    // A session built without the attach step has no route for display lines; routing belongs to
    // each session, not to the process.
    LogCapture capture;
    detachedRadio()->lines().parseRadioStream("S1|display pan 0x40000000 fps=25");
    EXPECT_TRUE(capture.contains("Radio:parseStatusType:Unrecognized token:[display]"));
}

// The H line sets both handles on whichever thread parses it, before it returns. The observers are
// told later, on the main thread.
TEST(RadioLines, HandleLineIsInPlaceAtOnceAndAnnouncedOnTheMainQueue) {
    const auto radio = detachedRadio();
    std::vector<std::string> heard;
    for (const char* key : {"apiHandle", "clientHandle"}) {
        radio->addObserver(key, [&, key](const Change& change) {
            EXPECT_TRUE(isMainThread());
            // value_or("-") makes a cleared handle show as "-" instead of throwing.
            heard.push_back(std::string(key) + "=" +
                            std::any_cast<Text>(change.newValue).value_or("-"));
        });
    }
    // The parse runs on a thread of its own, so the observers can only reach the main thread by
    // being posted there.
    std::thread queue([&] { radio->lines().parseRadioStream("H2DE0B1A5"); });
    queue.join();
    // Both values can be read as soon as join returns, before any main-queue work has run.
    EXPECT_EQ(radio->apiHandle(), "2DE0B1A5");
    // The client handle is the API handle with "0x" in front.
    EXPECT_EQ(radio->clientHandle(), "0x2DE0B1A5");
    // The announcements are queued, so the test polls until both have arrived.
    ASSERT_TRUE(waitFor([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"apiHandle=2DE0B1A5", "clientHandle=0x2DE0B1A5"}));
}

TEST(RadioLines, HandleLineIsLoggedAtDebugLevelTwo) {
    // Level 1 logs neither line and level 2 logs both; the session's log level is the only thing
    // that changes between the two runs.
    for (const int level : {1, 2}) {
        LogCapture capture;
        detachedRadio(level)->lines().parseRadioStream("H2DE0B1A5");
        EXPECT_EQ(capture.contains("Radio:parseHandleType:apiHandle:[2DE0B1A5]"), level == 2);
        EXPECT_EQ(capture.contains("Radio:parseHandleType:clientHandle:[0x2DE0B1A5]"), level == 2);
    }
}

// The version is kept with its leading "V". A repeated, identical line is still announced, so the
// second notification is not filtered as "no change".
TEST(RadioLines, VersionLineIsStoredWholeAndAnnouncedForEveryLine) {
    const auto radio = detachedRadio();
    std::vector<Text> heard;
    radio->addObserver("apiVersion", [&](const Change& change) {
        heard.push_back(std::any_cast<Text>(change.newValue));
    });
    // Until a V line arrives, there is no version at all, not an empty one.
    EXPECT_EQ(radio->apiVersion(), std::nullopt);
    radio->lines().parseRadioStream("V1.4.0.0");
    radio->lines().parseRadioStream("V1.4.0.0");
    ASSERT_TRUE(waitFor([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<Text>{"V1.4.0.0", "V1.4.0.0"}));
}

TEST(RadioLines, ReplyReachesItsReceiverOnceWithTheWholeLine) {
    const auto radio = detachedRadio();
    const auto receiver = std::make_shared<ReplyRecorder>();
    // The returned number is the sequence number the reply must quote; an empty optional would
    // mean the command was not taken.
    const auto seq = radio->commandToRadio("info", receiver);
    ASSERT_TRUE(seq);
    // A reply reads "R<seq>|<code>|<body>", and the receiver is handed the whole line, prefix
    // included.
    const std::string reply = "R" + std::to_string(*seq) + "|0|model=\"DORO-6700\"";
    radio->lines().parseRadioStream(reply);
    // The first reply removes the waiting entry, so the duplicate finds no receiver and is not
    // delivered a second time.
    radio->lines().parseRadioStream(reply);
    EXPECT_EQ(receiver->received(),
              (std::vector<std::pair<std::uint32_t, std::string>>{{*seq, reply}}));
    // No command stays in the wait table once its reply has been handled.
    EXPECT_TRUE(radio->notifyList()->with([](const auto& t) { return t.empty(); }));
}

TEST(RadioLines, ReplyWhoseReceiverIsGoneIsConsumed) {
    const auto radio = detachedRadio();
    auto receiver = std::make_shared<ReplyRecorder>();
    // The command is registered while its receiver is alive; the receiver is then dropped before
    // the reply arrives.
    const auto seq = radio->commandToRadio("display pan rfgain_info 0x40000000", receiver);
    receiver.reset();
    LogCapture capture;
    // The reply still clears the entry, and it logs nothing, not even an unrecognized-reply line.
    radio->lines().parseRadioStream("R" + std::to_string(*seq) + "|0|0,8,16");
    EXPECT_TRUE(radio->notifyList()->with([](const auto& t) { return t.empty(); }));
    EXPECT_TRUE(test::loggedLines(capture).empty());
}

TEST(RadioLines, RadioCallbackGetsTheReplyWhateverItsCode) {
    const auto radio = detachedRadio();
    // This path registers a member callback on the keep-alive object instead of a receiver object.
    const auto seq = radio->commands().commandToRadio(
        "ping", replyTo<&RadioKeepAlive::pingResponseCallback>(radio->keepAlive()));
    ASSERT_TRUE(seq);
    EXPECT_EQ(radio->lastPingRxtime(), std::nullopt);
    // The code 50000015 is non-zero, and the callback still runs; the ping time set afterwards
    // shows it was called.
    radio->lines().parseRadioStream("R" + std::to_string(*seq) + "|50000015|");
    EXPECT_TRUE(radio->lastPingRxtime().has_value());
    // A callback command is held in two tables, and the reply clears it from both.
    EXPECT_TRUE(radio->responseCallbacks()->with([](const auto& t) { return t.empty(); }));
    EXPECT_TRUE(radio->notifyList()->with([](const auto& t) { return t.empty(); }));
}

// Three commands wait here: one with a recorder, one with a callback, and one whose receiver is
// the command channel itself. The channel has no callback for its own number, so it logs "selector
// NULL" and then every pending key.
TEST(RadioLines, RadioAsReceiverWithoutCallbackLogsThePendingKeys) {
    const auto radio = detachedRadio();
    const auto waiting = radio->commandToRadio("ant list", std::make_shared<ReplyRecorder>());
    const auto callback = radio->commands().commandToRadio(
        "ping", replyTo<&RadioKeepAlive::pingResponseCallback>(radio->keepAlive()));
    const auto seq = radio->commandToRadio(
        "version", std::shared_ptr<RadioCommandChannel>(radio, &radio->commands()));
    LogCapture capture;
    radio->lines().parseRadioStream("R" + std::to_string(*seq) + "|0|");
    // The key of the reply being handled is no longer listed; the other two still wait.
    auto lines = test::loggedLines(capture);
    // Four lines: the selector line, the callback command listed once as a callback key and once
    // as a waiting key, and the recorder's command.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              fmt::format("Radio:radioCommandResponse: selector NULL - seqNum = {}  key = {}", *seq,
                          *seq));
    // The keys are compared as a set, so the order in which the tables are listed is not part of
    // the check.
    EXPECT_EQ(std::set<std::string>(lines.begin() + 1, lines.end()),
              (std::set<std::string>{fmt::format("Radio:  Callback key: {}", *callback),
                                     fmt::format("Radio:  Waiting key: {}", *callback),
                                     fmt::format("Radio:  Waiting key: {}", *waiting)}));
}

// Sequence numbers come from one counter for the whole process. b follows a even though it goes
// through the callback path, and c on a second session follows b.
TEST(RadioCommands, SequenceNumbersAreProcessWideAndConsecutive) {
    const auto first = detachedRadio();
    const auto a = first->commandToRadio("info", std::make_shared<ReplyRecorder>());
    const auto b = first->commands().commandToRadio(
        "version", replyTo<&RadioKeepAlive::pingResponseCallback>(first->keepAlive()));
    const auto second = detachedRadio();
    const auto c = second->commandToRadio("info", std::make_shared<ReplyRecorder>());
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(*b, *a + 1);
    EXPECT_EQ(*c, *b + 1);
}

TEST(RadioCommands, CommandsThatWouldInjectALineAreRefused) {
    const auto radio = detachedRadio();
    const auto before = radio->commandToRadio("info", std::make_shared<ReplyRecorder>());
    // Each command carries a CR, an LF or a NUL. The log shows it with the control character
    // escaped. The six-character length keeps the NUL, which the C-string constructor would cut
    // off.
    const std::pair<std::string, std::string> cases[] = {
        {"slice tune 0 14.1\nradio reboot", "slice tune 0 14.1\\nradio reboot"},
        {"info\r", "info\\r"},
        {std::string("info\0x", 6), "info\\0x"},
    };
    // Every one of the three entry points refuses the text, and each refusal logs one line, so
    // each case ends with exactly three lines.
    for (const auto& [command, shown] : cases) {
        LogCapture capture;
        EXPECT_FALSE(radio->commandToRadio(command, std::make_shared<ReplyRecorder>()));
        EXPECT_FALSE(radio->commands().commandToRadio(
            command, replyTo<&RadioKeepAlive::pingResponseCallback>(radio->keepAlive())));
        // This overload takes no receiver and returns nothing to check, so only its log line
        // counts.
        radio->commandToRadio(command);
        EXPECT_EQ(test::loggedLines(capture).size(), 3u);
        EXPECT_TRUE(capture.contains(
            "Radio:commandToRadio:Refused command containing CR, LF or NUL:[" + shown + "]"));
    }
    const auto after = radio->commandToRadio("info", std::make_shared<ReplyRecorder>());
    // A refused command takes no sequence number, so the counter only moves for "info" before and
    // "info" after.
    EXPECT_EQ(*after, *before + 1) << "a refused command takes no number";
    // Only the two "info" commands are waiting; nothing refused was entered into the table.
    EXPECT_EQ(radio->notifyList()->with([](const auto& t) { return t.size(); }), 2u);
}

// At level 2 a command is logged in its wire form, "c<seq>|<text>". Ping is left out so that
// keep-alive traffic does not flood the log.
TEST(RadioCommands, CommandsAreLoggedAtDebugLevelTwoExceptPing) {
    for (const int level : {1, 2}) {
        const auto radio = detachedRadio(level);
        LogCapture capture;
        const auto seq = radio->commandToRadio("info", std::make_shared<ReplyRecorder>());
        radio->commandToRadio("ping");
        const auto lines = test::loggedLines(capture);
        if (level == 2) {
            EXPECT_EQ(lines, std::vector<std::string>{fmt::format("Radio:->c{}|info", *seq)});
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

TEST(RadioLines, ReceivedBytesBecomeOneLine) {
    // lineFromData drops leading NULs, cuts at the first LF and keeps only the first line; text
    // without an LF is kept whole. Bytes that are not valid UTF-8, such as a leading "\xff\xfe",
    // give an empty line, while multi-byte UTF-8 such as "\xc3\xa9" survives. The lengths given to
    // std::string keep the embedded NULs.
    const std::pair<std::string, std::string> cases[] = {
        {"S1|radio slices=4\n", "S1|radio slices=4"},
        {std::string("\0\0R5|0|\n", 8), "R5|0|"},
        {"V1.4\nH12\n", "V1.4"},
        {"no line feed", "no line feed"},
        {"\xff\xfeS1|radio\n", ""},
        {std::string("\0\0\0", 3), ""},
        {"", ""},
        {"\xc3\xa9t\xc3\xa9\n", "\xc3\xa9t\xc3\xa9"},
    };
    for (const auto& [data, line] : cases) {
        EXPECT_EQ(RadioConnection::lineFromData(data), line);
    }
}

TEST(RadioStreamIds, AnyWrittenFormBecomesTheCanonicalKey) {
    // reformatStreamId never fails. It skips any leading "#" and a "0x" or "0X", reads hex digits
    // up to the first other character, and prints eight uppercase digits. For example, "1fz9"
    // stops at "z" and becomes 0x0000001F. No digits at all gives 0, and the nine-digit
    // "123456789" is clamped to 0xFFFFFFFF.
    const std::pair<const char*, const char*> cases[] = {
        {"40000000", "0x40000000"},  {"0x40000000", "0x40000000"}, {"#40000000", "0x40000000"},
        {"a", "0x0000000A"},         {"0X4000000a", "0x4000000A"}, {"##0x1f", "0x0000001F"},
        {"1fz9", "0x0000001F"},      {"zz", "0x00000000"},         {"", "0x00000000"},
        {"123456789", "0xFFFFFFFF"}, {"ffffffff", "0xFFFFFFFF"},
    };
    for (const auto& [text, key] : cases) {
        EXPECT_EQ(RadioStreams::reformatStreamId(text), key) << text;
    }
}

TEST(RadioStreamIds, AWrittenIdBecomesTheCanonicalKeyAndOtherTextNone) {
    // wholeStreamId accepts only text that is entirely hex digits, at most eight of them, with an
    // optional "0x". A "#", trailing junk, an empty string, a bare "0x" or nine digits all give no
    // key.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"40000000", "0x40000000"},   {"0x40000000", "0x40000000"}, {"a", "0x0000000A"},
        {"0X4000000a", "0x4000000A"}, {"ffffffff", "0xFFFFFFFF"},   {"#40000000", std::nullopt},
        {"##0x1f", std::nullopt},     {"1fz9", std::nullopt},       {"zz", std::nullopt},
        {"", std::nullopt},           {"0x", std::nullopt},         {"123456789", std::nullopt},
    };
    for (const auto& [text, key] : cases) {
        EXPECT_EQ(RadioStreams::wholeStreamId(text), key) << text;
    }
    // intFromHexString accepts the "#" and "0x" prefixes together.
    EXPECT_EQ(RadioStreams::intFromHexString("#0x40000000"), 0x40000000u);
    // The number is printed as eight uppercase digits behind "0x".
    EXPECT_EQ(RadioStreams::hexStringFormatFromInt(0x2a), "0x0000002A");
}

}  // namespace
}  // namespace vm
