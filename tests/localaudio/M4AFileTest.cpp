// MPEG-4 AAC files: what FileRecorder writes as M4A is an .m4a file that ffprobe (a reader that is
// not ours) reads as AAC at the recorded rate and channels, and that AudioFile reads back frame
// for frame at the recorded level, from the start or after a seek. A recording whose encoder is
// refused, or whose disk fails, leaves no file under its name.
#include "localaudio/AudioFile.h"
#include "localaudio/AudioFileSupport.h"
#include "localaudio/AudioUtilities.h"
#include "localaudio/FileRecorder.h"
#include "localaudio/SoundFileFixture.h"
#include "platform/audio/AudioTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>

namespace vm {
namespace {

using test::appendTone;
using test::readAll;
using test::rms;
using test::SoundFolder;
using test::tone;

constexpr double kToneHz = 1000;

struct M4ACase {
    const char* name;
    double rate;
    std::uint32_t channels;
};
void PrintTo(const M4ACase& c, std::ostream* os) { *os << c.name; }

class M4ARecordingTest : public ::testing::TestWithParam<M4ACase> {
protected:
    SoundFolder folder;
    test::LogCapture log;
};

// Five seconds recorded as M4A: a hidden file while recording; then an .m4a file of AAC at the
// client's rate and channels, which reads back as exactly the frames recorded, at their level.
TEST_P(M4ARecordingTest, RecordsAacThatReadsBackFrameForFrame) {
    const M4ACase& c = GetParam();
    const auto path = folder.path / "voice.m4a";
    const auto client = test::floatNonInterleaved(c.rate, c.channels);
    auto recorder = FileRecorder::recorderWithURL(path.string(), client, FileRecorderFileTypeM4A);
    ASSERT_TRUE(recorder);
    EXPECT_EQ(kAudioFormatMPEG4AAC, recorder->fileFormat().mFormatID);
    EXPECT_EQ(1024u, recorder->fileFormat().mFramesPerPacket);
    appendTone(*recorder, 5.0);
    ASSERT_EQ(1u, folder.names().size());
    EXPECT_EQ(".voice.m4a.", folder.names()[0].substr(0, 11));
    recorder->closeAudioFile();
    EXPECT_FALSE(recorder->failure());
    EXPECT_EQ(std::vector<std::string>{"voice.m4a"}, folder.names());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    const auto probe = test::probeSoundFile(path);
    EXPECT_EQ("aac", probe.count("codec_name") ? probe.at("codec_name") : "");
    EXPECT_EQ(std::to_string(int(c.rate)),
              probe.count("sample_rate") ? probe.at("sample_rate") : "");
    EXPECT_EQ(std::to_string(c.channels), probe.count("channels") ? probe.at("channels") : "");
    EXPECT_EQ("M4A ", probe.count("TAG:major_brand") ? probe.at("TAG:major_brand") : "");

    Error error;
    auto file = AudioFile::audioFileWithURL(path.string(), {}, client, &error);
    ASSERT_TRUE(file) << error.failureReason;
    EXPECT_EQ(kAudioFormatMPEG4AAC, file->fileFormat().mFormatID);
    EXPECT_EQ(c.rate, file->fileFormat().mSampleRate);
    EXPECT_EQ(c.channels, file->fileFormat().mChannelsPerFrame);
    const auto frames = std::int64_t(5 * c.rate);
    EXPECT_EQ(frames, file->totalFrames());
    EXPECT_EQ("00:05", file->formattedDuration());
    const auto samples = readAll(*file);
    ASSERT_EQ(c.channels, samples.size());
    for (std::uint32_t ch = 0; ch < c.channels; ++ch) {
        EXPECT_EQ(std::size_t(frames), samples[ch].size()) << "channel " << ch;
        const float amplitude = ch == 0 ? 0.5f : 0.25f;
        EXPECT_NEAR(amplitude / std::sqrt(2.0), rms(samples[ch], 0, samples[ch].size()), 0.005);
        // It is the tone, in time: in most blocks of 4096 frames the difference from the
        // original is below 3 % of the level (a frame early or late would make it 14 %; the
        // encoder smears the abrupt start and end and the odd block).
        std::size_t blocks = 0;
        std::size_t close = 0;
        for (std::size_t from = 0; from + 4096 <= samples[ch].size(); from += 4096, ++blocks) {
            double squares = 0;
            for (std::size_t f = from; f < from + 4096; ++f) {
                const double d = samples[ch][f] - tone(kToneHz, c.rate, f, amplitude);
                squares += d * d;
            }
            close += std::sqrt(squares / 4096) < 0.03 * amplitude / std::sqrt(2.0);
        }
        EXPECT_GE(double(close), 0.9 * double(blocks)) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, M4ARecordingTest,
                         ::testing::Values(M4ACase{"Stereo44100", 44100, 2},
                                           M4ACase{"Mono48000", 48000, 1}),
                         [](const auto& test) { return std::string(test.param.name); });

class M4AFileTest : public ::testing::Test {
protected:
    // Five seconds of the tone in a stereo .m4a file at 44100 Hz.
    std::filesystem::path recordTone(const char* name = "tone.m4a") {
        const auto path = folder.path / name;
        auto recorder = FileRecorder::recorderWithURL(
            path.string(), test::floatNonInterleaved(44100, 2), FileRecorderFileTypeM4A);
        EXPECT_TRUE(recorder);
        if (recorder) {
            appendTone(*recorder, 5.0);
            recorder->closeAudioFile();
        }
        return path;
    }
    SoundFolder folder;
    test::LogCapture log;
};

// A seek lands on the frame asked for: what follows it is what a read from the start gives
// there (nearly: the decoder starts afresh, and its noise substitution draws other random values;
// a frame early or late would differ by 0.05 RMS). The waveform summary keeps the position, and
// reading goes on at another client rate.
TEST_F(M4AFileTest, SeeksToTheFrameAskedFor) {
    const auto path = recordTone();
    const auto client = test::floatNonInterleaved(44100, 2);
    auto file = AudioFile::audioFileWithURL(path.string(), {}, client);
    ASSERT_TRUE(file);
    const auto whole = readAll(*file);
    for (const std::int64_t at :
         {std::int64_t(0), std::int64_t(1000), std::int64_t(100000), std::int64_t(220500 - 300)}) {
        file->seekToFrame(at);
        EXPECT_EQ(at, file->frameIndex());
        const auto rest = readAll(*file, 256);
        ASSERT_EQ(whole[0].size() - std::size_t(at), rest[0].size()) << "from " << at;
        double squares = 0;
        for (std::size_t f = 0; f < rest[0].size(); ++f) {
            const double d = whole[0][std::size_t(at) + f] - rest[0][f];
            squares += d * d;
        }
        EXPECT_LT(std::sqrt(squares / double(rest[0].size())), 0.005) << "after a seek to " << at;
    }
    file->seekToFrame(5000);
    const auto waveform = file->getWaveformDataWithNumberOfPoints(100);
    ASSERT_TRUE(waveform);
    EXPECT_NEAR(0.5 / std::sqrt(2.0), waveform->bufferForChannel(0)[50], 0.01);
    EXPECT_NEAR(0.25 / std::sqrt(2.0), waveform->bufferForChannel(1)[99], 0.01);
    EXPECT_EQ(5000, file->frameIndex());

    // Read for the transmitter: 24000 Hz, 16-bit interleaved stereo.
    auto transmit =
        AudioFile::audioFileWithURL(path.string(), {}, test::int16Interleaved(24000, 2));
    ASSERT_TRUE(transmit);
    EXPECT_EQ(120000, transmit->totalClientFrames());
}

// ADTS, the other way AAC is stored (.aac), reads too; a half-written or damaged .m4a does not
// open and says the file is bad, not that its kind is unknown.
TEST_F(M4AFileTest, ReadsAdtsAndRefusesDamagedFiles) {
    const auto m4a = recordTone();
    const auto adts = folder.path / "tone.aac";
    const auto remux = runProcess(
        "ffmpeg", {"-v", "error", "-i", m4a.string(), "-c", "copy", "-f", "adts", adts.string()},
        Seconds(60));
    ASSERT_EQ(0, remux.exitCode) << remux.output;
    auto file = AudioFile::audioFileWithURL(adts.string(), {}, test::floatNonInterleaved(44100, 2));
    ASSERT_TRUE(file);
    EXPECT_EQ(kAudioFormatMPEG4AAC, file->fileFormat().mFormatID);
    const auto samples = readAll(*file);
    // ADTS keeps no edit list: the encoder's priming and padding are in the stream.
    EXPECT_NEAR(220500.0, double(samples[0].size()), 2 * 1024);
    EXPECT_NEAR(0.5 / std::sqrt(2.0), rms(samples[0], 4096, 200000), 0.005);
    file->seekToFrame(0);
    EXPECT_EQ(samples[0].size(), readAll(*file)[0].size());

    // The first half of the file: the index at its end is missing.
    const auto size = std::filesystem::file_size(m4a);
    std::filesystem::resize_file(m4a, size / 2);
    Error error;
    EXPECT_EQ(nullptr, AudioFile::audioFileWithURL(m4a.string(), &error));
    EXPECT_EQ(kAudioFileInvalidFileError, error.code);
    // Only a header.
    std::ofstream(folder.path / "header.m4a", std::ios::binary) << std::string(
        "\0\0\0\x20"
        "ftypM4A \0\0\0\0M4A mp42isom\0\0\0\0",
        32);
    EXPECT_EQ(nullptr, AudioFile::audioFileWithURL((folder.path / "header.m4a").string(), &error));
    EXPECT_EQ(kAudioFileInvalidFileError, error.code);
    EXPECT_EQ((std::vector<std::string>{"Error: Failed to create ExtAudioFileRef ('dta?')",
                                        "Error: Failed to create ExtAudioFileRef ('dta?')"}),
              log.lines());
}

// An encoder that refuses the format makes no recorder and leaves no file.
TEST_F(M4AFileTest, ARateTheEncoderRefusesGivesNoRecorder) {
    Error error;
    EXPECT_EQ(nullptr, FileRecorder::recorderWithURL((folder.path / "odd.m4a").string(),
                                                     test::floatNonInterleaved(12345, 1),
                                                     FileRecorderFileTypeM4A, {}, &error));
    EXPECT_EQ(kAudioFormatUnsupportedError, error.code);
    EXPECT_NE(std::string::npos, error.failureReason.find("The AAC encoder refused the format"))
        << error.failureReason;
    EXPECT_EQ(std::vector<std::string>{"Error: Failed to create audio file ('fmt?')"}, log.lines());
    EXPECT_TRUE(folder.names().empty());
}

// The disk refuses more bytes part of the way through (a file size limit stands in for a full
// disk): the recorder reports the failure once, writes nothing more, and at close removes the
// file instead of giving it its name. The same holds for WAVE.
TEST_F(M4AFileTest, AFailedWriteLeavesNoFile) {
    struct Case {
        const char* file;
        FileRecorderFileType type;
    };
    for (const Case& c :
         {Case{"cut.m4a", FileRecorderFileTypeM4A}, Case{"cut.wav", FileRecorderFileTypeWAV}}) {
        test::LogCapture caseLog;
        auto recorder = FileRecorder::recorderWithURL((folder.path / c.file).string(),
                                                      test::floatNonInterleaved(44100, 2), c.type);
        ASSERT_TRUE(recorder);
        rlimit saved{};
        ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = 64 * 1024;
        ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limited));
        appendTone(*recorder, 20.0);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        ASSERT_TRUE(recorder->failure()) << c.file;
        EXPECT_NE(std::string::npos, recorder->failure()->failureReason.find("too large"))
            << recorder->failure()->failureReason;
        ASSERT_EQ(1u, caseLog.lines().size()) << c.file;
        EXPECT_EQ("Error: Failed to write audio data to recorded audio file",
                  caseLog.lines().front().substr(0, 56));
        recorder->closeAudioFile();
        EXPECT_TRUE(folder.names().empty()) << c.file;
    }
}

}  // namespace
}  // namespace vm
