#include "platform/audio/AudioConverter.h"

#include "platform/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace vm {
namespace {

using test::OwnedBufferList;

// An input procedure that hands over `frames` frames of a list once, then nothing.
struct OneShot {
    AudioBufferList* source;
    std::uint32_t frames;
    std::uint32_t bytesPerFrame;
    std::uint32_t handed = 0;
    OSStatus operator()(std::uint32_t* count, AudioBufferList* io, AudioStreamPacketDescription**) {
        const std::uint32_t n = std::min(*count, frames - handed);
        for (std::uint32_t b = 0; b < io->mNumberBuffers; ++b) {
            audioBuffers(io)[b] = audioBuffers(source)[b];
            audioBuffers(io)[b].mData =
                static_cast<std::uint8_t*>(audioBuffers(io)[b].mData) + handed * bytesPerFrame;
            audioBuffers(io)[b].mDataByteSize = n * bytesPerFrame;
        }
        handed += n;
        *count = n;
        return 0;
    }
};

TEST(AudioConverterTest, ConvertsSampleTypesLayoutsAndChannelCounts) {
    // Stereo int16 interleaved -> float non-interleaved.
    std::unique_ptr<AudioConverter> converter;
    ASSERT_EQ(0, AudioConverter::create(test::int16Interleaved(24000, 2),
                                        test::floatNonInterleaved(24000, 2), &converter));
    OwnedBufferList in(1, 4 * 2, 2);
    const std::int16_t pcm[] = {16384, -32768, -16384, 32767};
    std::memcpy(in.samples<std::int16_t>(0), pcm, sizeof pcm);
    OwnedBufferList out(2, 2 * 4);
    std::uint32_t frames = 2;
    OneShot source{in.list(), 2, 4};
    ASSERT_EQ(0, converter->fillComplexBuffer(std::ref(source), &frames, out.list(), nullptr));
    EXPECT_EQ(2u, frames);
    EXPECT_FLOAT_EQ(0.5f, out.samples<float>(0)[0]);
    EXPECT_FLOAT_EQ(-0.5f, out.samples<float>(0)[1]);
    EXPECT_FLOAT_EQ(-1.0f, out.samples<float>(1)[0]);
    EXPECT_NEAR(1.0f, out.samples<float>(1)[1], 1e-4);

    // Mono float -> stereo copies; stereo -> mono averages; float -> big-endian int32.
    ASSERT_EQ(0, AudioConverter::create(test::floatNonInterleaved(8000, 1),
                                        test::floatNonInterleaved(8000, 2), &converter));
    OwnedBufferList mono(1, 4);
    *mono.samples<float>(0) = 0.25f;
    OwnedBufferList stereo(2, 4);
    frames = 1;
    OneShot monoSource{mono.list(), 1, 4};
    ASSERT_EQ(0,
              converter->fillComplexBuffer(std::ref(monoSource), &frames, stereo.list(), nullptr));
    EXPECT_EQ(0.25f, *stereo.samples<float>(0));
    EXPECT_EQ(0.25f, *stereo.samples<float>(1));

    AudioStreamBasicDescription bigEndian = test::int16Interleaved(8000, 1);
    bigEndian.mFormatFlags |= kAudioFormatFlagIsBigEndian;
    bigEndian.mBitsPerChannel = 32;
    bigEndian.mBytesPerFrame = bigEndian.mBytesPerPacket = 4;
    ASSERT_EQ(0, AudioConverter::create(test::floatNonInterleaved(8000, 2), bigEndian, &converter));
    *stereo.samples<float>(0) = 0.5f;
    *stereo.samples<float>(1) = 0.0f;
    OwnedBufferList be(1, 4);
    frames = 1;
    OneShot stereoSource{stereo.list(), 1, 4};
    ASSERT_EQ(0, converter->fillComplexBuffer(std::ref(stereoSource), &frames, be.list(), nullptr));
    const std::uint8_t expected[] = {0x20, 0x00, 0x00, 0x00};  // 0.25 as big-endian int32
    EXPECT_EQ(0, std::memcmp(expected, be.samples<std::uint8_t>(0), 4));
}

TEST(AudioConverterTest, RefusesWhatItCannotConvert) {
    std::unique_ptr<AudioConverter> converter;
    AudioStreamBasicDescription aac{};
    aac.mFormatID = kAudioFormatMPEG4AAC;
    aac.mSampleRate = 44100;
    aac.mChannelsPerFrame = 2;
    EXPECT_EQ(kAudioFormatUnsupportedError,
              AudioConverter::create(aac, test::floatNonInterleaved(44100, 2), &converter));
    EXPECT_EQ(kAudioFormatUnsupportedError,
              AudioConverter::create(test::floatNonInterleaved(44100, 2),
                                     test::floatNonInterleaved(44100, 4), &converter));
    EXPECT_EQ(nullptr, converter);
}

TEST(AudioConverterTest, NeverWritesPastTheOutputBuffers) {
    std::unique_ptr<AudioConverter> converter;
    ASSERT_EQ(0, AudioConverter::create(test::floatNonInterleaved(8000, 1),
                                        test::floatNonInterleaved(8000, 1), &converter));
    OwnedBufferList in(1, 4000 * 4);
    OwnedBufferList out(1, 100 * 4);
    std::uint32_t frames = 4000;
    OneShot source{in.list(), 4000, 4};
    ASSERT_EQ(0, converter->fillComplexBuffer(std::ref(source), &frames, out.list(), nullptr));
    EXPECT_EQ(100u, frames);
    EXPECT_EQ(400u, out.list()->mBuffers[0].mDataByteSize);
}

TEST(AudioConverterTest, ResamplesAToneKeepingItsFrequency) {
    // 1 kHz at 24 kHz in, 48 kHz out: the output holds twice the frames and the same tone.
    std::unique_ptr<AudioConverter> converter;
    ASSERT_EQ(0, AudioConverter::create(test::int16Interleaved(24000, 1),
                                        test::floatNonInterleaved(48000, 1), &converter));
    constexpr std::uint32_t inFrames = 24000;
    OwnedBufferList in(1, inFrames * 2);
    for (std::uint32_t i = 0; i < inFrames; ++i) {
        in.samples<std::int16_t>(0)[i] = std::int16_t(test::tone(1000, 24000, i) * 32767);
    }
    OneShot source{in.list(), inFrames, 2};
    std::vector<float> output;
    for (;;) {
        OwnedBufferList out(1, 512 * 4);
        std::uint32_t frames = 512;
        ASSERT_EQ(0, converter->fillComplexBuffer(std::ref(source), &frames, out.list(), nullptr));
        output.insert(output.end(), out.samples<float>(0), out.samples<float>(0) + frames);
        if (frames == 0) {
            break;
        }
    }
    // The resampler holds back a few frames of history at the end of a stream.
    EXPECT_NEAR(double(output.size()), 2.0 * inFrames, 200);
    int crossings = 0;
    for (std::size_t i = 1000; i + 1 < 41000; ++i) {
        crossings += (output[i] < 0) != (output[i + 1] < 0);
    }
    EXPECT_NEAR(crossings, 2 * 1000 * 40000 / 48000, 2);  // two per cycle over 40000 frames
    float peak = 0;
    for (std::size_t i = 1000; i < 41000; ++i) {
        peak = std::max(peak, std::abs(output[i]));
    }
    EXPECT_NEAR(0.5f, peak, 0.01f);
}

TEST(AudioConverterTest, ResamplingPullsOnlyWhatEachOutputNeeds) {
    // 441 frames out at 44100 Hz are 240 frames in at 24000 Hz. A source that renders on demand
    // (a ring that a player fills at the same pace) must be asked for that much each time, not
    // for a little more that the resampler then keeps.
    std::unique_ptr<AudioConverter> converter;
    ASSERT_EQ(0, AudioConverter::create(test::int16Interleaved(24000, 2),
                                        test::floatNonInterleaved(44100, 2), &converter));
    std::vector<std::int16_t> silence(2 * AudioConverter::kChunk);
    std::uint32_t pulled = 0;
    auto source = [&](std::uint32_t* count, AudioBufferList* io, AudioStreamPacketDescription**) {
        audioBuffers(io)[0] = AudioBuffer{2, *count * 4, silence.data()};
        pulled += *count;
        return OSStatus(0);
    };
    for (int call = 0; call < 400; ++call) {
        SCOPED_TRACE(call);
        OwnedBufferList out(2, 441 * 4);
        pulled = 0;
        std::uint32_t frames = 441;
        ASSERT_EQ(0, converter->fillComplexBuffer(source, &frames, out.list(), nullptr));
        ASSERT_EQ(441u, frames);
        if (call >= 2) {
            ASSERT_NEAR(240.0, double(pulled), 1.0);
        }
    }
}

// What a 2:1 converter makes of one tone: the output level at the tone's own frequency and at
// the image (up) or alias (down) it must not leave, both in dB of the input's level.
struct HalfBandCase {
    const char* name;
    double inRate, outRate;
    double tone;      // Hz, in the input
    bool passes;      // the tone lies in the band both rates carry
    double unwanted;  // Hz, the image or alias in the output (0: none to check)
};
void PrintTo(const HalfBandCase& c, std::ostream* os) { *os << c.name; }

// The level of `hz` in `x` (dB of full-scale sine), through a Blackman-Harris window, whose
// sidelobes lie below what is measured here.
double levelDb(const std::vector<float>& x, double rate, double hz) {
    const std::size_t n = x.size();
    double re = 0, im = 0, gain = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = 2 * M_PI * double(i) / double(n - 1);
        const double w =
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        re += w * x[i] * std::cos(2 * M_PI * hz * double(i) / rate);
        im -= w * x[i] * std::sin(2 * M_PI * hz * double(i) / rate);
        gain += w;
    }
    return 20 * std::log10(2 * std::hypot(re, im) / gain + 1e-300);
}

class HalfBand : public ::testing::TestWithParam<HalfBandCase> {};

// Flat to 45 % of the lower rate's band, and images and aliases from 55 % of it on at least
// 95 dB down: what the general resampler (libsamplerate's medium converter) offers. The output is
// taken in device-sized pieces, as a render asks for it.
TEST_P(HalfBand, PassesTheBandFlatAndKeepsImagesAndAliasesOut) {
    const HalfBandCase& c = GetParam();
    std::unique_ptr<AudioConverter> converter;
    ASSERT_EQ(0, AudioConverter::create(test::floatNonInterleaved(c.inRate, 1),
                                        test::floatNonInterleaved(c.outRate, 1), &converter));
    const auto inFrames = std::uint32_t(c.inRate / 2);
    OwnedBufferList in(1, inFrames * 4);
    for (std::uint32_t i = 0; i < inFrames; ++i) {
        in.samples<float>(0)[i] = float(0.5 * std::sin(2 * M_PI * c.tone * i / c.inRate));
    }
    OneShot source{in.list(), inFrames, 4};
    std::vector<float> output;
    for (;;) {
        OwnedBufferList out(1, 480 * 4);
        std::uint32_t frames = 480;
        ASSERT_EQ(0, converter->fillComplexBuffer(std::ref(source), &frames, out.list(), nullptr));
        output.insert(output.end(), out.samples<float>(0), out.samples<float>(0) + frames);
        if (frames < 480) {
            break;
        }
    }
    ASSERT_EQ(output.size(), std::size_t(c.outRate / 2)) << "every frame, none held back";
    const std::vector<float> steady(output.begin() + 1000, output.end() - 1000);
    const double input = 20 * std::log10(0.5);
    if (c.passes) {
        EXPECT_NEAR(levelDb(steady, c.outRate, c.tone) - input, 0.0, 0.01);
    }
    if (c.unwanted > 0) {
        EXPECT_LT(levelDb(steady, c.outRate, c.unwanted) - input, -95.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    TwoToOne, HalfBand,
    ::testing::Values(HalfBandCase{"UpLowTone", 24000, 48000, 1000, true, 23000},
                      HalfBandCase{"UpBandEdge", 24000, 48000, 10800, true, 13200},
                      HalfBandCase{"DownLowTone", 48000, 24000, 1000, true, 0},
                      HalfBandCase{"DownBandEdge", 48000, 24000, 10800, true, 0},
                      HalfBandCase{"DownAliasFromAbove", 48000, 24000, 13200, false, 10800},
                      HalfBandCase{"DownAliasFromTheTop", 48000, 24000, 20000, false, 4000}),
    [](const auto& param) { return std::string(param.param.name); });

// The filter's sums, written out one output at a time, for two channels of noise fed in calls of
// uneven sizes (one frame, odd counts, the most a call takes): every output equals the textbook
// sum exactly, whatever the split, the channel or the parity of the frames before.
TEST(HalfBandResamplerTest, EveryOutputIsItsOwnSumWhateverTheCallSizes) {
    const auto& h = HalfBandResampler::coefficients();
    std::mt19937 random(56);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const std::vector<std::uint32_t> calls{1, 7, 240, 333, 2048, 5, 2, 1, 480, 9};
    std::uint32_t frames = 0;
    for (std::uint32_t n : calls) {
        frames += n;
    }
    std::vector<float> input(std::size_t(frames) * 2);
    for (float& sample : input) {
        sample = noise(random);
    }
    const auto x = [&](std::int64_t frame, int channel) {
        return frame < 0 ? 0.0f : input[std::size_t(frame) * 2 + std::size_t(channel)];
    };
    for (const auto direction :
         {HalfBandResampler::Direction::Up, HalfBandResampler::Direction::Down}) {
        const bool up = direction == HalfBandResampler::Direction::Up;
        SCOPED_TRACE(up ? "up" : "down");
        HalfBandResampler resampler(direction, 2);
        std::vector<float> output;
        std::uint32_t at = 0;
        for (std::uint32_t n : calls) {
            std::vector<float> part(std::size_t(2 * n + 1) * 2);
            const std::uint32_t made =
                resampler.process(input.data() + std::size_t(at) * 2, n, part.data());
            output.insert(output.end(), part.begin(), part.begin() + std::ptrdiff_t(made) * 2);
            at += n;
        }
        std::vector<float> expected;
        for (std::int64_t i = 0; i < frames; ++i) {
            if (!up && i % 2 == 0) {
                continue;  // one output for every second frame
            }
            for (int c = 0; c < 2; ++c) {
                float sum = up ? 0.0f : 0.5f * x(i - 65, c);
                for (std::int64_t k = 0; k < 66; ++k) {
                    sum += float(h[std::size_t(2 * k)] * (up ? 2.0 : 1.0)) *
                           x(i - (up ? k : 2 * k), c);
                }
                expected.push_back(sum);
            }
            if (up) {
                expected.push_back(x(i - 32, 0));
                expected.push_back(x(i - 32, 1));
            }
        }
        ASSERT_EQ(output.size(), expected.size());
        for (std::size_t i = 0; i < output.size(); ++i) {
            ASSERT_EQ(output[i], expected[i]) << "sample " << i;
        }
    }
}

}  // namespace
}  // namespace vm
