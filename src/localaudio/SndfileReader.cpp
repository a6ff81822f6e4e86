/*
 * Opens a file by path with libsndfile and records its format, frame count and text tags once at
 * open. Reads and seeks then go to the SNDFILE handle until close.
 */
#include "localaudio/SndfileReader.h"

#include "localaudio/SoundFileFormat.h"

#include <sndfile.h>

#include <algorithm>

namespace vm {

namespace {

// Maps libsndfile string ids to metadata keys; only tags the file holds are copied.
const std::pair<int, const char*> kSndfileMetadataKeys[] = {
    {SF_STR_TITLE, "title"},
    {SF_STR_ARTIST, "artist"},
    {SF_STR_ALBUM, "album"},
    {SF_STR_COMMENT, "comment"},
    {SF_STR_DATE, "date"},
    {SF_STR_GENRE, "genre"},
    {SF_STR_TRACKNUMBER, "tracknumber"},
    {SF_STR_COPYRIGHT, "copyright"},
    {SF_STR_SOFTWARE, "software"},
    {SF_STR_LICENSE, "license"},
};

}  // namespace

std::unique_ptr<SndfileReader> SndfileReader::open(const std::string& path, OSStatus* status,
                                                   std::string* reason) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // A handle reporting zero channels or rate is treated as invalid and closed.
    if (!file || info.channels <= 0 || info.samplerate <= 0) {
        *status = file ? kAudioFileInvalidFileError : statusFromSoundFileError(sf_error(nullptr));
        *reason = sf_strerror(file);
        if (file) {
            sf_close(file);
        }
        return nullptr;
    }
    std::unique_ptr<SndfileReader> reader(new SndfileReader(file));
    reader->format_ = fileFormatFromSoundFile(info.format, info.samplerate, info.channels);
    reader->frames_ = info.frames;
    for (const auto& [key, name] : kSndfileMetadataKeys) {
        if (const char* value = sf_get_string(file, key)) {
            reader->metadata_[name] = value;
        }
    }
    // Set before any read, so every readFloat returns normalized samples.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return reader;
}

SndfileReader::~SndfileReader() { close(); }

// Can be called more than once: after the first call file_ is null and later calls return 0,
// including the destructor's.
OSStatus SndfileReader::close() {
    if (!file_) {
        return 0;
    }
    const int error = sf_close(file_);
    file_ = nullptr;
    return statusFromSoundFileError(error);
}

std::uint32_t SndfileReader::readFloat(float* interleaved, std::uint32_t frames) {
    // A negative count is clamped to 0; near the end of the file fewer frames than asked come
    // back.
    return std::uint32_t(std::max<sf_count_t>(sf_readf_float(file_, interleaved, frames), 0));
}

// A zero seek from SEEK_CUR reports the current frame without moving.
std::int64_t SndfileReader::tell() const { return sf_seek(file_, 0, SEEK_CUR); }

bool SndfileReader::seek(std::int64_t frame) { return sf_seek(file_, frame, SEEK_SET) >= 0; }

}  // namespace vm
