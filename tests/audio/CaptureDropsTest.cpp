// A captured slice that does not fit its ring is dropped on the capture thread, which is the sound
// server's real-time thread: the line that tells of it is written by the thread that works on the
// captured audio (the transmitter's, the voice recorder's writer), never on the capture thread.
#include "audio/RemoteAudioTransmitter.h"
#include "audio/VoiceRecorder.h"
#include "localaudio/AudioUtilities.h"
#include "platform/core/Log.h"

#include "../localaudio/SoundFileFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vm {
namespace {

// The lines logged while it lives, each with the thread that logged it.
class ThreadedLog {
public:
    struct Line {
        std::thread::id thread;
        std::string text;
    };
    ThreadedLog() {
        previous_ = setLogSink([lines = lines_](std::string_view line) {
            std::lock_guard lock(lines->mutex);
            lines->lines.push_back({std::this_thread::get_id(), std::string(line)});
        });
    }
    ~ThreadedLog() { setLogSink(previous_); }
    std::vector<Line> lines() const {
        std::lock_guard lock(lines_->mutex);
        return lines_->lines;
    }

private:
    struct Lines {
        std::mutex mutex;
        std::vector<Line> lines;
    };
    const std::shared_ptr<Lines> lines_ = std::make_shared<Lines>();
    LogSink previous_;
};

const AudioStreamBasicDescription kFormat =
    AudioUtilities::floatFormatWithNumberOfChannels(2, 48000);

struct DropCase {
    const char* name;
    std::string line;      // what is logged for the slice
    std::uint32_t frames;  // more than the ring holds
    // Appends the slice on the calling thread, then waits for the working thread's round.
    std::function<void(const AudioBufferList* slice, std::uint32_t frames)> appendAndWait;
};
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class CaptureDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(CaptureDrop, IsLoggedByTheWorkingThreadNotTheCaptureThread) {
    const DropCase& drop = GetParam();
    AudioBufferList* slice =
        AudioUtilities::audioBufferListWithNumberOfFrames(drop.frames, 2, false);
    ThreadedLog log;
    drop.appendAndWait(slice, drop.frames);
    AudioUtilities::freeBufferList(slice);
    const auto lines = log.lines();
    const auto told = std::find_if(lines.begin(), lines.end(),
                                   [&](const auto& l) { return l.text == drop.line; });
    ASSERT_NE(told, lines.end()) << "the dropped slice is not logged";
    EXPECT_NE(told->thread, std::this_thread::get_id()) << "logged on the capture thread";
}

// Twice what each ring holds (the transmitter's 50000 bytes and the recorder's 4 MiB, rounded up
// to whole pages), in 4-byte samples.
constexpr std::uint32_t kTransmitFrames = RemoteAudioTransmitter::kInputBufferLength / 2;
constexpr std::uint32_t kRecordFrames = (1u << 22) / 2;

INSTANTIATE_TEST_SUITE_P(
    Rings, CaptureDrop,
    ::testing::Values(
        DropCase{"Transmitter",
                 "microphone:Insufficient space in inputBuffer circular buffer bufferSize:" +
                     std::to_string(kTransmitFrames),
                 kTransmitFrames,
                 [](const AudioBufferList* slice, std::uint32_t frames) {
                     RemoteAudioTransmitter transmitter([](const Bytes&) {});
                     transmitter.setSourceFormat(kFormat);
                     EXPECT_FALSE(transmitter.appendCapture(slice, frames));
                     transmitter.waitUntilIdle();
                 }},
        DropCase{"VoiceRecorder",
                 "recordFile:Insufficient space in recording buffer bufferSize:" +
                     std::to_string(kRecordFrames),
                 kRecordFrames,
                 [](const AudioBufferList* slice, std::uint32_t frames) {
                     test::SoundFolder folder;
                     VoiceRecorder recorder;
                     recorder.setSourceFormat(kFormat);
                     Error error;
                     ASSERT_TRUE(recorder.record((folder.path / "dropped.m4a").string(), &error))
                         << error.description;
                     recorder.appendCapture(slice, frames);
                     recorder.waitUntilWritten();
                     recorder.stop();
                 }}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vm
