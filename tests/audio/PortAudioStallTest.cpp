// The PortAudio backend while the JACK server stalls. A stream's stop waits for the server; the
// device list, which the main thread reads for the audio preferences and the device choice, must
// not wait with it.
#include "platform/audio/PortAudioBackend.h"

#include "JackAudioSupport.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>
#include <fstream>
#include <iterator>

namespace vm {
namespace {

using test::waitFor;

// The scheduling state of one of this process's threads ('R' running, 'S' asleep...), or 0.
char threadState(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), {});
    // "<tid> (<name>) <state> ...": the name may hold spaces and parentheses.
    const auto end = text.rfind(')');
    return end == std::string::npos || end + 2 >= text.size() ? 0 : text[end + 2];
}

TEST(PortAudioOnAStalledServer, TheDeviceListAnswersWhileAStopWaitsForTheServer) {
    test::JackAudioRig rig;
    ASSERT_TRUE(rig.startSoundSystem()) << rig.error;
    auto backend = AudioBackend::shared();
    const AudioDeviceID device = rig.app->output->device->deviceID();
    const auto listed = backend->devices();

    std::atomic<int> cycles{0};
    OSStatus status = 0;
    auto stream = backend->openStream(
        {device, AudioDirection::Output, 48000, 2, 0},
        [&](float* const* channels, std::uint32_t frames, const AudioTimeStamp&) {
            std::fill_n(channels[0], frames, 0.0f);
            std::fill_n(channels[1], frames, 0.0f);
            cycles.fetch_add(1);
        },
        &status);
    ASSERT_TRUE(stream) << "status " << status;
    ASSERT_EQ(stream->start(), 0);
    ASSERT_TRUE(waitFor([&] { return cycles.load() > 0; })) << "the server never called the stream";

    rig.jack.freeze();
    std::atomic<pid_t> stopper{0};
    std::atomic<bool> stopped{false};
    std::thread stopping([&] {
        stopper = pid_t(::syscall(SYS_gettid));
        stream->stop();
        stopped = true;
    });
    // Once the stopping thread sleeps, it is inside PortAudio's stop, waiting for the server.
    const bool waiting = waitFor([&] { return stopper.load() && threadState(stopper) == 'S'; });

    std::atomic<bool> answered{false};
    std::vector<AudioDeviceRecord> during;
    AudioDeviceID defaultOutput = kAudioObjectUnknown;
    std::thread reading([&] {
        during = backend->devices();
        defaultOutput = backend->defaultDevice(AudioDirection::Output);
        answered = true;
    });
    const bool answeredInTime = waitFor([&] { return answered.load(); });
    const bool stopWasWaiting = !stopped.load();

    rig.jack.thaw();
    reading.join();
    stopping.join();
    EXPECT_TRUE(waiting) << "the stop never waited for the frozen server";
    EXPECT_TRUE(answeredInTime) << "the device list waited for the stop";
    EXPECT_TRUE(stopWasWaiting) << "the stop returned while the server was frozen";
    EXPECT_EQ(during, listed);
    EXPECT_EQ(defaultOutput, backend->defaultDevice(AudioDirection::Output));
    stream.reset();
    backend.reset();
    rig.stop();
}

}  // namespace
}  // namespace vm
