/*
 * Tests AudioFile on sound files written into a temporary folder with writeSoundFile. A
 * parameterized suite reads one second of a tone in several file formats and client formats, then
 * checks the length, the duration, each channel's level and, when the rate is unchanged, the
 * samples themselves. The fixture tests cover seeking and time in client frames, a file that
 * refuses calls while a read is under way, waveform summaries and their main-queue completion, the
 * float tap handed to the delegate, metadata, description and copy, and failures on missing or
 * foreign files. RecordingFileDelegate is the delegate that records what the file reports.
 */
#include "localaudio/AudioFile.h"

#include "localaudio/AudioFileSupport.h"
#include "localaudio/AudioUtilities.h"
#include "localaudio/SoundFileFixture.h"
#include "localaudio/SoundFileFormat.h"
#include "platform/audio/AudioTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vm {
namespace {

using test::readAll;
using test::rms;
using test::SoundFolder;
using test::tone;
using test::writeSoundFile;

// One read case: the libsndfile format bits, the file's rate and channel count, and the client
// format the file is read in.
struct ReadCase {
    const char* name;
    int format;
    int rate;
    int channels;
    AudioStreamBasicDescription client;
    // Set only where the client rate equals the file rate, so the test can compare samples one by
    // one.
    bool exact;  // no rate change: the samples come back as written
};
// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class AudioFileReadTest : public ::testing::TestWithParam<ReadCase> {};

// One second of a 1 kHz tone at 0.5 on channel 0 and at 0.25 on channel 1, read in the client
// format: the length, the level of each channel and, without a rate change, every sample.
TEST_P(AudioFileReadTest, ReadsTheWholeFileInTheClientFormat) {
    const ReadCase& c = GetParam();
    SoundFolder folder;
    const auto path = folder.path / "tone";
    // The frame count is the rate, so the file lasts exactly one second.
    writeSoundFile(path, c.format, c.rate, c.channels, c.rate, [&](int channel, std::int64_t f) {
        return tone(1000, c.rate, std::size_t(f), channel == 0 ? 0.5f : 0.25f);
    });
    auto file = AudioFile::audioFileWithURL(path, {}, c.client);
    ASSERT_TRUE(file);
    // totalFrames counts file frames; totalClientFrames counts frames at the client rate, e.g.
    // 48000 file frames read at 24000 give 24000.
    EXPECT_EQ(c.rate, file->totalFrames());
    EXPECT_DOUBLE_EQ(1.0, file->duration());
    EXPECT_EQ(std::uint32_t(c.channels), file->fileFormat().mChannelsPerFrame);
    EXPECT_EQ(std::int64_t(c.client.mSampleRate), file->totalClientFrames());
    EXPECT_EQ("00:01", file->formattedDuration());

    const auto channels = readAll(*file);
    ASSERT_EQ(c.client.mChannelsPerFrame, channels.size());
    // A rate change holds back the resampler's few frames of delay at the end.
    EXPECT_NEAR(double(file->totalClientFrames()), double(channels[0].size()), c.exact ? 0 : 64);
    EXPECT_EQ(std::int64_t(channels[0].size()), file->frameIndex());
    // One step of 16-bit PCM is 1/32768; float and 32-bit files are held to 1e-6.
    const float quantum = (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 ? 1.0f / 32768 : 1e-6f;
    for (std::size_t ch = 0; ch < channels.size(); ++ch) {
        // A mono file plays on both channels; a stereo file read as mono is the mean.
        const float amplitude = c.channels == 1                   ? 0.5f
                                : c.client.mChannelsPerFrame == 1 ? 0.375f
                                : ch == 0                         ? 0.5f
                                                                  : 0.25f;
        // A sine of amplitude A has an RMS of A/√2, e.g. 0.5 gives about 0.3536. The first and
        // last 100 frames are left out of the measure.
        EXPECT_NEAR(amplitude / std::sqrt(2.0f), rms(channels[ch], 100, channels[ch].size() - 100),
                    2e-3)
            << "channel " << ch;
        if (c.exact) {
            // Every 97th frame is checked against the tone, within two quantisation steps.
            for (std::size_t f = 0; f < channels[ch].size(); f += 97) {
                ASSERT_NEAR(amplitude * tone(1000, c.rate, f, 1.0f), channels[ch][f], quantum * 2)
                    << f;
            }
        }
    }
}

// The lambda names each instantiated test after ReadCase::name.
INSTANTIATE_TEST_SUITE_P(
    Formats, AudioFileReadTest,
    ::testing::Values(ReadCase{"Wav16StereoToDefault", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                               AudioFile::defaultClientFormat(), true},
                      ReadCase{"AiffMono48kToDefault", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 48000, 1,
                               AudioFile::defaultClientFormat(), false},
                      ReadCase{"WavFloatStereoToMono24k", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2,
                               AudioUtilities::monoFloatFormatWithSampleRate(24000), false},
                      ReadCase{
                          "CafFloatStereoToInterleaved", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 44100, 2,
                          AudioUtilities::stereoFloatInterleavedFormatWithSampleRate(44100), true}),
    [](const auto& test) { return std::string(test.param.name); });

// Counts the position-only callbacks and runs onUpdate from inside them, which gives a hook that
// re-enters the file. It stores each reported position. When floats is set, it asks for read audio
// and keeps the frames of the last channel handed to it.
class RecordingFileDelegate : public AudioFileDelegate {
public:
    void audioFileUpdatedPosition(AudioFile& file) override {
        ++updates;
        if (onUpdate) {
            onUpdate(file);
        }
    }
    void audioFileUpdatedPosition(AudioFile&, std::int64_t position) override {
        positions.push_back(position);
    }
    bool takesReadAudio() const override { return floats; }
    void audioFileReadAudio(AudioFile&, float** buffers, std::uint32_t frames,
                            std::uint32_t channels) override {
        lastChannels = channels;
        // Only buffers[channels - 1] is kept, so for stereo these are channel 1's samples.
        floatsRead.insert(floatsRead.end(), buffers[channels - 1], buffers[channels - 1] + frames);
    }
    int updates = 0;
    std::vector<std::int64_t> positions;
    bool floats = false;
    std::uint32_t lastChannels = 0;
    std::vector<float> floatsRead;
    std::function<void(AudioFile&)> onUpdate;
};

class AudioFileTest : public ::testing::Test {
protected:
    // 44100 frames: a ramp on channel 0 (frame / 44100) and silence on channel 1.
    std::filesystem::path writeRamp(int frames = 44100) {
        const auto path = folder.path / "ramp.wav";
        writeSoundFile(
            path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, frames,
            [](int channel, std::int64_t f) { return channel == 0 ? float(f) / 44100 : 0.0f; });
        return path;
    }
    SoundFolder folder;
};

TEST_F(AudioFileTest, SeeksAndTellsThePositionInClientFrames) {
    auto delegate = std::make_shared<RecordingFileDelegate>();
    auto file = AudioFile::audioFileWithURL(writeRamp(), delegate);
    ASSERT_TRUE(file);
    file->seekToFrame(22050);
    EXPECT_EQ(22050, file->frameIndex());
    EXPECT_FLOAT_EQ(0.5f, file->currentTime());
    // The seek reports exactly one position, 22050, which is 0.5 s at 44100 Hz.
    EXPECT_EQ(std::vector<std::int64_t>{22050}, delegate->positions);

    auto list = AudioUtilities::audioBufferListWithNumberOfFrames(4, 2, false);
    std::uint32_t read = 0;
    // eof starts true so the test can see readFrames clear it.
    bool eof = true;
    file->readFrames(4, list, &read, &eof);
    EXPECT_EQ(4u, read);
    EXPECT_FALSE(eof);
    EXPECT_FLOAT_EQ(22050.0f / 44100, static_cast<float*>(list->mBuffers[0].mData)[0]);
    // After a 4-frame read from 22050, the reported position is 22054, and the position-only
    // callback has come twice.
    EXPECT_EQ(22054, delegate->positions.back());
    EXPECT_EQ(2, delegate->updates);

    file->setCurrentTime(0.25);
    EXPECT_EQ(11025, file->frameIndex());
    // Seeks stay within the file.
    file->seekToFrame(-5);
    EXPECT_EQ(0, file->frameIndex());
    file->seekToFrame(1'000'000);
    EXPECT_EQ(44100, file->frameIndex());
    EXPECT_EQ("00:01", file->formattedCurrentTime());
    // At the end: nothing more, and the end of file.
    read = 7;
    file->readFrames(4, list, &read, &eof);
    EXPECT_EQ(0u, read);
    EXPECT_TRUE(eof);
    AudioUtilities::freeBufferList(list);
}

// Position and time agree when the client rate is not the file's: the time reaches the
// duration at the last client frame.
TEST_F(AudioFileTest, TimeFollowsClientFramesAcrossRates) {
    const auto path = folder.path / "48k.wav";
    writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 96000,
                   [](int, std::int64_t) { return 0.0f; });
    auto file = AudioFile::audioFileWithURL(path);
    ASSERT_TRUE(file);
    // 96000 frames at 48 kHz last 2 s; at the default client rate of 44100 this gives 88200 client
    // frames. Frame 88200 is 2.0 s, and 1.0 s maps back to frame 44100.
    EXPECT_EQ(88200, file->totalClientFrames());
    file->seekToFrame(88200);
    EXPECT_FLOAT_EQ(2.0f, file->currentTime());
    file->setCurrentTime(1.0);
    EXPECT_EQ(44100, file->frameIndex());
}

// While a read holds the file (here: from inside the delegate's position callback), a second
// read, a seek and a waveform request do nothing, and the read leaves its out-values alone.
TEST_F(AudioFileTest, BusyFileRefusesWithoutWaiting) {
    auto delegate = std::make_shared<RecordingFileDelegate>();
    auto file = AudioFile::audioFileWithURL(writeRamp(), delegate);
    ASSERT_TRUE(file);
    std::uint32_t innerRead = 1234;
    bool innerEof = true;
    std::shared_ptr<AudioFloatData> innerWaveform = std::make_shared<AudioFloatData>(0, nullptr, 0);
    auto innerList = AudioUtilities::audioBufferListWithNumberOfFrames(8, 2, false);
    bool inner = false;
    // std::exchange lets only the first callback make the inner calls, so the calls made from the
    // hook cannot trigger the hook again.
    delegate->onUpdate = [&](AudioFile& f) {
        if (std::exchange(inner, true)) {
            return;
        }
        f.readFrames(8, innerList, &innerRead, &innerEof);
        f.seekToFrame(40000);
        innerWaveform = f.getWaveformDataWithNumberOfPoints(4);
    };
    auto list = AudioUtilities::audioBufferListWithNumberOfFrames(16, 2, false);
    std::uint32_t read = 0;
    bool eof = false;
    file->readFrames(16, list, &read, &eof);
    EXPECT_EQ(16u, read);
    // The preset values 1234, true and a non-null waveform all survive, which shows the inner
    // calls were refused. A frameIndex of 16 shows the seek to 40000 had no effect.
    EXPECT_EQ(1234u, innerRead);
    EXPECT_TRUE(innerEof);
    EXPECT_EQ(nullptr, innerWaveform);
    EXPECT_EQ(16, file->frameIndex());
    AudioUtilities::freeBufferList(list);
    AudioUtilities::freeBufferList(innerList);
}

// A file whose first half is a tone at 0.5 and second half at 0.25 (channel 0), silence on
// channel 1: four points give the RMS of each quarter, and the position is kept.
TEST_F(AudioFileTest, WaveformDataIsTheRmsOfEqualParts) {
    const auto path = folder.path / "halves.aif";
    writeSoundFile(
        path, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 44100, 2, 88200, [](int c, std::int64_t f) {
            // At 44100 Hz a 441 Hz tone is 100 frames a cycle. The 88200 frames split into four
            // points of 22050 frames each: two in the 0.5 half and two in the 0.25 half.
            return c == 1 ? 0.0f : tone(441, 44100, std::size_t(f), f < 44100 ? 0.5f : 0.25f);
        });
    auto file = AudioFile::audioFileWithURL(path);
    ASSERT_TRUE(file);
    file->seekToFrame(1000);
    auto data = file->getWaveformDataWithNumberOfPoints(4);
    ASSERT_TRUE(data);
    EXPECT_EQ(2, data->numberOfChannels());
    EXPECT_EQ(4u, data->bufferSize());
    const float expected[] = {0.5f, 0.5f, 0.25f, 0.25f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(expected[i] / std::sqrt(2.0f), data->bufferForChannel(0)[i], 1e-4) << i;
        EXPECT_EQ(0.0f, data->bufferForChannel(1)[i]) << i;
    }
    EXPECT_EQ(nullptr, data->bufferForChannel(2));
    EXPECT_EQ(nullptr, data->bufferForChannel(-1));
    // Building the waveform leaves the read position where the seek put it.
    EXPECT_EQ(1000, file->frameIndex());
    // The default is 1024 points.
    auto defaults = file->getWaveformData();
    ASSERT_TRUE(defaults);
    EXPECT_EQ(1024u, defaults->bufferSize());
}

TEST_F(AudioFileTest, WaveformOfNoPointsOrTooFewFramesIsNothing) {
    auto file = AudioFile::audioFileWithURL(writeRamp(100));
    ASSERT_TRUE(file);
    // 0 points, and 101 points from 100 frames, give nothing. With 100 points each point is one
    // frame, so point 99 is the ramp value 99/44100.
    EXPECT_EQ(nullptr, file->getWaveformDataWithNumberOfPoints(0));
    EXPECT_EQ(nullptr, file->getWaveformDataWithNumberOfPoints(101));
    auto data = file->getWaveformDataWithNumberOfPoints(100);
    ASSERT_TRUE(data);
    EXPECT_NEAR(99.0f / 44100, data->bufferForChannel(0)[99], 1e-7);
}

// The completion is called on the main queue, with nothing for a request that has no answer.
TEST_F(AudioFileTest, WaveformCompletionRunsOnTheMainQueue) {
    auto file = AudioFile::audioFileWithURL(writeRamp());
    ASSERT_TRUE(file);
    std::vector<std::pair<float, std::int32_t>> results;
    file->getWaveformDataWithNumberOfPoints(10, [&](float** buffers, std::int32_t length) {
        EXPECT_TRUE(isMainThread());
        results.emplace_back(buffers ? buffers[0][9] : -1.0f, length);
    });
    // A 0-point request still calls its completion, with null buffers and a length of 0. The null
    // completion below must not break the other two.
    file->getWaveformDataWithNumberOfPoints(0, [&](float** buffers, std::int32_t length) {
        results.emplace_back(buffers ? 0.0f : -1.0f, length);
    });
    file->getWaveformDataWithNumberOfPoints(10, nullptr);
    // Runs the main queue until both completions have arrived.
    ASSERT_TRUE(runMainUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(10, results[0].second);
    // Point 9 covers frames 39690 to 44099, where the ramp runs from 0.9 to 1, so its RMS is above
    // 0.9; the 0.95 factor leaves a margin.
    EXPECT_GT(results[0].first, 0.9f * 0.95f);  // the last tenth of the ramp
    EXPECT_EQ((std::pair<float, std::int32_t>(-1.0f, 0)), results[1]);
}

TEST_F(AudioFileTest, ReadsAreHandedToTheDelegateAsFloat) {
    auto delegate = std::make_shared<RecordingFileDelegate>();
    delegate->floats = true;
    const auto path = folder.path / "int.wav";
    writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 3000,
                   [](int c, std::int64_t) { return c == 1 ? 0.25f : 0.0f; });
    auto file = AudioFile::audioFileWithURL(path, delegate, test::int16Interleaved(44100, 2));
    ASSERT_TRUE(file);
    // One float buffer of 2048 mono frames holds 8192 bytes, the same size as 2048 interleaved
    // int16 stereo frames (2048 × 2 × 2).
    auto list = AudioUtilities::audioBufferListWithNumberOfFrames(
        2048, 1, true);  // room for 2048 int16 stereo frames
    std::uint32_t read = 0;
    bool eof = false;
    file->readFrames(2048, list, &read, &eof);
    EXPECT_EQ(2048u, read);
    EXPECT_EQ(8192u, list->mBuffers[0].mDataByteSize);
    // Sample 1 is channel 1 of frame 0: 0.25 × 32768 = 8192.
    EXPECT_EQ(8192, static_cast<std::int16_t*>(list->mBuffers[0].mData)[1]);
    // At most the float buffers' 1024 frames reach the delegate.
    EXPECT_EQ(2u, delegate->lastChannels);
    // The 2048 frames read reach the delegate capped at 1024 float frames, from channel 1, which
    // holds 0.25.
    ASSERT_EQ(1024u, delegate->floatsRead.size());
    EXPECT_FLOAT_EQ(0.25f, delegate->floatsRead[1023]);
    AudioUtilities::freeBufferList(list);
}

TEST_F(AudioFileTest, MetadataDescriptionAndCopy) {
    const auto path = folder.path / "titled.wav";
    writeSoundFile(
        path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 800,
        [](int, std::int64_t) { return 0.0f; }, "CQ contest");
    auto file =
        AudioFile::audioFileWithURL(path, {}, AudioUtilities::monoFloatFormatWithSampleRate(8000));
    ASSERT_TRUE(file);
    EXPECT_EQ("CQ contest", file->metadata().at("title"));
    const std::string text = file->description();
    // The description is checked only for these fragments, including the url line, the frame
    // count, the title and the client format's sample rate.
    EXPECT_NE(std::string::npos, text.find("url: " + path.string() + ",\n"));
    EXPECT_NE(std::string::npos, text.find("totalFrames: 800,"));
    EXPECT_NE(std::string::npos, text.find("title = \"CQ contest\";"));
    EXPECT_NE(std::string::npos, text.find("clientFormat: { \nSample Rate:             8000,"));

    auto copy = file->copy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(path.string(), copy->url());
    // The copy opens the same path but in the default client format, not the 8000 Hz mono format
    // of the original. The default format is the float format.
    EXPECT_EQ(AudioFile::defaultClientFormat(), copy->clientFormat());
    EXPECT_EQ(AudioFile::floatFormat(), AudioFile::defaultClientFormat());
}

TEST_F(AudioFileTest, MissingOrUnreadableFilesGiveNoFile) {
    test::LogCapture log;
    Error error;
    // A missing file fills in failureReason with the path and logs nothing.
    EXPECT_EQ(nullptr, AudioFile::audioFileWithURL((folder.path / "none.wav").string(), &error));
    EXPECT_EQ("There is no file at " + (folder.path / "none.wav").string() + ".",
              error.failureReason);
    EXPECT_TRUE(log.lines().empty());

    // Text under a sound file's name: neither libsndfile nor the MPEG-4 reader knows it.
    const auto notes = folder.path / "notes.m4a";
    std::FILE* f = std::fopen(notes.c_str(), "wb");
    const char text[] = "73 de the evening net, see you on 40 m tomorrow\n";
    std::fwrite(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_EQ(nullptr, AudioFile::audioFileWithURL(notes.string(), &error));
    // Text that no reader recognises gives kAudioFileUnsupportedFileTypeError and exactly one
    // logged line.
    EXPECT_EQ(kAudioFileUnsupportedFileTypeError, error.code);
    EXPECT_EQ(std::vector<std::string>{"Error: Failed to create ExtAudioFileRef ('typ?')"},
              log.lines());
    EXPECT_EQ((std::vector<std::string>{"aac", "caf", "aif", "aiff", "aifc", "mp3", "mp4", "m4a",
                                        "snd", "au", "sd2", "wav"}),
              AudioFile::supportedAudioFileTypes());
}

}  // namespace
}  // namespace vm
