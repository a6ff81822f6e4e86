#pragma once
// What the sound-file tests share: a tone appended to a recorder in its client format, a file read
// whole through AudioFile, and the RMS level of a stretch of samples.
#include "localaudio/AudioFile.h"
#include "localaudio/AudioUtilities.h"
#include "localaudio/FileRecorder.h"
#include "platform/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vm::test {

// Appends `seconds` of a tone (0.5 on channel 0, 0.25 on the others) in the recorder's client
// format (float or 16-bit, interleaved or not), 512 frames at a time.
inline void appendTone(FileRecorder& recorder, double seconds, double toneHz = 1000) {
    const AudioStreamBasicDescription format = recorder.clientFormat();
    const double rate = format.mSampleRate;
    const std::uint32_t channels = format.mChannelsPerFrame;
    const bool interleaved = AudioUtilities::isInterleaved(format);
    const std::uint32_t buffers = interleaved ? 1 : channels;
    const std::uint32_t perBuffer = interleaved ? channels : 1;
    OwnedBufferList list(buffers, 512 * format.mBytesPerFrame, perBuffer);
    const auto total = std::size_t(seconds * rate);
    for (std::size_t at = 0; at < total; at += 512) {
        const auto frames = std::uint32_t(std::min<std::size_t>(512, total - at));
        for (std::uint32_t f = 0; f < frames; ++f) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                const float s = tone(toneHz, rate, at + f, c == 0 ? 0.5f : 0.25f);
                const std::uint32_t b = interleaved ? 0 : c;
                const std::size_t i = interleaved ? std::size_t(f) * channels + c : f;
                if (format.mBitsPerChannel == 16) {
                    list.samples<std::int16_t>(b)[i] = std::int16_t(std::lround(s * 32767));
                } else {
                    list.samples<float>(b)[i] = s;
                }
            }
        }
        recorder.appendDataFromBufferList(list.list(), frames);
    }
}

// Reads the whole file in pieces of `piece` frames into one vector per channel (client format
// float, non-interleaved or interleaved). The end of the file comes with no frames.
inline std::vector<std::vector<float>> readAll(AudioFile& file, std::uint32_t piece = 512) {
    const AudioStreamBasicDescription client = file.clientFormat();
    const std::uint32_t channels = client.mChannelsPerFrame;
    const bool interleaved = AudioUtilities::isInterleaved(client);
    std::vector<std::vector<float>> out(channels);
    AudioBufferList* list =
        AudioUtilities::audioBufferListWithNumberOfFrames(piece, channels, interleaved);
    for (;;) {
        for (std::uint32_t b = 0; b < list->mNumberBuffers; ++b) {
            audioBuffers(list)[b].mDataByteSize = piece * (interleaved ? channels : 1) * 4;
        }
        std::uint32_t read = 0;
        bool eof = false;
        file.readFrames(piece, list, &read, &eof);
        if (eof) {
            EXPECT_EQ(0u, read);
            break;
        }
        for (std::uint32_t c = 0; c < channels; ++c) {
            const auto* data =
                static_cast<const float*>(audioBuffers(list)[interleaved ? 0 : c].mData);
            for (std::uint32_t f = 0; f < read; ++f) {
                out[c].push_back(interleaved ? data[f * channels + c] : data[f]);
            }
        }
    }
    AudioUtilities::freeBufferList(list);
    return out;
}

inline float rms(const std::vector<float>& v, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, v.size());
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum += double(v[i]) * v[i];
    }
    return to > from ? float(std::sqrt(sum / double(to - from))) : 0.0f;
}

}  // namespace vm::test
