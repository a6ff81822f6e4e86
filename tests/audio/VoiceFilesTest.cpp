// Voice recording and sound-file transmission of the remote-audio engine, on the test sound
// system and against the simulated radio: a recording of the test microphone, its meters and its
// .m4a file, and one that the disk refuses; the list of sound files; a file sent as paced transmit
// packets while the radio is keyed, un-keyed 5 s after the last packet or at once when cut short
// or when the streams stop.
#include "audio/RemoteAudio.h"
#include "audio/VMRemoteAudioHandler.h"
#include "localaudio/AudioFile.h"
#include "platform/core/Defaults.h"
#include "support/LogCapture.h"
#include "support/QueueBarrier.h"
#include "support/sim/SimAudio.h"

#include "../localaudio/SoundFileFixture.h"
#include "../platform/audio/AudioTestSupport.h"
#include "AudioSessionSupport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <fstream>

namespace vm {
namespace {

using test::waitFor;
using namespace std::chrono_literals;

using test::kMicrophone;
using test::kSpeaker;
using test::kTxStream;

// Stands in for the application side of voice files: each setter only stores what the handler
// passes, so a test reads back the button, label, meters, list and selection, and the handler's
// folder and radio come from the fields the fixture fills.
class FakeFiles : public VoiceFileApplication {
public:
    void setRecordStopButtonTitle(const std::string& title) override { buttonTitle = title; }
    void setElapsedSecondsLabelHidden(bool hidden) override { labelHidden = hidden; }
    void setElapsedSecondsLabel(const std::string& text) override { label = text; }
    void setLeftPowerIndicator(double level) override { left = level; }
    void setRightPowerIndicator(double level) override { right = level; }
    void removeAllRecordedFiles() override { files.clear(); }
    void addRecordedFile(const std::string& title) override { files.push_back(title); }
    void selectRecordedFile(const std::string& title) override { selected = title; }
    std::string soundFilesPath() const override { return folder; }
    std::shared_ptr<Radio> openRadio() const override { return radio; }

    std::string buttonTitle;
    bool labelHidden = true;
    std::string label;
    // The meters start at -1, which no test expects, so a meter the handler never set cannot pass
    // for the 0 that stopping a recording should write.
    double left = -1;
    double right = -1;
    std::vector<std::string> files;
    std::string selected;
    std::string folder;
    std::shared_ptr<Radio> radio;
};

// Expected levels fit 8·10^(power/40) up to a cap of 8: -6 dB gives 8·0.708 = 5.66, and 3 dB is
// held at 8; at -80.5 dB and below the meter reads 0. The times are rounded to the nearest second,
// so 59.6 s shows as "01:00".
TEST(VoiceRecorderFigures, MetersAndElapsedTime) {
    const struct {
        double power;
        double level;
    } meters[] = {{-90, 0}, {-80.5, 0}, {-6, 5.66}, {0, 8}, {3, 8}};
    for (const auto& m : meters) {
        EXPECT_NEAR(VoiceRecorder::powerIndicatorLevel(m.power), m.level, 0.01) << m.power;
    }
    const struct {
        double seconds;
        const char* text;
    } times[] = {{0, "00:00"}, {75.6, "01:16"}, {59.6, "01:00"}, {3599.4, "59:59"}};
    for (const auto& t : times) {
        EXPECT_EQ(VoiceRecorder::elapsedText(t.seconds), t.text) << t.seconds;
    }
}

class VoiceFilesTest : public ::testing::Test {
protected:
    // A stereo output device and a mono input device, both at 48 kHz and both the defaults, which
    // the application then chooses by name before the handler is made and the transmit stream
    // started.
    void SetUp() override {
        scope.backend->setDevices(
            {test::makeDevice(kSpeaker, 0, 2, 48000), test::makeDevice(kMicrophone, 1, 0, 48000)},
            kMicrophone, kSpeaker);
        app->output = AudioDeviceChoice{"Speaker", std::nullopt};
        app->input = AudioDeviceChoice{"Microphone", std::nullopt};
        files->folder = folder.path.string();
        files->radio = session.radio;
        handler = VMRemoteAudioHandler::create(session.radio, app);
        handler->setVoiceFileApplication(files);
        test::startTransmitStream(session, *handler, kTxStream);
    }
    bool micRunning() { return handler->microphone()->audioUnit()->isRunning(); }
    // Transmit packets the simulated radio has received.
    std::size_t packets() {
        std::size_t count = 0;
        for (const auto& datagram : session.sim->datagrams()) {
            const auto packet = sim::readStreamPacket(datagram.bytes);
            // Datagrams that do not parse as stream packets, or belong to another stream, add
            // nothing; the bool adds 0 or 1.
            count += packet && packet->streamId == kTxStream;
        }
        return count;
    }
    // Packets due by the dispatch clock since `start`: one at once, then one every 10 ms.
    static std::size_t packetsDue(DispatchClock::time_point start) {
        // For example, 25 ms after `start` gives 2 whole periods plus the first packet, so 3 are
        // due.
        return std::size_t((DispatchClock::now() - start) / 10ms) + 1;
    }
    // A mono float WAV of `seconds` × 48000 frames of a 440 Hz tone; the tests below expect its
    // RMS to be that of a 0.5 sine, 0.5/√2.
    std::string toneFile(const char* name, double seconds) {
        const auto path = folder.path / name;
        test::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1,
                             std::int64_t(48000 * seconds),
                             [](int, std::int64_t f) { return test::tone(440, 48000, f); });
        return path.string();
    }

    // Members are destroyed in reverse order, so the handler goes before the session and the test
    // sound backend it uses.
    test::TestBackendScope scope;
    test::AudioSession session{true};
    test::SoundFolder folder;
    std::shared_ptr<test::FakeApplication> app = std::make_shared<test::FakeApplication>();
    std::shared_ptr<FakeFiles> files = std::make_shared<FakeFiles>();
    std::shared_ptr<VMRemoteAudioHandler> handler;
};

// 500 buffers of 480 frames make 240000 frames, 5 s at 48 kHz, hence "00:05"; each buffer is
// waited on until written, so the file holds all of them before the meters are read.
TEST_F(VoiceFilesTest, FiveSecondsFromTheMicrophoneMakeAnM4AFileWithItsLevel) {
    handler->recordFile((folder.path / "voice.m4a").string());
    EXPECT_EQ(files->buttonTitle, "Stop");
    EXPECT_FALSE(files->labelHidden);
    for (std::size_t i = 0; i < 500; ++i) {
        std::vector<float> mono(480);
        for (std::size_t f = 0; f < mono.size(); ++f) {
            mono[f] = test::tone(440, 48000, i * 480 + f);
        }
        ASSERT_TRUE(scope.backend->capture(kMicrophone, {mono}));
        handler->voiceRecorder().waitUntilWritten();
    }
    // Called directly, the timer's work fills the meters once; -9.03 dB on the 8·10^(p/40) scale
    // gives 4.757.
    handler->recordingMetersTimer();
    // A sine of amplitude 0.5 has an average power of -9.03 dB.
    EXPECT_NEAR(files->left, 4.757, 0.02);
    EXPECT_NEAR(files->right, 4.757, 0.02);
    EXPECT_EQ(files->label, "00:05");

    // The recording is under way under a hidden name, which the list does not show.
    std::ofstream(folder.path / "older.m4a") << "x";
    std::filesystem::create_directory(folder.path / "sub");
    std::ofstream(folder.path / "sub" / "inner.wav") << "x";
    handler->loadSoundFiles();
    EXPECT_EQ(files->files, (std::vector<std::string>{"older.m4a", "sub"}));
    EXPECT_EQ(folder.names().size(), 3u);

    // Stopping puts the file under its real name, refills the list, selects it and stores it as
    // the last file played.
    handler->stopRecording();
    EXPECT_EQ(files->buttonTitle, "Record");
    EXPECT_TRUE(files->labelHidden);
    EXPECT_EQ(files->left, 0);
    EXPECT_EQ(files->right, 0);
    EXPECT_EQ(files->files, (std::vector<std::string>{"older.m4a", "sub", "voice.m4a"}));
    EXPECT_EQ(files->selected, "voice.m4a");
    EXPECT_EQ(Defaults::standard().stringForKey("last_sound_file_played"), "voice.m4a");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"older.m4a", "sub", "voice.m4a"}));

    // The microphone is mono at 48 kHz, yet the file is stereo AAC at 44.1 kHz, so the recorder
    // resamples and fills both channels; the length is allowed 0.5 % either way.
    const auto probe = test::probeSoundFile(folder.path / "voice.m4a");
    EXPECT_EQ(probe.count("codec_name") ? probe.at("codec_name") : "", "aac");
    EXPECT_EQ(probe.count("sample_rate") ? probe.at("sample_rate") : "", "44100");
    EXPECT_EQ(probe.count("channels") ? probe.at("channels") : "", "2");
    const auto recorded = AudioFile::audioFileWithURL((folder.path / "voice.m4a").string());
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->fileFormat().mFormatID, kAudioFormatMPEG4AAC);
    EXPECT_NEAR(double(recorded->totalFrames()), 5 * 44100, 44100 * 0.005);
    // The middle of ten waveform points sits inside the tone, where each channel should read its
    // RMS, about 0.354.
    const auto level = recorded->getWaveformDataWithNumberOfPoints(10);
    ASSERT_TRUE(level);
    for (std::uint32_t channel = 0; channel < 2; ++channel) {
        EXPECT_NEAR(level->bufferForChannel(channel)[5], 0.5 / std::sqrt(2.0), 0.01) << channel;
    }

    // A later refill selects the last recording again.
    files->selected.clear();
    handler->loadSoundFiles();
    EXPECT_EQ(files->selected, "voice.m4a");
}

TEST_F(VoiceFilesTest, ARecordingThatCannotStartResetsTheButton) {
    // Set to "Stop" first so that the reset to "Record" is seen even though the recording never
    // starts.
    files->buttonTitle = "Stop";
    // The parent folder does not exist, so the file cannot be opened and nothing is left in the
    // folder.
    handler->recordFile((folder.path / "missing" / "voice.m4a").string());
    EXPECT_EQ(files->buttonTitle, "Record");
    EXPECT_TRUE(files->labelHidden);
    EXPECT_FALSE(handler->voiceRecorder().isRecording());
    EXPECT_TRUE(folder.names().empty());
}

// The disk refuses the recording part of the way (a file size limit stands in for a full disk):
// the recorder reports the encode error and ends, and no file is left, under its name or hidden.
TEST_F(VoiceFilesTest, ARecordingWhoseDiskFailsEndsAndLeavesNoFile) {
    test::LogCapture logs;
    handler->recordFile((folder.path / "voice.m4a").string());
    ASSERT_TRUE(handler->voiceRecorder().isRecording());
    // A 64 KiB limit on file size makes writes fail partway; ignoring SIGXFSZ turns the overrun
    // into a write error ("File too large") rather than ending the process.
    rlimit saved{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limited));
    // At most 2000 buffers, 20 s of audio; the loop ends as soon as the recorder stops itself.
    for (std::size_t i = 0; i < 2000 && handler->voiceRecorder().isRecording(); ++i) {
        std::vector<float> mono(480);
        for (std::size_t f = 0; f < mono.size(); ++f) {
            mono[f] = test::tone(440, 48000, i * 480 + f);
        }
        ASSERT_TRUE(scope.backend->capture(kMicrophone, {mono}));
        handler->voiceRecorder().waitUntilWritten();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(handler->voiceRecorder().isRecording());
    EXPECT_TRUE(
        logs.contains("audioRecorderEncodeErrorDidOccur:[The audio file could not be "
                      "written. The file could not be written: File too large]"));
    EXPECT_TRUE(logs.contains("audioRecorderDidFinishRecording:successfully:[0]"));
    EXPECT_TRUE(folder.names().empty());
    handler->stopRecording();
    EXPECT_EQ(files->buttonTitle, "Record");
    EXPECT_TRUE(files->files.empty());
}

TEST_F(VoiceFilesTest, AFileIsSentAsPacedPacketsWhileKeyedAndUnkeyedFiveSecondsAfter) {
    // One second of audio makes 100 packets of 10 ms.
    const auto path = toneFile("tone.wav", 1.0);
    const auto start = DispatchClock::now();
    handler->transmitFile(path);
    EXPECT_TRUE(session.sim->waitForCommand("xmit 1"));
    EXPECT_FALSE(micRunning());
    const auto queue = handler->fileTransmitQueue();
    // Never ahead of the clock: one packet at once, then one per 10 ms.
    test::queueBarrier(queue);
    // Pacing is checked against the dispatch clock: after 500 ms at most 51 packets are due, and
    // the test waits for 50.
    EXPECT_LE(packets(), packetsDue(start));
    test::advanceBarrier(queue, 500ms);
    ASSERT_TRUE(waitFor([&] { return packets() >= 50; }));
    EXPECT_LE(packets(), packetsDue(start));
    EXPECT_TRUE(handler->transmittingFile());

    test::advanceBarrier(queue, 600ms);
    ASSERT_TRUE(waitFor([&] { return packets() >= 100; }));
    EXPECT_LE(packets(), 101u);
    const auto pcm = session.sim->transmitAudio(kTxStream);
    std::vector<float> left;
    // The decoded audio is interleaved stereo at 24 kHz: starting 2 × 2400 samples in and stopping
    // as far from the end skips 100 ms at each edge, and the step of 2 keeps the left channel.
    for (std::size_t i = 2 * 2400; i + 2 * 2400 < pcm.size(); i += 2) {
        left.push_back(float(pcm[i]) / 32768);
    }
    EXPECT_NEAR(sim::toneFrequency(left, 24000), 440, 2);
    EXPECT_NEAR(sim::rmsLevel(left), 0.5 / std::sqrt(2.0), 0.05);

    // The tail: still keyed 4 s after the last packet, un-keyed at 5 s, microphone back. The tick
    // that sent the last packet has set the tail going before dispatch time moves.
    test::queueBarrier(queue);
    // The tail runs on the main queue, so time moves there: 4 s on the radio is still keyed and
    // the microphone still off.
    test::advanceBarrier(DispatchQueue::main(), 4s);
    EXPECT_EQ(session.radio->txState(), 1);
    EXPECT_FALSE(micRunning());
    test::advanceBarrier(DispatchQueue::main(), 1s);
    EXPECT_TRUE(waitFor([&] { return session.radio->txState() == 0; }));
    EXPECT_TRUE(session.sim->waitForCommand("xmit 0"));
    EXPECT_TRUE(micRunning());
    EXPECT_FALSE(handler->transmittingFile());
}

TEST_F(VoiceFilesTest, ATransmissionCutShortUnkeysAtOnceAndSendsNoMore) {
    const auto path = toneFile("long.wav", 3.0);
    handler->transmitFile(path);
    const auto queue = handler->fileTransmitQueue();
    test::advanceBarrier(queue, 200ms);
    ASSERT_TRUE(waitFor([&] { return packets() >= 20; }));
    // Destroying the handler in the middle of a 3 s file un-keys at once, since txState is read
    // without waiting; fewer than 100 packets after 3 s more means the remaining 300 of the file
    // were not sent.
    handler.reset();
    EXPECT_EQ(session.radio->txState(), 0);
    EXPECT_TRUE(session.sim->waitForCommand("xmit 0"));
    test::advanceBarrier(queue, 3s);
    EXPECT_LT(packets(), 100u);
}

TEST_F(VoiceFilesTest, StoppingTheStreamsDuringAFileUnkeysAtOnceAndSendsNoMore) {
    // Ten seconds: a thousand packets, far more than a loaded machine sends before the stop.
    constexpr double kSeconds = 10.0;
    const auto path = toneFile("long.wav", kSeconds);
    // Taken before the stop so its packet count can still be read once the handler has stopped its
    // streams.
    const auto tx = handler->remoteAudioTxStream();
    handler->transmitFile(path);
    const auto queue = handler->fileTransmitQueue();
    test::advanceBarrier(queue, 200ms);
    ASSERT_TRUE(waitFor([&] { return packets() >= 20; }));
    handler->stopAudioStream();
    EXPECT_EQ(session.radio->txState(), 0);
    EXPECT_FALSE(handler->transmittingFile());
    EXPECT_TRUE(session.sim->waitForCommand("xmit 0"));
    // What the stream has sent, counted on its queue.
    const auto sent = [&] {
        // Running on the stream's own queue first lets any work queued there finish before the
        // count is read.
        tx->runQueue()->sync([&] { tx->rateCalculator(); });
        return tx->txPackets();
    };
    const auto sentAtStop = sent();
    EXPECT_LT(sentAtStop, int(kSeconds * 100)) << "the file was sent to its end";
    // Six seconds passes the 5 s tail: no packet follows and the radio stays un-keyed.
    test::advanceBarrier(queue, 6s);
    EXPECT_EQ(sent(), sentAtStop);
    EXPECT_EQ(session.radio->txState(), 0);
    EXPECT_FALSE(micRunning()) << "the microphone stays off once the streams are stopped";
}

TEST_F(VoiceFilesTest, AFileThatCannotBeReadKeysNothing) {
    std::ofstream(folder.path / "notes.wav") << "not a sound file";
    for (const char* name : {"missing.wav", "notes.wav"}) {
        handler->transmitFile((folder.path / name).string());
        EXPECT_FALSE(handler->transmittingFile()) << name;
        // nullopt means the radio never reported a transmit state, so neither "xmit 1" nor "xmit
        // 0" took effect for an unreadable or missing file.
        EXPECT_EQ(session.radio->txState(), std::nullopt) << name;
        EXPECT_TRUE(micRunning()) << name;
    }
}

}  // namespace
}  // namespace vm
