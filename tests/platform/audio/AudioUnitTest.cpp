/*
 * Exercises the device unit, the graph and the backends against a TestAudioBackend installed for
 * each test. The device unit converts between a client format and what a device takes. It plays by
 * pulling its render callback, and it captures by calling an input callback that fetches the data
 * with render. The graph chains a converter, a stereo mixer and a device unit, and it pulls
 * through them on each device period. Other tests check device listeners, the PortAudio device
 * list, and a backend whose shut-down never returns, which must neither hold up the end nor run
 * the exit handlers.
 */
#include "platform/audio/AudioGraph.h"
#include "platform/audio/HALOutputUnit.h"
#include "platform/audio/PortAudioBackend.h"
#include "platform/audio/StereoMixerUnit.h"

#include "platform/audio/AudioTestSupport.h"

#include "platform/audio/TestAudioBackend.h"
#include "platform/core/DispatchSemaphore.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <future>

namespace vm {
namespace {

using test::makeDevice;

class AudioUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Device 1 is a two-channel output and device 2 a one-channel input, both at 48000 Hz; the
        // last two arguments are ids from that list.
        scope.backend->setDevices({makeDevice(1, 0, 2, 48000), makeDevice(2, 1, 0, 48000)}, 2, 1);
    }
    test::TestBackendScope scope;
};

TEST_F(AudioUnitTest, DeviceUnitPlaysWhatItPullsAndConvertsToARateTheDeviceTakes) {
    HALOutputUnit unit;
    ASSERT_EQ(0, unit.setCurrentDevice(1));
    // The client side runs at 24 kHz; this device only takes 48 kHz.
    scope.backend->setSupportedRates({48000});
    ASSERT_EQ(0,
              unit.setStreamFormat(AudioUnitScope::Input, 0, test::floatNonInterleaved(24000, 2)));
    std::size_t produced = 0;
    // The tone continues from the frames already produced, so its phase runs on across calls. Both
    // channel buffers are filled because the client format is non-interleaved stereo.
    unit.setRenderCallback(0, [&](AudioUnitRenderActionFlags*, const AudioTimeStamp&, std::uint32_t,
                                  std::uint32_t frames, AudioBufferList* data) {
        for (std::uint32_t c = 0; c < 2; ++c) {
            auto* out = static_cast<float*>(audioBuffers(data)[c].mData);
            for (std::uint32_t f = 0; f < frames; ++f) {
                out[f] = test::tone(1000, 24000, produced + f);
            }
        }
        produced += frames;
        return OSStatus(0);
    });
    EXPECT_EQ(kAudioUninitializedError, unit.start());
    ASSERT_EQ(0, unit.initialize());
    ASSERT_EQ(0, unit.start());
    auto request = scope.backend->runningStream(1, AudioDirection::Output);
    ASSERT_TRUE(request);
    // The stream runs at the device's 48000 Hz, not the client's 24000 Hz, so the unit itself does
    // the rate change.
    EXPECT_EQ(48000, request->sampleRate);
    EXPECT_EQ(2u, request->channels);

    std::vector<std::vector<float>> out;
    ASSERT_TRUE(scope.backend->render(1, 9600, &out));
    // 9600 device frames at twice the client rate need about 4800 client frames; the margin of 200
    // covers frames the resampler keeps.
    EXPECT_NEAR(double(produced), 4800, 200);
    float peak = 0;
    // The first 1000 frames are skipped while the filter settles; a peak of 0.5 shows the tone
    // passed at full level.
    for (std::size_t i = 1000; i < 9600; ++i) {
        peak = std::max(peak, std::abs(out[1][i]));
    }
    EXPECT_NEAR(0.5f, peak, 0.01f);

    unit.stop();
    EXPECT_FALSE(unit.isRunning());
    // Once the unit stops, the backend has no running stream to render and no stream left open.
    EXPECT_FALSE(scope.backend->render(1, 10, &out));
    EXPECT_EQ(0u, scope.backend->openStreamCount());
}

TEST_F(AudioUnitTest, DeviceUnitCapturesIntoTheClientFormat) {
    // A device period longer than the converter's pulls reaches the client whole as well.
    for (const std::uint32_t period : {512u, 2048u}) {
        SCOPED_TRACE(period);
        scope.backend->setPeriod(period);
        HALOutputUnit unit;
        ASSERT_EQ(0, unit.setEnableIO(AudioUnitScope::Input, 1, true));
        ASSERT_EQ(0, unit.setCurrentDevice(2));
        AudioStreamBasicDescription deviceSide{};
        // On bus 1 the Input scope reports the device's own format, and the Output scope takes the
        // client format set next.
        ASSERT_EQ(0, unit.getStreamFormat(AudioUnitScope::Input, 1, &deviceSide));
        EXPECT_EQ(test::floatNonInterleaved(48000, 1), deviceSide);
        ASSERT_EQ(
            0, unit.setStreamFormat(AudioUnitScope::Output, 1, test::int16Interleaved(48000, 1)));
        std::vector<std::int16_t> captured;
        unit.setInputCallback([&](AudioUnitRenderActionFlags* flags, const AudioTimeStamp& time,
                                  std::uint32_t bus, std::uint32_t frames, AudioBufferList*) {
            // The callback only announces frames. The data is fetched by calling render on the
            // unit into a list of frames mono int16 samples of 2 bytes each.
            test::OwnedBufferList list(1, frames * 2);
            const OSStatus status = unit.render(flags, time, bus, frames, list.list());
            captured.insert(captured.end(), list.samples<std::int16_t>(0),
                            list.samples<std::int16_t>(0) + frames);
            return status;
        });
        ASSERT_EQ(0, unit.initialize());
        ASSERT_EQ(0, unit.start());
        std::vector<float> fed(1500);
        for (std::size_t i = 0; i < fed.size(); ++i) {
            // A ramp from 0 to 0.495 in steps of 0.005, repeating every 100 frames.
            fed[i] = float(i % 100) / 200.0f;
        }
        ASSERT_TRUE(scope.backend->capture(2, {fed}));
        ASSERT_EQ(fed.size(), captured.size());
        for (std::size_t i = 0; i < fed.size(); ++i) {
            // Float to int16 scales by 32768 and rounds: 0.25 becomes 8192.
            ASSERT_EQ(std::int16_t(std::lround(fed[i] * 32768)), captured[i]) << i;
        }
        // Outside a capture there is nothing to render.
        test::OwnedBufferList list(1, 8);
        AudioTimeStamp time{};
        EXPECT_EQ(kAudioUninitializedError, unit.render(nullptr, time, 1, 4, list.list()));
    }
}

TEST_F(AudioUnitTest, GraphPullsThroughConverterAndMixer) {
    AudioGraph graph;
    AUNode converterNode, mixerNode, outputNode;
    ASSERT_EQ(0, graph.addNode(AudioUnitKind::Converter, &converterNode));
    ASSERT_EQ(0, graph.addNode(AudioUnitKind::StereoMixer, &mixerNode));
    ASSERT_EQ(0, graph.addNode(AudioUnitKind::HALOutput, &outputNode));
    ASSERT_EQ(0, graph.connectNodeInput(converterNode, 0, mixerNode, 0));
    // A node cannot feed itself.
    EXPECT_EQ(kAudioBadObjectError, graph.connectNodeInput(mixerNode, 0, mixerNode, 0));
    ASSERT_EQ(0, graph.open());
    // The mixer is joined to the output after open and the converter before it, so connections are
    // accepted in both states.
    ASSERT_EQ(0, graph.connectNodeInput(mixerNode, 0, outputNode, 0));
    AudioUnit *converter, *mixer, *output;
    ASSERT_EQ(0, graph.nodeInfo(converterNode, &converter));
    ASSERT_EQ(0, graph.nodeInfo(mixerNode, &mixer));
    ASSERT_EQ(0, graph.nodeInfo(outputNode, &output));
    const auto client = test::floatNonInterleaved(48000, 2);
    // The converter turns mono int16 into the client's stereo float: 16384 becomes 0.5.
    ASSERT_EQ(
        0, converter->setStreamFormat(AudioUnitScope::Input, 0, test::int16Interleaved(48000, 1)));
    ASSERT_EQ(0, converter->setStreamFormat(AudioUnitScope::Output, 0, client));
    ASSERT_EQ(0, mixer->setStreamFormat(AudioUnitScope::Input, 0, client));
    ASSERT_EQ(0, mixer->setStreamFormat(AudioUnitScope::Output, 0, client));
    ASSERT_EQ(0, static_cast<HALOutputUnit*>(output)->setCurrentDevice(1));
    converter->setRenderCallback(0, [](AudioUnitRenderActionFlags*, const AudioTimeStamp&,
                                       std::uint32_t, std::uint32_t frames, AudioBufferList* data) {
        std::fill_n(static_cast<std::int16_t*>(data->mBuffers[0].mData), frames,
                    std::int16_t(16384));
        return OSStatus(0);
    });
    int pre = 0, post = 0;
    // Each mixer render notifies once with the pre-render flag and once with the post-render flag,
    // so pre and post each count renders.
    mixer->addRenderNotify([&](AudioUnitRenderActionFlags* flags, const AudioTimeStamp&,
                               std::uint32_t, std::uint32_t, AudioBufferList*) {
        pre += (*flags & kAudioUnitRenderAction_PreRender) != 0;
        post += (*flags & kAudioUnitRenderAction_PostRender) != 0;
        return OSStatus(0);
    });
    ASSERT_EQ(0, mixer->setParameter(kStereoMixerParam_Volume, AudioUnitScope::Input, 0, 0.5f));
    // A pan of 1.0 sends everything to the right channel and leaves the left at zero.
    ASSERT_EQ(0, mixer->setParameter(kStereoMixerParam_Pan, AudioUnitScope::Input, 0, 1.0f));
    ASSERT_EQ(0, graph.initialize());
    ASSERT_EQ(0, graph.start());
    bool running = false;
    graph.isRunning(&running);
    EXPECT_TRUE(running);

    std::vector<std::vector<float>> out;
    ASSERT_TRUE(scope.backend->render(1, 1024, &out));
    EXPECT_EQ(2, pre);  // two device callbacks of 512 frames
    EXPECT_EQ(2, post);
    for (std::size_t i = 0; i < 1024; ++i) {
        ASSERT_EQ(0.0f, out[0][i]);   // panned hard right
        ASSERT_EQ(0.25f, out[1][i]);  // 0.5 at half volume
    }
    graph.stop();
    graph.isRunning(&running);
    EXPECT_FALSE(running);
}

TEST_F(AudioUnitTest, TestBackendTellsListenersAndAnswersProperties) {
    int notices = 0;
    // The listener runs once for each device change; the token removes it later.
    const auto token = scope.backend->addDevicesChangedListener([&] { ++notices; });
    scope.backend->setDevices({makeDevice(7, 2, 2)}, 7, 7);
    EXPECT_EQ(1, notices);
    std::string name;
    EXPECT_EQ(0, scope.backend->stringProperty(7, AudioDeviceStringProperty::Name, &name));
    EXPECT_EQ("Device 7", name);
    EXPECT_EQ(kAudioBadDeviceError,
              scope.backend->stringProperty(8, AudioDeviceStringProperty::Name, &name));
    scope.backend->removeDevicesChangedListener(token);
    // After removal a further change reaches no listener, so the count stays at 1.
    scope.backend->setDevices({}, kAudioObjectUnknown, kAudioObjectUnknown);
    EXPECT_EQ(1, notices);
}

TEST(PortAudioBackendTest, ListsDevicesWithoutFailingWhereThereIsNoSoundCard) {
    auto backend = std::make_shared<PortAudioBackend>();
    std::vector<AudioDeviceID> ids;
    ASSERT_EQ(0, backend->deviceIDs(&ids));
    for (const auto direction : {AudioDirection::Input, AudioDirection::Output}) {
        // Where there is no sound card the default may be kAudioObjectUnknown; otherwise it must
        // be one of the listed ids.
        const AudioDeviceID id = backend->defaultDevice(direction);
        EXPECT_TRUE(id == kAudioObjectUnknown ||
                    std::find(ids.begin(), ids.end(), id) != ids.end());
    }
    // Reading the list again finds the same devices under the same ids, and tells nobody.
    int notices = 0;
    backend->addDevicesChangedListener([&] { ++notices; });
    const auto before = backend->devices();
    backend->rescan();
    EXPECT_EQ(before, backend->devices());
    EXPECT_EQ(0, notices);
}

// A sound system that never lets its backend stop (a sound server stuck, holding the backend's
// device work) does not hold the program's end: the shut-down is given up after its limit, and
// the backend, still alive, finishes whenever it can.
TEST(AudioBackendShutdown, ASoundSystemThatNeverStopsDoesNotHoldTheEnd) {
    struct Stuck : TestAudioBackend {
        std::shared_ptr<DispatchSemaphore> release = std::make_shared<DispatchSemaphore>();
        std::shared_ptr<DispatchSemaphore> finished = std::make_shared<DispatchSemaphore>();
        std::atomic<bool> stopped{false};
        // Blocks on release until the test signals it, then sets stopped and signals finished.
        void shutdown() override {
            release->wait();
            stopped = true;
            finished->signal();
        }
    };
    auto stuck = std::make_shared<Stuck>();
    AudioBackend::setShared(stuck);
    test::LogCapture log;
    // The shut-down runs on its own thread, so a hang fails the 30-second wait instead of hanging
    // the test.
    auto ending = std::async(std::launch::async, [] { AudioBackend::shutdownShared(); });
    ASSERT_EQ(ending.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the end waited for the sound system";
    // The shared slot is empty after the shut-down gives up, though the backend has not stopped.
    EXPECT_EQ(AudioBackend::sharedIfStarted(), nullptr);
    EXPECT_FALSE(stuck->stopped);
    EXPECT_TRUE(log.contains("AudioBackend:shutdown: the sound system did not stop within 2 s"));
    // The test's own pointer keeps the backend alive, so releasing it lets the blocked shut-down
    // finish after the shared slot has dropped it.
    stuck->release->signal();
    EXPECT_TRUE(stuck->finished->wait(std::chrono::seconds(30)))
        << "the backend did not stop once it could";
}

// Past the limit the process ends at once with the status it was ending with: no static object
// is destroyed, and no exit handler runs, under the backend still working.
TEST(AudioBackendShutdownDeathTest, ASoundSystemThatNeverStopsEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 3 can come only from shutdownSharedOrEnd ending the process itself. A return would
    // reach exit(4), whose exit handlers run the registered abort, and a hang is cut short by the
    // alarm's signal.
    EXPECT_EXIT(
        {
            ::alarm(20);
            struct Stuck : TestAudioBackend {
                // Waits on a new semaphore that nothing signals, so this shut-down never returns.
                void shutdown() override { DispatchSemaphore().wait(); }
            };
            AudioBackend::setShared(std::make_shared<Stuck>());
            std::atexit([] { std::abort(); });
            AudioBackend::shutdownSharedOrEnd(3);
            std::exit(4);
        },
        testing::ExitedWithCode(3), "the sound system did not stop within 2 s");
}

// The program's end with the PortAudio backend made: exit runs the backend's shut-down before the
// dispatch threads stop, so its device watch never waits on a queue nobody drains. A hang is cut
// short by the alarm and shows as a signal, not a hung test.
TEST(PortAudioBackendDeathTest, ExitEndsTheProcessOnceTheSharedBackendIsMade) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child empties the slot, so shared() must make a backend for made to be true. Code 0
    // needs that backend and an exit that completes before the alarm fires.
    EXPECT_EXIT(
        {
            ::alarm(20);
            AudioBackend::setShared(nullptr);
            const bool made = AudioBackend::shared() != nullptr;
            std::exit(made ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vm
