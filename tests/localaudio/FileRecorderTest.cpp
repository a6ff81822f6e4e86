/*
 * Checks FileRecorder end to end against sound files on disk. A parameterised case records five
 * seconds of test::appendTone for each client format and file type, then reads the file back for
 * format, channels, rate, frame count and each channel's RMS. Other tests read a recording back
 * through AudioFile, close twice, drop a recorder without closing, and ask for formats or places
 * that cannot be written. While a recorder is open only a hidden temporary file exists; the named
 * file appears, replacing any earlier one, once the recorder is closed or destroyed. Failures
 * return no recorder, fill the Error and log a line that LogCapture collects.
 */
#include "localaudio/FileRecorder.h"

#include "localaudio/AudioFile.h"

#include "localaudio/AudioFileSupport.h"
#include "localaudio/AudioUtilities.h"
#include "localaudio/SoundFileFixture.h"
#include "platform/audio/AudioTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace vm {
namespace {

using test::appendTone;
using test::SoundFolder;
using test::tone;

class CountingRecorderDelegate : public FileRecorderDelegate {
public:
    // Counts each callback: the tests expect one update per append and one close per file.
    void recorderUpdatedCurrentTime(FileRecorder&) override { ++updates; }
    void recorderDidClose(FileRecorder&) override { ++closes; }
    int updates = 0;
    int closes = 0;
};

struct RecordCase {
    const char* name;
    const char* file;
    FileRecorderFileType type;
    AudioStreamBasicDescription client;
    std::optional<AudioStreamBasicDescription> fileFormat;  // set: the full initializer (AIFF)
    // The expected fields are the libsndfile format bits, channel count and rate of the finished
    // file.
    int expectedFormat;
    int expectedChannels;
    int expectedRate;
};
// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class FileRecorderWriteTest : public ::testing::TestWithParam<RecordCase> {};

// Five seconds recorded: while recording only a hidden temporary file exists; once closed, the
// file has its name, its format, five seconds of frames and the tone's level on each channel.
TEST_P(FileRecorderWriteTest, WritesFiveSecondsOfTheRightLevel) {
    const RecordCase& c = GetParam();
    SoundFolder folder;
    const std::string url = (folder.path / c.file).string();
    auto recorder = c.fileFormat ? FileRecorder::recorderWithURL(url, c.client, *c.fileFormat,
                                                                 kAudioFileAIFFType)
                                 : FileRecorder::recorderWithURL(url, c.client, c.type);
    ASSERT_TRUE(recorder);
    appendTone(*recorder, 5.0);
    const auto during = folder.names();
    ASSERT_EQ(1u, during.size());
    // Only the prefix of the temporary name is checked: a dot, the file name, then another dot.
    EXPECT_EQ("." + std::string(c.file) + ".", during[0].substr(0, std::strlen(c.file) + 2));
    // frameIndex counts client frames, 5 s times the client rate, before any rate conversion.
    EXPECT_EQ(std::int64_t(5 * c.client.mSampleRate), recorder->frameIndex());
    recorder->closeAudioFile();
    // Closing leaves just the named file in the folder.
    EXPECT_EQ(std::vector<std::string>{c.file}, folder.names());

    const auto contents = test::readSoundFile(url);
    EXPECT_EQ(c.expectedFormat, contents.info.format);
    EXPECT_EQ(c.expectedChannels, contents.info.channels);
    EXPECT_EQ(c.expectedRate, contents.info.samplerate);
    // A rate change keeps the resampler's few frames of delay.
    EXPECT_NEAR(5.0 * c.expectedRate, double(contents.info.frames), c.fileFormat ? 64 : 0);
    // totalFrames matches the file, so for the 24 kHz case it is about 120000, not the 240000
    // client frames.
    EXPECT_EQ(contents.info.frames, recorder->totalFrames());
    EXPECT_NEAR(5.0, recorder->duration(), 0.01);
    EXPECT_EQ("00:05", recorder->formattedDuration());
    for (int ch = 0; ch < contents.info.channels; ++ch) {
        const bool mono = c.client.mChannelsPerFrame == 1;
        // The tone is expected at 0.5 on channel 0 and 0.25 on the others, but a mono client
        // written as canonical stereo carries 0.5 on both; a sine's RMS is amplitude/√2, 0.354 or
        // 0.177.
        const float amplitude = ch == 0 || mono ? 0.5f : 0.25f;
        EXPECT_NEAR(amplitude / std::sqrt(2.0f), contents.channelRms(ch), 1e-3) << "channel " << ch;
    }
}

// Canonical WAV is 32-bit float and AIFF 32-bit PCM; file type 5 is none of the named types and
// gives stereo float WAV even from a mono client; the last case converts 48 kHz to 24 kHz through
// an explicit file format.
INSTANTIATE_TEST_SUITE_P(
    Types, FileRecorderWriteTest,
    ::testing::Values(RecordCase{"AiffFromMonoFloat", "voice.aiff", FileRecorderFileTypeAIFF,
                                 AudioUtilities::monoFloatFormatWithSampleRate(48000), std::nullopt,
                                 SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 1, 48000},
                      RecordCase{
                          "WavFromStereoNonInterleaved", "voice.wav", FileRecorderFileTypeWAV,
                          AudioUtilities::stereoFloatNonInterleavedFormatWithSampleRate(44100),
                          std::nullopt, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100},
                      RecordCase{"WavFromInt16Interleaved", "voice.wav", FileRecorderFileTypeWAV,
                                 test::int16Interleaved(44100, 2), std::nullopt,
                                 SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100},
                      RecordCase{"OtherTypeIsCanonicalWav", "voice.wav", 5,
                                 AudioUtilities::monoFloatFormatWithSampleRate(44100), std::nullopt,
                                 SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100},
                      RecordCase{"AiffAtAnotherRate", "voice.aif", FileRecorderFileTypeAIFF,
                                 AudioUtilities::monoFloatFormatWithSampleRate(48000),
                                 AudioUtilities::aiffFormatWithNumberOfChannels(1, 24000),
                                 SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 1, 24000}),
    [](const auto& test) { return std::string(test.param.name); });

class FileRecorderTest : public ::testing::Test {
protected:
    SoundFolder folder;
    test::LogCapture log;
};

// What a recorder writes, a file reads back: five seconds of the tone at its level.
TEST_F(FileRecorderTest, RecordingReadsBackThroughAudioFile) {
    const auto mono = AudioUtilities::monoFloatFormatWithSampleRate(48000);
    const std::string url = (folder.path / "voice.wav").string();
    auto recorder = FileRecorder::recorderWithURL(url, mono, FileRecorderFileTypeWAV);
    ASSERT_TRUE(recorder);
    appendTone(*recorder, 5.0);
    recorder->closeAudioFile();
    auto file = AudioFile::audioFileWithURL(url, {}, mono);
    ASSERT_TRUE(file);
    // 48000 Hz × 5 s = 240000 frames.
    EXPECT_EQ(240000, file->totalFrames());
    EXPECT_EQ("00:05", file->formattedDuration());
    auto list = AudioUtilities::audioBufferListWithNumberOfFrames(512, 1, true);
    double sum = 0;
    std::int64_t frames = 0;
    // Reads until readFrames reports end of file, summing squares so the whole recording's RMS can
    // be compared with 0.5/√2.
    for (bool eof = false; !eof;) {
        // Each round restores the full byte size, 512 mono floats of 4 bytes, before reading.
        list->mBuffers[0].mDataByteSize = 512 * 4;
        std::uint32_t read = 0;
        file->readFrames(512, list, &read, &eof);
        const auto* samples = static_cast<const float*>(list->mBuffers[0].mData);
        for (std::uint32_t f = 0; f < read; ++f) {
            sum += double(samples[f]) * samples[f];
        }
        frames += read;
    }
    AudioUtilities::freeBufferList(list);
    EXPECT_EQ(240000, frames);
    EXPECT_NEAR(0.5 / std::sqrt(2.0), std::sqrt(sum / double(frames)), 1e-4);
}

TEST_F(FileRecorderTest, ClosesOnceAndTellsTheDelegate) {
    auto delegate = std::make_shared<CountingRecorderDelegate>();
    const std::string url = (folder.path / "a.wav").string();
    auto recorder =
        FileRecorder::recorderWithURL(url, AudioUtilities::monoFloatFormatWithSampleRate(8000),
                                      FileRecorderFileTypeWAV, delegate);
    ASSERT_TRUE(recorder);
    appendTone(*recorder, 0.2);  // 1600 frames: 4 appends
    EXPECT_EQ(4, delegate->updates);
    // 1600 frames at 8000 Hz are 0.2 s.
    EXPECT_FLOAT_EQ(0.2f, float(recorder->currentTime()));
    recorder->closeAudioFile();
    // The second close adds no close callback and logs nothing.
    recorder->closeAudioFile();
    EXPECT_EQ(1, delegate->closes);
    EXPECT_TRUE(log.lines().empty());

    // Appending after close fails with -38, logged once, and the file keeps its 1600 frames.
    appendTone(*recorder, 0.01);
    EXPECT_EQ(
        std::vector<std::string>{"Error: Failed to write audio data to recorded audio file (-38)"},
        log.lines());
    EXPECT_EQ(1600, test::readSoundFile(url).info.frames);
}

// A recorder given up without closing still finishes its file; a file already under the name is
// replaced only then.
TEST_F(FileRecorderTest, ReplacesAnExistingFileWhenFinished) {
    const auto path = folder.path / "b.aiff";
    std::ofstream(path) << "an earlier recording";
    auto recorder = FileRecorder::recorderWithURL(
        path.string(), AudioUtilities::monoFloatFormatWithSampleRate(8000),
        FileRecorderFileTypeAIFF);
    ASSERT_TRUE(recorder);
    appendTone(*recorder, 0.1);
    // The earlier file is 20 bytes and stays so while recording, since the frames go to the hidden
    // temporary file.
    EXPECT_EQ(20u, std::filesystem::file_size(path));
    // Destroying the recorder without closeAudioFile finishes the file: 0.1 s × 8000 Hz = 800
    // frames replace the old contents.
    recorder.reset();
    EXPECT_EQ(std::vector<std::string>{"b.aiff"}, folder.names());
    EXPECT_EQ(800, test::readSoundFile(path).info.frames);
}

// Formats that cannot be written make no recorder and no file, and say why.
TEST_F(FileRecorderTest, UnwritableFormatsAndPlacesGiveNoRecorder) {
    const auto mono = AudioUtilities::monoFloatFormatWithSampleRate(44100);
    Error error;
    AudioStreamBasicDescription ilbc;
    ilbc.mFormatID = kAudioFormatILBC;
    ilbc.mSampleRate = 8000;
    ilbc.mChannelsPerFrame = 1;
    // The iLBC description cannot be completed, so no recorder is made; the error code, the reason
    // naming the format and a 'fmt?' log line say why.
    EXPECT_EQ(nullptr, FileRecorder::recorderWithURL((folder.path / "c.m4a").string(), mono, ilbc,
                                                     kAudioFileM4AType, {}, &error));
    EXPECT_EQ(kAudioFormatUnsupportedError, error.code);
    EXPECT_EQ(
        "Files of format 'ilbc' cannot be written here (no encoder for it); record in M4A, WAV or "
        "AIFF.",
        error.failureReason);
    EXPECT_EQ(std::vector<std::string>{"Error: Failed to fill out rest of destination format "
                                       "('fmt?')"},
              log.lines());
    // Linear PCM in an MPEG-4 file, AAC in a WAVE file.
    for (const auto& [format, type] :
         {std::pair{AudioUtilities::aiffFormatWithNumberOfChannels(1, 44100), kAudioFileM4AType},
          std::pair{AudioUtilities::m4aFormatWithNumberOfChannels(1, 44100), kAudioFileWAVEType}}) {
        // Each pairing fails with the unsupported-file-type code and the same reason text.
        EXPECT_EQ(nullptr, FileRecorder::recorderWithURL((folder.path / "c.m4a").string(), mono,
                                                         format, type, {}, &error));
        EXPECT_EQ(kAudioFileUnsupportedFileTypeError, error.code);
        EXPECT_EQ("This file type cannot hold that format.", error.failureReason);
    }

    // Three channels cannot become the canonical stereo of file type 5.
    auto three = test::floatNonInterleaved(44100, 3);
    // File type 5 gives canonical stereo, which a three-channel client cannot be converted to.
    EXPECT_EQ(nullptr, FileRecorder::recorderWithURL((folder.path / "d.wav").string(), three, 5, {},
                                                     &error));
    EXPECT_EQ(kAudioFormatUnsupportedError, error.code);

    // A missing directory gives the permissions code with the system's reason text, and the folder
    // is still empty after all these attempts.
    EXPECT_EQ(nullptr, FileRecorder::recorderWithURL((folder.path / "no/such/e.wav").string(), mono,
                                                     FileRecorderFileTypeWAV, {}, &error));
    EXPECT_EQ(kAudioFilePermissionsError, error.code);
    EXPECT_EQ("No such file or directory", error.failureReason);
    EXPECT_EQ("Error: Failed to create audio file ('prm?')", log.lines().back());
    EXPECT_TRUE(folder.names().empty());
}

// AAC descriptions are completed (packets of 1024 frames, of varying size); iLBC is not known.
TEST(FileRecorderFormatTest, AacIsCompletedAndILBCIsReportedUnsupported) {
    test::LogCapture log;
    // The iLBC helper still returns id, channels and rate even though completing the rest fails
    // and is logged.
    const auto ilbc = AudioUtilities::ilbcFormatWithSampleRate(8000);
    EXPECT_EQ(kAudioFormatILBC, ilbc.mFormatID);
    EXPECT_EQ(1u, ilbc.mChannelsPerFrame);
    EXPECT_EQ(8000.0, ilbc.mSampleRate);
    const auto m4a = AudioUtilities::m4aFormatWithNumberOfChannels(2, 44100);
    EXPECT_EQ(kAudioFormatMPEG4AAC, m4a.mFormatID);
    EXPECT_EQ(2u, m4a.mChannelsPerFrame);
    EXPECT_EQ(44100.0, m4a.mSampleRate);
    // AAC packs 1024 frames per packet; 0 bytes per packet marks packets of varying size.
    EXPECT_EQ(1024u, m4a.mFramesPerPacket);
    EXPECT_EQ(0u, m4a.mBytesPerPacket);
    EXPECT_EQ(
        std::vector<std::string>{
            "Error: Failed to fill out the rest of the iLBC AudioStreamBasicDescription ('fmt?')"},
        log.lines());
    // A known type maps to its file type id, while an unknown number such as 7 gives WAVE even
    // with an AAC format.
    EXPECT_EQ(kAudioFileM4AType, FileRecorder::fileTypeIdForFileType(FileRecorderFileTypeM4A, m4a));
    EXPECT_EQ(kAudioFileWAVEType, FileRecorder::fileTypeIdForFileType(7, m4a));
}

}  // namespace
}  // namespace vm
