/*
 * Creates an audio file and converts the audio it is given into it. The factories fill a
 * FileRecorderInfo and call setup. Setup completes the file format, checks that the file type can
 * hold that format, and builds a converter from the client format to float at the file's channels
 * and rate. It then opens a hidden temporary file beside the destination and puts a
 * SoundFileWriter on it. appendDataFromBufferList passes the caller's buffers through the
 * converter one chunk at a time, and writeFileFrames hands each chunk to the writer. The first
 * failure is kept in failure_ and stops further writes. closeAudioFile then either syncs the
 * temporary file and renames it to the destination, or unlinks it.
 */
#include "localaudio/FileRecorder.h"

#include "localaudio/AudioUtilities.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vm {

namespace {

// Every setup failure shares this domain and message; only the status and the reason text differ.
Error recorderError(OSStatus status, std::string reason) {
    return Error{"FileRecorderErrorDomain", status, "The audio file could not be created.",
                 std::move(reason)};
}

// Drops a file that is not a whole recording.
void discardFile(int descriptor, const std::string& temporary) {
    ::close(descriptor);
    ::unlink(temporary.c_str());
}

// Flushes the file and moves it under its own name; the rename reaches the disk too.
bool finishFile(int descriptor, const std::string& temporary, const std::string& destination) {
    // The data is synced before the rename, so the file's own name never points at data that is
    // not yet on disk. A failed sync still closes the descriptor but skips the rename.
    bool ok = ::fsync(descriptor) == 0;
    ::close(descriptor);
    ok = ok && ::rename(temporary.c_str(), destination.c_str()) == 0;
    if (!ok) {
        return false;
    }
    // The folder is synced too, so that the rename itself is on disk. A destination with no folder
    // means the current directory. If the folder cannot be opened, the call still returns true,
    // because the file already has its name.
    const auto folder = std::filesystem::path(destination).parent_path();
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

void FileRecorderDelegate::recorderUpdatedCurrentTime(FileRecorder&) {}
void FileRecorderDelegate::recorderDidClose(FileRecorder&) {}

// info_ is created here and is never reset, so every method can dereference it.
FileRecorder::FileRecorder() : info_(std::make_unique<FileRecorderInfo>()) {}

// A recorder that is dropped without a close still finishes, names or removes its file here.
FileRecorder::~FileRecorder() { closeAudioFile(); }

// AIFF and M4A keep the source's channel count. WAV and any other number are always stereo,
// whatever the source has. Example: a 1-channel 48000 Hz source asked for as WAV gives a stereo
// float interleaved format at 48000 Hz.
AudioStreamBasicDescription FileRecorder::formatForFileType(
    FileRecorderFileType fileType, const AudioStreamBasicDescription& sourceFormat) {
    const std::uint32_t channels = sourceFormat.mChannelsPerFrame;
    const auto rate = float(sourceFormat.mSampleRate);
    switch (fileType) {
        case FileRecorderFileTypeAIFF:
            return AudioUtilities::aiffFormatWithNumberOfChannels(channels, rate);
        case FileRecorderFileTypeM4A:
            return AudioUtilities::m4aFormatWithNumberOfChannels(channels, rate);
        case FileRecorderFileTypeWAV:
            return AudioUtilities::stereoFloatInterleavedFormatWithSampleRate(rate);
        default: return AudioUtilities::stereoCanonicalNonInterleavedFormatWithSampleRate(rate);
    }
}

// The source format is not used; any number other than AIFF or M4A gives WAVE.
AudioFileTypeID FileRecorder::fileTypeIdForFileType(FileRecorderFileType fileType,
                                                    const AudioStreamBasicDescription&) {
    switch (fileType) {
        case FileRecorderFileTypeAIFF: return kAudioFileAIFFType;
        case FileRecorderFileTypeM4A: return kAudioFileM4AType;
        default: return kAudioFileWAVEType;
    }
}

// Example: type M4A with a 2-channel 44100 Hz client gives m4aFormatWithNumberOfChannels(2, 44100)
// and kAudioFileM4AType.
std::shared_ptr<FileRecorder> FileRecorder::recorderWithURL(
    const std::string& url, const AudioStreamBasicDescription& clientFormat,
    FileRecorderFileType fileType, std::weak_ptr<FileRecorderDelegate> delegate, Error* error) {
    return recorderWithURL(url, clientFormat, formatForFileType(fileType, clientFormat),
                           fileTypeIdForFileType(fileType, clientFormat), std::move(delegate),
                           error);
}

std::shared_ptr<FileRecorder> FileRecorder::recorderWithURL(
    const std::string& url, const AudioStreamBasicDescription& clientFormat,
    const AudioStreamBasicDescription& fileFormat, AudioFileTypeID audioFileTypeID,
    std::weak_ptr<FileRecorderDelegate> delegate, Error* error) {
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<FileRecorder> recorder(new FileRecorder);
    FileRecorderInfo& info = *recorder->info_;
    info.audioFileTypeID = audioFileTypeID;
    info.fileURL = url;
    info.clientFormat = clientFormat;
    info.fileFormat = fileFormat;
    recorder->setDelegate(std::move(delegate));
    // A failed setup has already removed its temporary file and left closed true, so the
    // destructor's closeAudioFile does nothing.
    if (!recorder->setup(error)) {
        return nullptr;
    }
    return recorder;
}

std::shared_ptr<FileRecorder> FileRecorder::recorderWithDestinationURL(
    const std::string& url, const AudioStreamBasicDescription& sourceFormat,
    FileRecorderFileType destinationFileType, Error* error) {
    // This form has no delegate.
    return recorderWithURL(url, sourceFormat, destinationFileType, {}, error);
}

bool FileRecorder::setup(Error* error) {
    FileRecorderInfo& info = *info_;
    info.closed = true;  // until the file is open
    // Here a failure to complete the format is reported as a format this build has no encoder for.
    OSStatus status = completeAudioFormat(&info.fileFormat);
    AudioUtilities::checkResult(status, "Failed to fill out rest of destination format");
    if (status != 0) {
        setError(error, recorderError(status, fmt::format("Files of format {} cannot be written "
                                                          "here (no encoder for it); record in "
                                                          "M4A, WAV or AIFF.",
                                                          AudioUtilities::stringFromUInt32Code(
                                                              info.fileFormat.mFormatID))));
        return false;
    }
    // Checked before any file exists, so a type that cannot hold the format never leaves a
    // temporary file behind.
    if (!canWriteSoundFile(info.audioFileTypeID, info.fileFormat)) {
        status = kAudioFileUnsupportedFileTypeError;
        AudioUtilities::checkResult(status, "Failed to create audio file");
        setError(error, recorderError(status, "This file type cannot hold that format."));
        return false;
    }
    // The client format is cleared before it is set again. setClientFormat leaves the old state in
    // place on failure, so a failure leaves converter null, and the next check catches that.
    const AudioStreamBasicDescription clientFormat = info.clientFormat;
    info.clientFormat = {};
    setClientFormat(clientFormat);
    if (!info.converter) {
        setError(error, recorderError(kAudioFormatUnsupportedError,
                                      "The audio cannot be converted to the file's format."));
        return false;
    }
    // Example: "/rec/take.m4a" becomes "/rec/.take.m4a.XXXXXX", and mkstemp replaces the X's in
    // place. The file is created in the same folder, so the final rename stays within one file
    // system.
    const std::filesystem::path path(info.fileURL);
    const auto folder =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    info.temporaryURL = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    info.descriptor = ::mkstemp(info.temporaryURL.data());
    // errno is read at once, before any later call can change it. It is the reason given if
    // mkstemp failed, and makeSoundFileWriter may replace it.
    std::string reason = std::strerror(errno);
    status = kAudioFilePermissionsError;
    if (info.descriptor >= 0) {
        info.writer = makeSoundFileWriter(info.descriptor, info.audioFileTypeID, info.fileFormat,
                                          &status, &reason);
    }
    if (!info.writer) {
        AudioUtilities::checkResult(status, "Failed to create audio file");
        setError(error, recorderError(status, reason));
        // The temporary file is removed when mkstemp succeeded but the writer could not be made.
        if (info.descriptor >= 0) {
            discardFile(info.descriptor, info.temporaryURL);
            info.descriptor = -1;
        }
        return false;
    }
    // The recorder counts as open only after every step above has succeeded.
    info.closed = false;
    // Holds kChunk frames of interleaved float. For example, a stereo file holds kChunk * 2
    // floats. The byte size given to the converter on each pass comes from this size.
    info.fileFrames.resize(std::size_t(AudioConverter::kChunk) * info.fileFormat.mChannelsPerFrame);
    return true;
}

void FileRecorder::setClientFormat(const AudioStreamBasicDescription& clientFormat) {
    FileRecorderInfo& info = *info_;
    AudioStreamBasicDescription destination;
    destination.mSampleRate = info.fileFormat.mSampleRate;
    AudioUtilities::setCanonicalAudioStreamBasicDescription(
        &destination, info.fileFormat.mChannelsPerFrame, true);
    std::unique_ptr<AudioConverter> converter;
    // The converter is built into a local first, so a failure keeps the previous converter and
    // client format.
    const OSStatus status = AudioConverter::create(clientFormat, destination, &converter);
    AudioUtilities::checkResult(status, "Failed to set client format on recorded audio file");
    if (status != 0) {
        return;
    }
    info.converter = std::move(converter);
    info.clientFormat = clientFormat;
    // Space for an AudioBufferList with one buffer per client channel, and at least one buffer.
    info.sourceView.assign(
        audioBufferListSize(std::max<std::uint32_t>(clientFormat.mChannelsPerFrame, 1)), 0);
}

void FileRecorder::appendDataFromBufferList(const AudioBufferList* bufferList,
                                            std::uint32_t frames) {
    FileRecorderInfo& info = *info_;
    // After a failure, appends are dropped without further logging until the recorder is closed.
    if (failure_ && !info.closed) {
        return;  // the failure was reported when it happened; the file will not be kept
    }
    // A closed recorder, a missing converter or a null list is logged as not open, and nothing is
    // written.
    if (info.closed || !info.converter || !bufferList) {
        AudioUtilities::checkResult(kAudioFileNotOpenError,
                                    "Failed to write audio data to recorded audio file");
        return;
    }
    const std::uint32_t bytesPerFrame = info.clientFormat.mBytesPerFrame;
    auto* view = reinterpret_cast<AudioBufferList*>(info.sourceView.data());
    // The caller's buffers are copied only up to what sourceView can describe. For a 2-channel
    // client, a third buffer is ignored.
    const auto viewBuffers = std::min<std::uint32_t>(
        bufferList->mNumberBuffers,
        std::uint32_t((info.sourceView.size() - offsetof(AudioBufferList, mBuffers)) /
                      sizeof(AudioBuffer)));
    view->mNumberBuffers = viewBuffers;
    for (std::uint32_t b = 0; b < viewBuffers; ++b) {
        audioBuffers(view)[b] = audioBuffers(bufferList)[b];
        // frames is cut to the smallest buffer's frame count. For example, 4096 bytes at 8 bytes
        // per frame allow at most 512 frames, even if 1024 were asked for. A bytesPerFrame of zero
        // makes it 0.
        frames = std::min(frames,
                          bytesPerFrame ? audioBuffers(view)[b].mDataByteSize / bytesPerFrame : 0);
    }
    // Hands the caller's frames over in order, as the converter asks for them.
    std::uint32_t handed = 0;
    // Each call points ioData at the next unread part of the caller's buffers, offset by handed
    // frames. Once handed reaches frames, it answers 0 frames, and that ends the input for the
    // converter.
    auto input = [view, frames, bytesPerFrame, &handed](
                     std::uint32_t* count, AudioBufferList* ioData,
                     AudioStreamPacketDescription**) -> OSStatus {
        const std::uint32_t n = std::min(*count, frames - handed);
        for (std::uint32_t b = 0; b < std::min(view->mNumberBuffers, ioData->mNumberBuffers); ++b) {
            const AudioBuffer& source = audioBuffers(view)[b];
            audioBuffers(ioData)[b] = AudioBuffer{
                source.mNumberChannels, n * bytesPerFrame,
                static_cast<std::uint8_t*>(source.mData) + std::size_t(handed) * bytesPerFrame};
        }
        handed += n;
        *count = n;
        return 0;
    };
    const std::uint32_t channels = info.fileFormat.mChannelsPerFrame;
    // A single interleaved output buffer for the file's channels.
    AudioBufferList out;
    out.mNumberBuffers = 1;
    for (;;) {
        // Set again on every pass, because the converter call can change the buffer's size and
        // pointer.
        out.mBuffers[0] =
            AudioBuffer{channels, std::uint32_t(info.fileFrames.size() * sizeof(float)),
                        info.fileFrames.data()};
        // On entry, this is the chunk's capacity in frames; on return, it is the number of frames
        // produced.
        std::uint32_t converted = AudioConverter::kChunk;
        const OSStatus status = info.converter->fillComplexBuffer(input, &converted, &out, nullptr);
        AudioUtilities::checkResult(status, "Failed to write audio data to recorded audio file");
        // A converter error ends this append only. It is logged but not kept in failure_.
        if (status != 0 || converted == 0) {
            break;
        }
        writeFileFrames(converted);
        // A write failure stops the remaining chunks of this append.
        if (failure_) {
            break;
        }
    }
    // Counts client frames used, not file frames written. With a 48000 Hz client and a 44100 Hz
    // file, 480 client frames give about 441 file frames.
    frameIndex_ += handed;
    // Called on the appending thread after every append, even one that wrote nothing.
    if (auto delegate = this->delegate()) {
        delegate->recorderUpdatedCurrentTime(*this);
    }
}

// totalFrames_ only grows by frames the writer accepted.
void FileRecorder::writeFileFrames(std::uint32_t frames) {
    const OSStatus status = info_->writer->writeFrames(info_->fileFrames.data(), frames);
    if (status != 0) {
        setFailure(status, "Failed to write audio data to recorded audio file",
                   info_->writer->failureReason());
        return;
    }
    totalFrames_ += frames;
}

// Only the first failure is kept; later ones are passed to checkResult but not stored.
void FileRecorder::setFailure(OSStatus status, const char* operation, std::string reason) {
    AudioUtilities::checkResult(status, operation);
    if (!failure_) {
        failure_ = Error{"FileRecorderErrorDomain", status, "The audio file could not be written.",
                         std::move(reason)};
    }
}

// closed is set before any work, so a second call, or the destructor after an explicit close,
// returns at once.
void FileRecorder::closeAudioFile() {
    FileRecorderInfo& info = *info_;
    if (info.closed) {
        return;
    }
    info.closed = true;
    // The writer is finished only when there has been no failure. A finish failure sets failure_,
    // so the file is then removed rather than named.
    if (!failure_) {
        if (const OSStatus status = info.writer->finish(); status != 0) {
            setFailure(status, "Failed to close audio file", info.writer->failureReason());
        }
    }
    // The writer is destroyed before its descriptor is synced and closed.
    info.writer.reset();
    if (failure_) {
        discardFile(info.descriptor, info.temporaryURL);
    } else if (!finishFile(info.descriptor, info.temporaryURL, info.fileURL)) {
        // The recording stays under its temporary name.
        setFailure(kAudioFilePermissionsError, "Failed to close audio file",
                   "The file could not be given its name.");
    }
    // The descriptor is already closed on both paths, by discardFile or by finishFile.
    info.descriptor = -1;
    // The delegate is told after a failed close too; failure() then holds the reason.
    if (auto delegate = this->delegate()) {
        delegate->recorderDidClose(*this);
    }
}

// Example: 88200 file frames at 44100 Hz give 2.0 seconds. A rate of 0 gives 0.
double FileRecorder::duration() const {
    const double rate = info_->fileFormat.mSampleRate;
    return rate > 0 ? double(totalFrames()) / rate : 0;
}

// A recorder only appends, so its position is its end: the time written so far.
double FileRecorder::currentTime() const { return duration(); }

// Shows the same value as formattedDuration, because currentTime is the duration.
std::string FileRecorder::formattedCurrentTime() const {
    return AudioUtilities::displayTimeStringFromSeconds(currentTime());
}

std::string FileRecorder::formattedDuration() const {
    return AudioUtilities::displayTimeStringFromSeconds(duration());
}

}  // namespace vm
