// The controller's timers as a room: the activity light's blinks from the heartbeat and from the
// radio's pings, the quick recorder's times with a connected radio, the VOX blink on the transmit
// button, the panadapter views' heartbeat a third of a second later, and the debug log's size
// notice. Dispatch time is moved by the tests, so nothing waits on the wall clock.
#include "app/panels/TransmitState.h"
#include "app/shell/AppTimers.h"
#include "app/shell/PanViewsHeartBeat.h"
#include "objects/Slice.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/UserNotice.h"
#include "radio/Radio.h"
#include "session/ClientSession.h"
#include "session/SessionRadioReports.h"
#include "support/LogCapture.h"
#include "support/QueueBarrier.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

namespace vm {
namespace {

using namespace std::chrono_literals;

// A solid 8 x 8 image of one colour. The tests compare the light's image with these by value, so
// each bulb needs a colour of its own.
QImage bulb(Qt::GlobalColor colour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// One object serves as the transmit state, the pan views' heartbeat receiver and the user-notice
// sink, which is why make() passes host three times. Its fields record what the timers tell it.
struct TimersHost : TransmitState, PanViewsHeartBeat, UserNotice {
    bool transmitting = false;
    int seconds = 0, minutes = 0, quickRecords = 0;
    std::vector<bool> panHeartBeats;
    std::vector<std::string> notices;

    // The ping test sets this flag to switch the pinged light from green to red.
    bool inTransmit() const override { return transmitting; }
    bool tuneInProgress() const override { return false; }
    void panViewsHeartBeat(bool isConnected) override { panHeartBeats.push_back(isConnected); }
    void show(const std::string& title, const std::string& text) override {
        notices.push_back(title + ": " + text);
    }
};

class AppTimersTest : public ::testing::Test {
protected:
    // The timers with a step of each kind that counts its runs.
    std::shared_ptr<AppTimers> make() {
        auto timers = AppTimers::create(light, transmit, bulbs, logFile, DispatchQueue::main(),
                                        session, host, host, host);
        // The steps capture a raw pointer, so they do not extend the host's lifetime. The
        // fixture's host outlives the timers, which each test holds locally.
        TimersHost* counts = host.get();
        // Each kind of tick has its own counter: seconds, quickRecords for the tick that runs each
        // second while following, and minutes.
        timers->onTick(AppTimers::Tick::eachSecond, [counts] { ++counts->seconds; });
        timers->onTick(AppTimers::Tick::eachSecondWhileFollowing,
                       [counts] { ++counts->quickRecords; });
        timers->onTick(AppTimers::Tick::eachMinute, [counts] { ++counts->minutes; });
        return timers;
    }
    QImage shown() const { return light.image(); }

    // The aggregate takes the bulbs in the order green, grey, yellow, red. The tests name them as
    // bulbs.yellow, bulbs.grey and so on.
    const AppTimers::Bulbs bulbs{bulb(Qt::green), bulb(Qt::gray), bulb(Qt::yellow), bulb(Qt::red)};
    // ALogOverTheLimitIsLoggedAndTheUserTold creates and resizes this file to drive the size
    // check.
    const std::filesystem::path logFile =
        std::filesystem::path(std::getenv("HOME")) / "debug_log.txt";
    // The activity light's image stays null until a blink sets it, and the tests check that with
    // isNull().
    ImageButton light;
    ImageButton transmit;
    // A radio bound as this client's GUI, or none; an active slice, or none.
    void setSession(bool connected, bool active) {
        // With connected false, the session is opened with no radio and connection state 0.
        session->open(connected ? Radio::createDetached(nullptr, {}, "velmoraSDR", 0) : nullptr);
        session->setConnectionState(connected ? int(kStateConnectedAsGui) : 0);
        // The radio's reports told to the session, as the session controller has them.
        reports = std::make_unique<SessionRadioReports>(session, session->radio());
        // Iterates over a copy because removeSlice changes the session's own list.
        for (const auto& listed : std::vector(session->slices())) {
            session->removeSlice(listed->thisSliceNumber());
        }
        // When active, the session ends with exactly one slice, and that slice is active.
        if (active) {
            session->addSlice(Slice::create(nullptr, 0));
            session->slices().back()->sliceActive.set(true);
        }
    }

    // The open radio has VOX on.
    void setVox() {
        session->open(Radio::createDetached(nullptr, {}, "velmoraSDR", 0));
        session->radio()->voxEnabled.store(1);
    }

    // The open radio answers a keep-alive ping.
    void ping() { session->radio()->events().pingAnswered.tell(); }

    std::shared_ptr<ClientSession> session = std::make_shared<ClientSession>();
    std::unique_ptr<SessionRadioReports> reports;
    std::shared_ptr<TimersHost> host = std::make_shared<TimersHost>();
};

// blinksYellow is the expected outcome for the given connection and slice state.
struct BeatCase {
    const char* name;
    bool connected, active;
    bool blinksYellow;
};
// Makes gtest print the case's name rather than its bytes in failure messages.
void PrintTo(const BeatCase& c, std::ostream* os) { *os << c.name; }

class HeartBeat : public AppTimersTest, public ::testing::WithParamInterface<BeatCase> {};

TEST_P(HeartBeat, BlinksYellowUnlessARadioFollowsAnActiveSlice) {
    const BeatCase& c = GetParam();
    setSession(c.connected, c.active);
    const auto timers = make();
    // A single heartbeat is called directly, so each counter can be checked against exactly one
    // tick.
    timers->heartBeatTimer();
    test::mainQueueBarrier();
    EXPECT_EQ(host->seconds, 1);
    EXPECT_EQ(shown() == bulbs.yellow, c.blinksYellow);
    // The quick recorder's step runs only in the case that does not blink yellow, which is a
    // connected radio with an active slice.
    EXPECT_EQ(host->quickRecords, c.blinksYellow ? 0 : 1);
    EXPECT_TRUE(host->panHeartBeats.empty()) << "the views beat a third of a second later";

    // 330 ms covers the pan views' delay of a third of a second.
    test::advanceBarrier(DispatchQueue::main(), 330ms);
    // Tasks that fall due together may reach the main queue in either order.
    EXPECT_TRUE(runMainUntil([&] { return !host->panHeartBeats.empty(); }));
    EXPECT_EQ(host->panHeartBeats, std::vector<bool>{c.connected});
    if (c.blinksYellow) {
        EXPECT_TRUE(runMainUntil([&] { return shown() == bulbs.grey; }))
            << "the bulb goes grey 0.25 s after the blink";
    } else {
        EXPECT_TRUE(shown().isNull());
    }
}

// Of the three cases, only a connected radio with an active slice avoids the yellow blink.
INSTANTIATE_TEST_SUITE_P(Light, HeartBeat,
                         ::testing::Values(BeatCase{"NoRadio", false, false, true},
                                           BeatCase{"RadioWithoutActiveSlice", true, false, true},
                                           BeatCase{"RadioWithActiveSlice", true, true, false}),
                         [](const ::testing::TestParamInfo<BeatCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(AppTimersTest, StartedTheLightFollowsThePingsGreenOrRedWhileTransmitting) {
    setSession(true, true);
    const auto timers = make();
    timers->start();
    // runMainUntil is needed even though the tick comes at once, because start() queues it on the
    // main queue.
    ASSERT_TRUE(runMainUntil([&] { return host->seconds == 1; }))
        << "the heartbeat's first tick comes at once";
    EXPECT_EQ(host->minutes, 0);

    ping();
    EXPECT_TRUE(runMainUntil([&] { return shown() == bulbs.green; }));
    host->transmitting = true;
    ping();
    EXPECT_TRUE(runMainUntil([&] { return shown() == bulbs.red; }));

    test::advanceBarrier(DispatchQueue::main(), 6s);
    EXPECT_TRUE(runMainUntil([&] { return host->minutes == 1; }))
        << "the minute's first tick comes 6 s after launch";
}

// Trace: t=0, VOX off, MOX. t=1 s, VOX set, still MOX. t=2 s, VOX, which holds at 2.5 s and
// reverts by 3 s. A beat at 3 s shows MOX, one at 4 s shows VOX, so the label alternates each
// second.
TEST_F(AppTimersTest, WithVoxOnTheTransmitButtonReadsVoxOneSecondInTwo) {
    transmit.setText(QStringLiteral("MOX"));
    const auto timers = make();
    const auto beat = [&] {
        timers->heartBeatTimer();
        return transmit.text();
    };
    EXPECT_EQ(beat(), "MOX") << "VOX off";
    test::advanceBarrier(DispatchQueue::main(), 1s);
    setVox();
    EXPECT_EQ(beat(), "MOX") << "a second after the last look";
    test::advanceBarrier(DispatchQueue::main(), 1s);
    EXPECT_EQ(beat(), "VOX") << "two seconds after it";
    test::advanceBarrier(DispatchQueue::main(), 500ms);
    EXPECT_EQ(transmit.text(), "VOX");
    test::advanceBarrier(DispatchQueue::main(), 500ms);
    EXPECT_TRUE(runMainUntil([&] { return transmit.text() == "MOX"; })) << "after one second";
    EXPECT_EQ(beat(), "MOX");
    test::advanceBarrier(DispatchQueue::main(), 1s);
    EXPECT_EQ(beat(), "VOX");
}

TEST_F(AppTimersTest, TheLightIsLeftAloneOnceTheRoomIsGone) {
    setSession(true, true);
    auto timers = make();
    timers->start();
    // This drops the test's only handle. The tick that start() queued, the ping and two seconds of
    // dispatch time afterwards then change neither the light nor the seconds count.
    timers.reset();
    ping();
    test::mainQueueBarrier();
    test::advanceBarrier(DispatchQueue::main(), 2s);
    EXPECT_TRUE(shown().isNull());
    EXPECT_EQ(host->seconds, 0);
}

TEST(DebugLogSizeNotice, TellsOnlyAboveTenMillionBytes) {
    // Exactly 10,000,000 bytes gives no notice, because the limit is exclusive.
    EXPECT_FALSE(AppTimers::debugLogSizeNotice(10'000'000));
    // 12,345,678 bytes reads as 12345 kb, a truncated division by 1000, and as 12.35 MB, rounded
    // to two decimals.
    const std::optional<AppTimers::Notice> notice = AppTimers::debugLogSizeNotice(12'345'678);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->logLine, "checkDebugLogSize:debug log file 12345 kb");
    EXPECT_EQ(notice->title, "Debug Log");
    EXPECT_EQ(notice->text, "The Debug Log has grown larger than 12.35 MB");
}

TEST_F(AppTimersTest, ALogOverTheLimitIsLoggedAndTheUserTold) {
    test::LogCapture log;
    // Creates the file so resize_file has something to resize.
    std::ofstream(logFile).put('x');
    const auto timers = make();
    std::filesystem::resize_file(logFile, 10'000'000);
    timers->checkDebugLogSize();
    test::mainQueueBarrier();
    EXPECT_TRUE(host->notices.empty());

    // One byte over the limit, so the notice appears with 10.00 MB and 10000 kb.
    std::filesystem::resize_file(logFile, 10'000'001);
    timers->checkDebugLogSize();
    test::mainQueueBarrier();
    EXPECT_EQ(host->notices,
              std::vector<std::string>{"Debug Log: The Debug Log has grown larger than 10.00 MB"});
    EXPECT_TRUE(log.contains("checkDebugLogSize:debug log file 10000 kb"));
}

}  // namespace
}  // namespace vm
