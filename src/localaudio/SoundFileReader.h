#pragma once
// Reads a sound file as interleaved 32-bit float frames at the file's own rate and channel count:
// what libsndfile opens (WAV, AIFF, CAF, AU, FLAC, Ogg, MP3 and others) through libsndfile, and
// MPEG-4 AAC (.m4a, .mp4, ADTS .aac) through FFmpeg's libraries.
#include "platform/audio/AudioTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace vm {

class SoundFileReader {
public:
    virtual ~SoundFileReader() = default;
    // The description of the data in the file (a compressed format has no byte sizes).
    virtual AudioStreamBasicDescription fileFormat() const = 0;
    // Frames in the file (for a file that does not record its length, an estimate).
    virtual std::int64_t totalFrames() const = 0;
    // Texts stored with the audio, under "title", "artist", "album", "comment", "date", "genre",
    // "tracknumber", "copyright", "software", "license".
    virtual std::map<std::string, std::string> metadata() const = 0;
    // Reads up to `frames` frames into `interleaved`; fewer, or 0, at the end of the file.
    virtual std::uint32_t readFloat(float* interleaved, std::uint32_t frames) = 0;
    // The frame the next read starts with.
    virtual std::int64_t tell() const = 0;
    // Moves to `frame`; false when the file cannot get there.
    virtual bool seek(std::int64_t frame) = 0;
    // Releases the file (the destructor does it otherwise); nothing may be read after it.
    virtual OSStatus close() = 0;
};

// The reader for the file at `path`, or null with the status and the reason.
std::unique_ptr<SoundFileReader> openSoundFileReader(const std::string& path, OSStatus* status,
                                                     std::string* reason);

}  // namespace vm
