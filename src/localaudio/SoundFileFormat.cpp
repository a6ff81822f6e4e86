/*
 * Translates between libsndfile's format numbers and stream descriptions. fileFormatFromSoundFile
 * splits an SF_INFO format into major type, subtype and byte order, then builds either a packed
 * linear PCM description through pcm or a bare codec id through compressedFormatID.
 * completeAudioFormat fills the derived sizes of a description that a caller has partly filled.
 * statusFromSoundFileError turns a libsndfile error number into an OSStatus. None of the functions
 * keeps state.
 */
#include "localaudio/SoundFileFormat.h"

#include <sndfile.h>

namespace vm {

namespace {

// AIFF, AU and CAF files that use the file's default order hold big-endian samples; every other
// major type counts as little-endian.
bool bigEndianByDefault(int major) {
    return major == SF_FORMAT_AIFF || major == SF_FORMAT_AU || major == SF_FORMAT_CAF;
}

// Builds one frame per packet, and bytes per frame count every channel: 24 bits in stereo give 3 ×
// 2 = 6. mSampleRate is set by the caller.
AudioStreamBasicDescription pcm(AudioFormatFlags flags, std::uint32_t bits,
                                std::uint32_t channels) {
    AudioStreamBasicDescription f;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags = flags | kAudioFormatFlagIsPacked;
    f.mBitsPerChannel = bits;
    f.mChannelsPerFrame = channels;
    f.mFramesPerPacket = 1;
    f.mBytesPerFrame = f.mBytesPerPacket = bits / 8 * channels;
    return f;
}

// The four ALAC depths share one id. A subtype not listed gives 'flac' under a FLAC major type and
// 0 under any other.
AudioFormatID compressedFormatID(int major, int subtype) {
    switch (subtype) {
        case SF_FORMAT_ULAW: return fourCC("ulaw");
        case SF_FORMAT_ALAW: return fourCC("alaw");
        case SF_FORMAT_IMA_ADPCM: return fourCC("ima4");
        case SF_FORMAT_GSM610: return fourCC("agsm");
        case SF_FORMAT_MPEG_LAYER_I: return fourCC(".mp1");
        case SF_FORMAT_MPEG_LAYER_II: return fourCC(".mp2");
        case SF_FORMAT_MPEG_LAYER_III: return fourCC(".mp3");
        case SF_FORMAT_VORBIS: return fourCC("vorb");
        case SF_FORMAT_OPUS: return fourCC("opus");
        case SF_FORMAT_ALAC_16:
        case SF_FORMAT_ALAC_20:
        case SF_FORMAT_ALAC_24:
        case SF_FORMAT_ALAC_32: return fourCC("alac");
        default: return major == SF_FORMAT_FLAC ? fourCC("flac") : 0;
    }
}

}  // namespace

OSStatus completeAudioFormat(AudioStreamBasicDescription* format) {
    if (!format) {
        return kAudioParamError;
    }
    // AAC needs a channel count. Without one it falls through to the check below, which refuses it
    // because it is not linear PCM.
    if (format->mFormatID == kAudioFormatMPEG4AAC && format->mChannelsPerFrame > 0) {
        format->mFormatFlags = 0;
        format->mFramesPerPacket = 1024;
        format->mBytesPerPacket = format->mBytesPerFrame = format->mBitsPerChannel = 0;
        return 0;
    }
    // Only whole-byte sample sizes with at least one channel get sizes: 12 bits, 0 bits or 0
    // channels answer kAudioFormatUnsupportedError.
    if (format->mFormatID != kAudioFormatLinearPCM || format->mBitsPerChannel % 8 != 0 ||
        format->mBitsPerChannel == 0 || format->mChannelsPerFrame == 0) {
        return kAudioFormatUnsupportedError;
    }
    const bool interleaved = !(format->mFormatFlags & kAudioFormatFlagIsNonInterleaved);
    format->mFramesPerPacket = 1;
    // Non-interleaved data keeps each channel in its own buffer, so a frame counts one channel:
    // 32-bit stereo gives 4 bytes, and 8 when interleaved.
    format->mBytesPerFrame =
        format->mBitsPerChannel / 8 * (interleaved ? format->mChannelsPerFrame : 1);
    format->mBytesPerPacket = format->mBytesPerFrame;
    return 0;
}

AudioStreamBasicDescription fileFormatFromSoundFile(int soundFileFormat, int sampleRate,
                                                    int channels) {
    const int major = soundFileFormat & SF_FORMAT_TYPEMASK;
    const int subtype = soundFileFormat & SF_FORMAT_SUBMASK;
    const int endian = soundFileFormat & SF_FORMAT_ENDMASK;
    // An explicit big or little order wins. Any other order field falls back to the major type, so
    // AIFF gives big-endian and WAV little-endian.
    const bool big =
        endian == SF_ENDIAN_BIG || (endian != SF_ENDIAN_LITTLE && bigEndianByDefault(major));
    const AudioFormatFlags order = big ? kAudioFormatFlagIsBigEndian : 0;
    // A negative channel count becomes 0 instead of wrapping to a huge unsigned value.
    const auto count = std::uint32_t(channels > 0 ? channels : 0);
    AudioStreamBasicDescription f;
    switch (subtype) {
        // A single byte has no order, so the 8-bit cases leave out the endian flag; unsigned 8-bit
        // data also lacks the signed flag.
        case SF_FORMAT_PCM_S8: f = pcm(kAudioFormatFlagIsSignedInteger, 8, count); break;
        case SF_FORMAT_PCM_U8: f = pcm(0, 8, count); break;
        case SF_FORMAT_PCM_16: f = pcm(kAudioFormatFlagIsSignedInteger | order, 16, count); break;
        case SF_FORMAT_PCM_24: f = pcm(kAudioFormatFlagIsSignedInteger | order, 24, count); break;
        case SF_FORMAT_PCM_32: f = pcm(kAudioFormatFlagIsSignedInteger | order, 32, count); break;
        case SF_FORMAT_FLOAT: f = pcm(kAudioFormatFlagIsFloat | order, 32, count); break;
        case SF_FORMAT_DOUBLE: f = pcm(kAudioFormatFlagIsFloat | order, 64, count); break;
        default:
            f.mFormatID = compressedFormatID(major, subtype);
            f.mChannelsPerFrame = count;
            break;
    }
    f.mSampleRate = sampleRate;
    return f;
}

// SF_ERR_SYSTEM is reported as a permissions error, and every number not listed answers
// kAudioFileUnspecifiedError.
OSStatus statusFromSoundFileError(int error) {
    switch (error) {
        case SF_ERR_NO_ERROR: return 0;
        case SF_ERR_UNRECOGNISED_FORMAT: return kAudioFileUnsupportedFileTypeError;
        case SF_ERR_MALFORMED_FILE: return kAudioFileInvalidFileError;
        case SF_ERR_UNSUPPORTED_ENCODING: return kAudioFormatUnsupportedError;
        case SF_ERR_SYSTEM: return kAudioFilePermissionsError;
        default: return kAudioFileUnspecifiedError;
    }
}

}  // namespace vm
