// The DAX devices' room without the application: the Audio tab offscreen, a V3 session with the
// simulated radio answering DAX commands, and a sound server of the test's own that records what
// is published (and can be absent); then the real PipeWire client where no server runs.
#include "app/audio/DaxDevicesController.h"
#include "app/windows/AudioPrefsPage.h"
#include "audio/DAXAudio.h"
#include "audio/DaxReceiveFeed.h"
#include "audio/DaxTransmitFeed.h"
#include "objects/Slice.h"
#include "platform/audio/PipeWireServer.h"
#include "platform/core/Defaults.h"
#include "platform/ui/CheckBox.h"
#include "support/ListedSession.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/sim/SimLines.h"

#include "../../audio/AudioSessionSupport.h"
#include "../../radio/SimSessionFixture.h"
#include "radio/RadioTransmitSettings.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace vm {
namespace {

using test::waitFor;

// Publishes nothing anywhere: keeps the specs of the devices that live, and its status.
class TestSoundServer : public SoundServer {
public:
    struct Device : SoundDevice {
        Device(TestSoundServer& owner, SoundDeviceSpec spec) : server_(owner), spec_(spec) {
            server_.live[spec_.name] = spec_;
        }
        ~Device() override { server_.live.erase(spec_.name); }
        const SoundDeviceSpec& spec() const override { return spec_; }
        TestSoundServer& server_;
        SoundDeviceSpec spec_;
    };
    std::shared_ptr<SoundDevice> publishSource(const SoundDeviceSpec& spec,
                                               std::shared_ptr<SoundSourceFeed>) override {
        return std::make_shared<Device>(*this, spec);
    }
    std::shared_ptr<SoundDevice> publishSink(const SoundDeviceSpec& spec,
                                             std::shared_ptr<SoundSinkFeed>) override {
        return std::make_shared<Device>(*this, spec);
    }
    SoundServerStatus status() const override { return status_; }
    void setStatusListener(std::function<void(const SoundServerStatus&)> listener) override {
        if (listener) {
            listener(status_);
        }
    }
    SoundServerStatus status_{true, {}};
    std::map<std::string, SoundDeviceSpec> live;
};

class DaxDevicesRoom : public ::testing::Test {
protected:
    void SetUp() override {
        session.sim->answerDaxCommands();
        room = DaxDevicesController::create(page, listed.session, [this] { return server; });
    }
    void TearDown() override { room.reset(); }
    std::string status() const {
        return page.findChild<QLabel*>("daxDevicesStatus")->text().toStdString();
    }
    // Slice 0 of this session, the transmit slice, on DAX channel `channel`.
    void sliceOnChannel(int channel) {
        ASSERT_TRUE(session.sim->sendStatus(
            sim::sliceStatus(0, "in_use=1 tx=1 dax=" + std::to_string(channel))));
        ASSERT_TRUE(waitFor([&] {
            const auto slice = session.radio->sliceAt(0);
            return slice && slice->sliceDax() == channel;
        }));
    }
    // Waits with the main queue running, where the room does its work.
    bool sent(const std::string& command) {
        return waitFor([&] {
            const auto texts = session.sim->commandTexts();
            return std::find(texts.begin(), texts.end(), command) != texts.end();
        });
    }

    test::AudioSession session{true};
    test::ListedSession listed{session.radio};
    std::shared_ptr<TestSoundServer> server = std::make_shared<TestSoundServer>();
    AudioPrefsPage page;
    std::shared_ptr<DaxDevicesController> room;
};

TEST_F(DaxDevicesRoom, AChannelOfOurSliceIsASourceUntilTheSliceLeavesIt) {
    EXPECT_EQ(status(), "Off");
    room->daxDevicesCheckBoxChanged(true);
    EXPECT_EQ(Defaults::standard().boolForKey("dax_devices"), true);
    sliceOnChannel(1);
    ASSERT_TRUE(sent("stream create type=dax_rx dax_channel=1"));
    ASSERT_TRUE(waitFor([&] { return server->live.contains("velmorasdr_dax_rx_1"); }));
    const SoundDeviceSpec source = server->live["velmorasdr_dax_rx_1"];
    EXPECT_EQ(source.description, "velmoraSDR DAX 1");
    EXPECT_EQ(source.sampleRate, 24000u);
    EXPECT_EQ(source.channels, 2u);
    EXPECT_EQ(source.priority, DaxDevices::kSourcePriority);
    EXPECT_EQ(server->live["velmorasdr_dax_tx"].description, "velmoraSDR DAX TX");
    EXPECT_EQ(status(), "Devices: velmoraSDR DAX 1, velmoraSDR DAX TX");
    // The radio's tone fills the source's ring.
    ASSERT_TRUE(waitFor([&] { return room->devices().receiveFeed(1)->framesReceived() > 2400; }));

    // The transmit slice's channel carries the sink's audio while this client transmits with
    // DAX as the radio's transmit source.
    EXPECT_TRUE(sent("dax audio set 1 tx=1"));
    const auto transmit = room->devices().transmitFeed();
    ASSERT_TRUE(waitFor([&] { return transmit->stream() == room->devices().stream(1); }));
    session.radio->transmitSettings().setTxState(1);
    EXPECT_FALSE(transmit->isOpen());
    ASSERT_TRUE(session.sim->sendStatus("transmit dax=1"));
    ASSERT_TRUE(waitFor([&] { return transmit->isOpen(); }));
    session.radio->transmitSettings().setTxState(0);
    EXPECT_FALSE(transmit->isOpen());

    // The slice moves to channel 2: channel 1's stream is removed and its source goes.
    sliceOnChannel(2);
    EXPECT_TRUE(sent("stream remove 0x20000001"));
    ASSERT_TRUE(waitFor([&] { return server->live.contains("velmorasdr_dax_rx_2"); }));
    EXPECT_FALSE(server->live.contains("velmorasdr_dax_rx_1"));

    // Off: every device goes, the stream with it.
    room->daxDevicesCheckBoxChanged(false);
    EXPECT_TRUE(sent("stream remove 0x20000002"));
    EXPECT_TRUE(server->live.empty());
    EXPECT_EQ(status(), "Off");
}

TEST_F(DaxDevicesRoom, TheSessionsEndTakesTheDevicesAway) {
    room->daxDevicesCheckBoxChanged(true);
    sliceOnChannel(3);
    ASSERT_TRUE(waitFor([&] { return server->live.contains("velmorasdr_dax_rx_3"); }));
    listed.session->close();
    EXPECT_TRUE(server->live.empty());
    EXPECT_EQ(status(), "No devices: no radio is open");
}

TEST_F(DaxDevicesRoom, WithoutASoundServerTheStatusSaysSoAndTheRadioIsNotAsked) {
    server->status_ = {false, "no PipeWire server (Host is down)"};
    room->daxDevicesCheckBoxChanged(true);
    sliceOnChannel(1);
    ASSERT_TRUE(
        waitFor([&] { return status() == "No devices: no PipeWire server (Host is down)"; }));
    test::commandBarrier(*session.radio, *session.sim);
    for (const auto& text : session.sim->commandTexts()) {
        EXPECT_EQ(text.find("stream create type=dax_rx"), std::string::npos) << text;
    }
    EXPECT_TRUE(server->live.empty());
}

// The real client where no server runs: it says why, in the status and the log, and keeps the
// device it was given for when one comes.
TEST(PipeWireServerAlone, NoServerIsAStatusAndALogLine) {
    const auto runtime = std::filesystem::path(std::getenv("HOME")) / "no-server";
    std::filesystem::create_directories(runtime);
    test::ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", runtime.c_str());
    env.set("PIPEWIRE_REMOTE", nullptr);
    env.set("PIPEWIRE_RUNTIME_DIR", nullptr);
    test::LogCapture log;
    const auto server = PipeWireServer::start("velmoraSDR test");
    const auto device =
        server->publishSink(DaxDevices::sinkSpec(), std::make_shared<DaxTransmitFeed>());
    ASSERT_TRUE(waitFor([&] { return !server->status().reason.empty(); }));
    EXPECT_FALSE(server->status().connected);
    EXPECT_NE(server->status().reason.find("no PipeWire server"), std::string::npos)
        << server->status().reason;
    EXPECT_TRUE(
        waitFor([&] { return log.contains("PipeWireServer:not connected:[no PipeWire server"); }));
    EXPECT_EQ(device->spec().name, "velmorasdr_dax_tx");
}

}  // namespace
}  // namespace vm
