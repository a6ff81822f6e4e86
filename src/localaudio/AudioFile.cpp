/*
 * Opens a sound file and reads it converted to a client format, by default stereo non-interleaved
 * float, keeping the position in client frames. open checks the path, opens a reader and records
 * format, length, duration and metadata; setClientFormat then builds the converter, the float
 * converter and the float buffers. readFrames, seekToFrame and the waveform builder take lock_
 * only when it is free and otherwise return at once. After reads and seeks the delegate hears the
 * position, and if it takes read audio it gets a float copy. Waveforms are per-point
 * root-mean-square levels, read from the file's start before seeking back.
 */
#include "localaudio/AudioFile.h"

#include "localaudio/AudioUtilities.h"
#include "localaudio/SoundFileFormat.h"
#include "platform/audio/AudioBufferStorage.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vm {

namespace {

// A waveform point longer than this is summed in parts, so a long file needs no large buffer.
constexpr std::uint32_t kWaveformChunkFrames = 16384;

}  // namespace

// The delegate defaults do nothing, and takesReadAudio is false, so readFrames makes no float copy
// unless a delegate asks for one.
void AudioFileDelegate::audioFileUpdatedPosition(AudioFile&) {}
void AudioFileDelegate::audioFileUpdatedPosition(AudioFile&, std::int64_t) {}
bool AudioFileDelegate::takesReadAudio() const { return false; }
void AudioFileDelegate::audioFileReadAudio(AudioFile&, float**, std::uint32_t, std::uint32_t) {}

// A serial queue, so waveform requests made together run one after another.
AudioFile::AudioFile()
    : info_(std::make_unique<AudioFileInfo>()),
      waveformQueue_(DispatchQueue::serial("com.velmorasoftware.vmsdr.audioFileWaveformQueue")) {}

AudioFile::~AudioFile() {
    freeFloatData();
    if (info_->reader) {
        AudioUtilities::checkResult(info_->reader->close(), "Failed to dispose of ext audio file");
    }
}

std::shared_ptr<AudioFile> AudioFile::audioFileWithURL(const std::string& url, Error* error) {
    return audioFileWithURL(url, std::weak_ptr<AudioFileDelegate>(), error);
}

std::shared_ptr<AudioFile> AudioFile::audioFileWithURL(const std::string& url,
                                                       std::weak_ptr<AudioFileDelegate> delegate,
                                                       Error* error) {
    return audioFileWithURL(url, std::move(delegate), defaultClientFormat(), error);
}

// url, client format and delegate are set before open, because open reads them. On failure null is
// returned and error is filled.
std::shared_ptr<AudioFile> AudioFile::audioFileWithURL(
    const std::string& url, std::weak_ptr<AudioFileDelegate> delegate,
    const AudioStreamBasicDescription& clientFormat, Error* error) {
    std::shared_ptr<AudioFile> file(new AudioFile);
    file->info_->url = url;
    file->info_->clientFormat = clientFormat;
    file->setDelegate(std::move(delegate));
    if (!file->open(error)) {
        return nullptr;
    }
    return file;
}

// The copy opens the same path afresh, with no delegate and the default client format rather than
// this file's.
std::shared_ptr<AudioFile> AudioFile::copy() const { return audioFileWithURL(info_->url); }

AudioStreamBasicDescription AudioFile::defaultClientFormat() {
    return AudioUtilities::stereoFloatNonInterleavedFormatWithSampleRate(
        float(defaultClientFormatSampleRate()));
}

AudioStreamBasicDescription AudioFile::floatFormat() { return defaultClientFormat(); }

std::vector<std::string> AudioFile::supportedAudioFileTypes() {
    return {"aac", "caf", "aif", "aiff", "aifc", "mp3", "mp4", "m4a", "snd", "au", "sd2", "wav"};
}

bool AudioFile::open(Error* error) {
    AudioFileInfo& info = *info_;
    std::error_code ec;
    // A missing path, or one that is not a regular file, fails with kAudioFileNotOpenError. The
    // error_code form keeps the check from throwing.
    if (!std::filesystem::is_regular_file(info.url, ec)) {
        setError(error, Error{"AudioFileErrorDomain", kAudioFileNotOpenError,
                              "The audio file could not be opened.",
                              fmt::format("There is no file at {}.", info.url)});
        return false;
    }
    OSStatus status = 0;
    std::string reason;
    info.reader = openSoundFileReader(info.url, &status, &reason);
    if (!info.reader) {
        AudioUtilities::checkResult(status, "Failed to create ExtAudioFileRef");
        setError(error, Error{"AudioFileErrorDomain", status, "The audio file could not be opened.",
                              reason});
        return false;
    }
    info.fileFormat = info.reader->fileFormat();
    info.totalFrames = info.reader->totalFrames();
    info.duration = double(info.totalFrames) / info.fileFormat.mSampleRate;
    info.metadata = info.reader->metadata();
    // Room for one converter chunk of file frames, kChunk times the file's channel count floats,
    // which the reading callback fills.
    info.fileFrames.resize(std::size_t(AudioConverter::kChunk) * info.fileFormat.mChannelsPerFrame);
    setClientFormat(info.clientFormat);
    return true;
}

void AudioFile::freeFloatData() {
    AudioUtilities::freeFloatBuffers(floatData_, info_->clientFormat.mChannelsPerFrame);
    floatData_ = nullptr;
}

void AudioFile::setClientFormat(const AudioStreamBasicDescription& clientFormat) {
    std::lock_guard lock(lock_);
    AudioFileInfo& info = *info_;
    // Unlike reading and seeking, this waits for lock_. The old float buffers are freed before
    // clientFormat changes, because freeFloatData frees them by its channel count.
    freeFloatData();
    info.clientFormat = clientFormat;
    AudioStreamBasicDescription source;
    source.mSampleRate = info.fileFormat.mSampleRate;
    AudioUtilities::setCanonicalAudioStreamBasicDescription(
        &source, info.fileFormat.mChannelsPerFrame, true);
    // A failed create is only reported; readLocked and the waveform builder check info.converter
    // before using it.
    AudioUtilities::checkResult(AudioConverter::create(source, clientFormat, &info.converter),
                                "Couldn't set client data format on file");
    floatConverter_ = AudioFloatConverter::converterWithInputFormat(clientFormat);
    floatData_ = AudioUtilities::floatBuffersWithNumberOfFrames(kFloatBufferFrames,
                                                                clientFormat.mChannelsPerFrame);
    // The converter starts afresh where the file is.
    frameIndex_ =
        totalFrames() > 0
            ? std::int64_t(std::llround(double(info.reader->tell()) * clientFormat.mSampleRate /
                                        info.fileFormat.mSampleRate))
            : 0;
}

// Callers hold lock_. The converter pulls file audio through input, and each pull reads at most
// kChunk frames into fileFrames and hands them over as one buffer. read goes in as the frames
// wanted and comes back as the frames delivered, which advance frameIndex_. A missing converter or
// buffer list, or zero frames, reads nothing.
std::uint32_t AudioFile::readLocked(std::uint32_t frames, AudioBufferList* bufferList) {
    AudioFileInfo& info = *info_;
    if (!info.converter || !bufferList || frames == 0) {
        return 0;
    }
    const std::uint32_t channels = info.fileFormat.mChannelsPerFrame;
    SoundFileReader* reader = info.reader.get();
    float* chunk = info.fileFrames.data();
    auto input = [reader, chunk, channels](std::uint32_t* count, AudioBufferList* ioData,
                                           AudioStreamPacketDescription**) -> OSStatus {
        // want is capped because fileFrames holds only one chunk.
        const std::uint32_t want = std::min(*count, AudioConverter::kChunk);
        const std::uint32_t got = reader->readFloat(chunk, want);
        audioBuffers(ioData)[0] =
            AudioBuffer{channels, got * channels * std::uint32_t(sizeof(float)), chunk};
        *count = got;
        return 0;
    };
    std::uint32_t read = frames;
    AudioUtilities::checkResult(
        info.converter->fillComplexBuffer(input, &read, bufferList, nullptr),
        "Failed to read audio data from file");
    frameIndex_ += read;
    return read;
}

void AudioFile::readFrames(std::uint32_t frames, AudioBufferList* bufferList,
                           std::uint32_t* framesRead, bool* eof) {
    // If lock_ is held elsewhere, the call returns without reading and leaves framesRead and eof
    // untouched.
    std::unique_lock lock(lock_, std::try_to_lock);
    if (!lock) {
        return;
    }
    const std::uint32_t read = readLocked(frames, bufferList);
    if (framesRead) {
        *framesRead = read;
    }
    // eof is set whenever nothing was read, which also covers zero frames asked for or no
    // converter.
    if (eof) {
        *eof = read == 0;
    }
    tellPosition();
    auto delegate = this->delegate();
    if (delegate && delegate->takesReadAudio() && floatConverter_ && floatData_) {
        // Only the first kFloatBufferFrames frames are copied, that being the float buffers' size.
        const std::uint32_t converted = std::min(read, kFloatBufferFrames);
        floatConverter_->convertDataFromAudioBufferList(bufferList, converted, floatData_);
        delegate->audioFileReadAudio(*this, floatData_, converted,
                                     info_->clientFormat.mChannelsPerFrame);
    }
}

void AudioFile::tellPosition() {
    if (auto delegate = this->delegate()) {
        delegate->audioFileUpdatedPosition(*this);
        delegate->audioFileUpdatedPosition(*this, frameIndex());
    }
}

// Callers hold lock_. The frame is clamped to the client length and scaled to file frames: frame
// 48000 with a 48000 Hz client and a 44100 Hz file seeks file frame 44100. A failed seek leaves
// the position and the converter as they were.
void AudioFile::seekLocked(std::int64_t frame) {
    AudioFileInfo& info = *info_;
    frame = std::clamp<std::int64_t>(frame, 0, totalClientFrames());
    const auto fileFrame = std::min<std::int64_t>(
        std::llround(double(frame) * info.fileFormat.mSampleRate / info.clientFormat.mSampleRate),
        info.totalFrames);
    const bool failed = !info.reader->seek(fileFrame);
    AudioUtilities::checkResult(failed ? kAudioFileInvalidFileError : 0,
                                "Failed to seek frame position within audio file");
    if (failed) {
        return;
    }
    if (info.converter) {
        info.converter->reset();
    }
    frameIndex_ = frame;
}

// Skipped if lock_ is busy. Otherwise the position is reported after lock_ is released, even when
// the seek failed and the position stayed.
void AudioFile::seekToFrame(std::int64_t frame) {
    {
        std::unique_lock lock(lock_, std::try_to_lock);
        if (!lock) {
            return;
        }
        seekLocked(frame);
    }
    tellPosition();
}

// With equal rates this is the file's frame count. Otherwise it is the duration times the client
// rate, truncated: a 10 s file read at 48000 Hz gives 480000.
std::int64_t AudioFile::totalClientFrames() const {
    const AudioFileInfo& info = *info_;
    if (info.clientFormat.mSampleRate == info.fileFormat.mSampleRate) {
        return info.totalFrames;
    }
    return std::int64_t(info.clientFormat.mSampleRate * info.duration);
}

// Position and time both in client frames, so the time reaches the duration at the end of the
// file whatever the two sample rates.
float AudioFile::currentTime() const {
    const std::int64_t total = totalClientFrames();
    if (total <= 0) {
        return 0;
    }
    return AudioUtilities::map(float(frameIndex()), 0, float(total), 0, float(duration()));
}

// Seconds map linearly onto client frames: 5 s of a 10 s file with 480000 frames is frame 240000.
// A zero-length file seeks frame 0, and seekLocked clamps the rest.
void AudioFile::setCurrentTime(double seconds) {
    const double length = duration();
    const float frame = length > 0 ? AudioUtilities::map(float(seconds), 0, float(length), 0,
                                                         float(totalClientFrames()))
                                   : 0;
    seekToFrame(std::int64_t(frame));
}

std::string AudioFile::formattedCurrentTime() const {
    return AudioUtilities::displayTimeStringFromSeconds(currentTime());
}

std::string AudioFile::formattedDuration() const {
    return AudioUtilities::displayTimeStringFromSeconds(duration());
}

std::shared_ptr<AudioFloatData> AudioFile::getWaveformData() {
    return getWaveformDataWithNumberOfPoints(kDefaultWaveformPoints);
}

// Returns null when lock_ is busy, points is zero, the file has fewer client frames than points,
// there is no converter, or the client format has no PCM layout. Each point covers total / points
// frames: 480000 frames in 1000 points is 480 each, and any remainder at the end is left out.
std::shared_ptr<AudioFloatData> AudioFile::getWaveformDataWithNumberOfPoints(std::uint32_t points) {
    std::unique_lock lock(lock_, std::try_to_lock);
    if (!lock) {
        return nullptr;
    }
    const AudioStreamBasicDescription client = info_->clientFormat;
    const std::uint32_t channels = client.mChannelsPerFrame;
    const std::int64_t framesPerPoint = points > 0 ? totalClientFrames() / points : 0;
    PcmLayout layout;
    if (channels == 0 || framesPerPoint == 0 || !info_->converter || !pcmLayout(client, &layout)) {
        return nullptr;
    }
    // The position is saved and restored around the pass, because readLocked moves it.
    const std::int64_t position = frameIndex();
    seekLocked(0);
    AudioBufferStorage storage;
    storage.allocate(layout, kWaveformChunkFrames);
    float** samples =
        AudioUtilities::floatBuffersWithNumberOfFrames(kWaveformChunkFrames, channels);
    float** values = AudioUtilities::floatBuffersWithNumberOfFrames(points, channels);
    std::vector<double> sums(channels);
    for (std::uint32_t i = 0; i < points; ++i) {
        std::fill(sums.begin(), sums.end(), 0.0);
        std::int64_t counted = 0;
        // A point is read in parts of at most kWaveformChunkFrames. A read of nothing ends it
        // early, and it is averaged over the frames it got.
        while (counted < framesPerPoint) {
            const auto want = std::uint32_t(
                std::min<std::int64_t>(kWaveformChunkFrames, framesPerPoint - counted));
            AudioBufferList* list = storage.list(want);
            const std::uint32_t read = readLocked(want, list);
            if (read == 0) {
                break;
            }
            floatConverter_->convertDataFromAudioBufferList(list, read, samples);
            for (std::uint32_t c = 0; c < channels; ++c) {
                for (std::uint32_t f = 0; f < read; ++f) {
                    sums[c] += double(samples[c][f]) * samples[c][f];
                }
            }
            counted += read;
        }
        for (std::uint32_t c = 0; c < channels; ++c) {
            // Root mean square per channel: a constant 0.5 gives 0.5, and a point that got no
            // frames is 0.
            values[c][i] = counted > 0 ? float(std::sqrt(sums[c] / double(counted))) : 0.0f;
        }
    }
    seekLocked(position);
    auto data = AudioFloatData::dataWithNumberOfChannels(std::int32_t(channels), values, points);
    AudioUtilities::freeFloatBuffers(samples, channels);
    AudioUtilities::freeFloatBuffers(values, channels);
    return data;
}

void AudioFile::getWaveformDataWithCompletionBlock(WaveformCompletion completion) {
    getWaveformDataWithNumberOfPoints(kDefaultWaveformPoints, std::move(completion));
}

void AudioFile::getWaveformDataWithNumberOfPoints(std::uint32_t points,
                                                  WaveformCompletion completion) {
    // With no completion, nothing is computed. The waveform is built on waveformQueue_ through a
    // weak pointer, so a file destroyed meanwhile gives null. Completion then runs on the main
    // queue, with null and 0 when there is no data.
    if (!completion) {
        return;
    }
    std::weak_ptr<AudioFile> weak = weak_from_this();
    waveformQueue_->async([weak, points, completion = std::move(completion)] {
        std::shared_ptr<AudioFloatData> data;
        if (auto self = weak.lock()) {
            data = self->getWaveformDataWithNumberOfPoints(points);
        }
        DispatchQueue::main()->async([data, completion] {
            completion(data ? data->buffers() : nullptr,
                       data ? std::int32_t(data->bufferSize()) : 0);
        });
    });
}

// Each metadata entry goes on its own line, and no metadata prints as {}.
std::string AudioFile::description() const {
    std::string metadataText = "{";
    for (const auto& [key, value] : info_->metadata) {
        metadataText += fmt::format("\n        {} = \"{}\";", key, value);
    }
    metadataText += info_->metadata.empty() ? "}" : "\n    }";
    return fmt::format(
        "<AudioFile: {}> {{\n    url: {},\n    duration: {:f},\n    totalFrames: {},\n    "
        "metadata: {},\n    fileFormat: {{ {} }},\n    clientFormat: {{ {} }} \n}}",
        static_cast<const void*>(this), info_->url, info_->duration, info_->totalFrames,
        metadataText, AudioUtilities::stringForAudioStreamBasicDescription(info_->fileFormat),
        AudioUtilities::stringForAudioStreamBasicDescription(info_->clientFormat));
}

}  // namespace vm
