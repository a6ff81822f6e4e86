/*
 * Builds what the audio tests share: device records with filled-in names and uids, float
 * non-interleaved and int16 interleaved linear PCM formats, a sine sample, a scope that makes a
 * TestAudioBackend the shared backend, and a buffer list that owns its memory. The scope hands its
 * backend to AudioBackend::setShared on construction and hands it nullptr on destruction. An
 * OwnedBufferList's buffer entries point into its own vectors, so the list it returns is usable
 * only while the object lives.
 */
#pragma once
// Installs a TestAudioBackend as the process's sound system for one test, and makes devices and
// formats the audio tests share.
#include "platform/audio/TestAudioBackend.h"

#include <cmath>
#include <memory>
#include <vector>

namespace vm::test {

inline AudioDeviceRecord makeDevice(AudioDeviceID id, std::uint32_t inputs, std::uint32_t outputs,
                                    double rate = 44100, std::string uid = {}) {
    AudioDeviceRecord r;
    r.deviceID = id;
    r.name = "Device " + std::to_string(id);
    r.manufacturer = "Test";
    // Without a given uid each device gets "test:" followed by its id, so devices with different
    // ids get different uids.
    r.uid = uid.empty() ? "test:" + std::to_string(id) : uid;
    r.inputChannels = inputs;
    r.outputChannels = outputs;
    r.sampleRate = rate;
    return r;
}

inline AudioStreamBasicDescription floatNonInterleaved(double rate, std::uint32_t channels) {
    AudioStreamBasicDescription f;
    f.mSampleRate = rate;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags =
        kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    // Each channel has its own buffer, so a frame is one 4-byte float whatever the channel count.
    f.mBytesPerPacket = f.mBytesPerFrame = 4;
    f.mFramesPerPacket = 1;
    f.mChannelsPerFrame = channels;
    f.mBitsPerChannel = 32;
    return f;
}

inline AudioStreamBasicDescription int16Interleaved(double rate, std::uint32_t channels) {
    AudioStreamBasicDescription f;
    f.mSampleRate = rate;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    // All channels share one buffer, so a stereo frame is 2 × 2 = 4 bytes.
    f.mBytesPerPacket = f.mBytesPerFrame = 2 * channels;
    f.mFramesPerPacket = 1;
    f.mChannelsPerFrame = channels;
    f.mBitsPerChannel = 16;
    return f;
}

// The devices most tests give the test sound system: a speaker and a microphone.
inline constexpr AudioDeviceID kSpeaker = 1;
inline constexpr AudioDeviceID kMicrophone = 2;

inline float tone(double frequency, double rate, std::size_t n, float amplitude = 0.5f) {
    // Sample n of a sine: 1000 Hz at 24000 Hz repeats every 24 samples and peaks at the amplitude,
    // 0.5 by default.
    return amplitude * float(std::sin(2 * M_PI * frequency * double(n) / rate));
}

// The backend of the test; the previous one comes back when the test ends.
class TestBackendScope {
public:
    TestBackendScope() : backend(std::make_shared<TestAudioBackend>()) {
        AudioBackend::setShared(backend);
    }
    ~TestBackendScope() { AudioBackend::setShared(nullptr); }
    TestBackendScope(const TestBackendScope&) = delete;
    TestBackendScope& operator=(const TestBackendScope&) = delete;

    std::shared_ptr<TestAudioBackend> backend;
};

// A buffer list over vectors it owns.
class OwnedBufferList {
public:
    OwnedBufferList(std::uint32_t buffers, std::uint32_t bytesPerBuffer,
                    std::uint32_t channelsPerBuffer = 1)
        : data_(buffers, std::vector<std::uint8_t>(bytesPerBuffer)),
          storage_(audioBufferListSize(buffers)) {
        list()->mNumberBuffers = buffers;
        for (std::uint32_t b = 0; b < buffers; ++b) {
            audioBuffers(list())[b] =
                AudioBuffer{channelsPerBuffer, bytesPerBuffer, data_[b].data()};
        }
    }
    AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(storage_.data()); }
    template <class T>
    T* samples(std::uint32_t buffer) {
        return reinterpret_cast<T*>(data_[buffer].data());
    }

private:
    std::vector<std::vector<std::uint8_t>> data_;
    std::vector<std::uint8_t> storage_;
};

}  // namespace vm::test
