// One 10 ms render step of received audio: 240 frames of 16-bit stereo at 24 kHz taken from the
// ring buffer and converted to float, one buffer per channel; beside it a plain copy of the same
// 960 bytes, and the ring traffic alone (the producer's append, the consumer's drop). Then the
// 2:1 converters of the same 10 ms in stereo floats: 240 frames up to 480 at 48 kHz, 480 down.
#include "localaudio/AudioFloatConverter.h"
#include "localaudio/RingBuffer.h"
#include "localaudio/RingBufferAudioBufferList.h"
#include "platform/audio/HalfBandResampler.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace vm;

constexpr std::uint32_t kFrames = 240;

// Interleaved 16-bit stereo at 24 kHz: 2 channels of 2 bytes make 4 bytes per frame, one frame per
// packet. The ring calls and the converter both read the source buffer with this layout.
AudioStreamBasicDescription int16Stereo() {
    AudioStreamBasicDescription f;
    f.mSampleRate = 24000;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    f.mBytesPerPacket = f.mBytesPerFrame = 4;
    f.mFramesPerPacket = 1;
    f.mChannelsPerFrame = 2;
    f.mBitsPerChannel = 16;
    return f;
}

// One AudioBufferList whose single buffer points into pcm. The list holds that data pointer, so a
// Source is used in place and pcm is never resized.
struct Source {
    Source() : pcm(kFrames * 2), storage(audioBufferListSize(1)) {
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            // The 16-bit cast wraps, which gives a changing pattern rather than silence. For
            // example, i = 400 gives 38800, stored as 38800 - 65536 = -26736.
            pcm[i] = std::int16_t(i * 97);
        }
        list()->mNumberBuffers = 1;
        // Both channels are interleaved in one buffer of 240 × 4 = 960 bytes.
        list()->mBuffers[0] = AudioBuffer{2, kFrames * 4, pcm.data()};
    }
    AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(storage.data()); }
    std::vector<std::int16_t> pcm;
    std::vector<std::uint8_t> storage;
};

void BM_PlainCopy(benchmark::State& state) {
    Source source;
    std::vector<std::uint8_t> out(kFrames * 4);
    for (auto _ : state) {
        std::memcpy(out.data(), source.pcm.data(), out.size());
        // Without these, the copy into a buffer nothing reads could be removed entirely.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainCopy);

void BM_RingAppendAndDrop(benchmark::State& state) {
    Source source;
    const auto format = int16Stereo();
    RingBuffer ring;
    RingBufferInit(&ring, 28800);
    for (auto _ : state) {
        RingBufferCopyAudioBufferList(&ring, source.list(), kFrames, format);
        std::uint32_t frames = kFrames;
        // Each iteration appends and then drops the same 240 frames, so the fill level stays level
        // and the ring never fills.
        RingBufferDequeueBufferListFrames(&ring, &frames, nullptr, format);
        benchmark::DoNotOptimize(frames);
    }
    RingBufferCleanup(&ring);
}
BENCHMARK(BM_RingAppendAndDrop);

void BM_RenderStep(benchmark::State& state) {
    Source source;
    const auto format = int16Stereo();
    RingBuffer ring;
    RingBufferInit(&ring, 28800);
    std::vector<std::uint8_t> pcm(kFrames * 4);
    std::vector<std::uint8_t> storage(audioBufferListSize(1));
    auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
    AudioFloatConverter converter(format);
    std::vector<float> left(kFrames), right(kFrames);
    float* buffers[] = {left.data(), right.data()};
    for (auto _ : state) {
        RingBufferCopyAudioBufferList(&ring, source.list(), kFrames, format);
        // The list is rebuilt before each dequeue so it describes the full 960-byte output buffer
        // every time.
        list->mNumberBuffers = 1;
        list->mBuffers[0] = AudioBuffer{2, kFrames * 4, pcm.data()};
        // frames is passed in and out; the conversion uses whatever count the dequeue leaves here.
        std::uint32_t frames = kFrames;
        RingBufferDequeueBufferListFrames(&ring, &frames, list, format);
        // The output is planar: buffers[0] receives the left channel and buffers[1] the right.
        converter.convertDataFromAudioBufferList(list, frames, buffers);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    RingBufferCleanup(&ring);
}
BENCHMARK(BM_RenderStep);

void BM_HalfBand(benchmark::State& state) {
    // Argument 1 selects upsampling and 0 selects downsampling.
    const bool up = state.range(0) != 0;
    HalfBandResampler resampler(
        up ? HalfBandResampler::Direction::Up : HalfBandResampler::Direction::Down, 2);
    // Either way the step covers 10 ms: up turns 240 input frames into 480, and down turns 480
    // into 240.
    const std::uint32_t frames = up ? kFrames : 2 * kFrames;
    std::vector<float> in(std::size_t(frames) * 2);
    for (std::size_t i = 0; i < in.size(); ++i) {
        // The same pattern as Source, scaled by 1/32768 into [-1, 1).
        in[i] = float(std::int16_t(i * 97)) / 32768.0f;
    }
    // Room for twice the input plus one frame, in stereo: 481 × 2 = 962 floats when upsampling 240
    // frames.
    std::vector<float> out(std::size_t(2 * frames + 1) * 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(resampler.process(in.data(), frames, out.data()));
        benchmark::ClobberMemory();
    }
    state.SetLabel(up ? "up" : "down");
}
BENCHMARK(BM_HalfBand)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
