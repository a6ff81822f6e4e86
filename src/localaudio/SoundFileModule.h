#pragma once
// Sound files are read and written by modules of the program's own (LoadableModule), each loaded
// with the first file of its kind and kept: velmorasdr-sndfile.so holds the reader and writer over
// libsndfile (AIFF, WAVE and the other kinds it knows; its codecs bring half a dozen libraries),
// velmorasdr-m4a.so those of MPEG-4 AAC over FFmpeg's libraries (some eighty more libraries and
// tens of megabytes of memory). A start that touches no sound file pays for neither. Any thread.
#include "localaudio/SoundFileFormat.h"
#include "localaudio/SoundFileReader.h"
#include "localaudio/SoundFileWriter.h"

#include <memory>
#include <string>

namespace vm {

enum class SoundFileModule { sndfile, m4a };

// As the module's reader's open (SndfileReader::open, M4AFileReader::open); when the module
// cannot be loaded, null with kAudioFileUnspecifiedError and a reason naming the module.
std::unique_ptr<SoundFileReader> openModuleReader(SoundFileModule module, const std::string& path,
                                                  OSStatus* status, std::string* reason);
// As the module's writer's create, or null with the reason when the module cannot be loaded.
std::unique_ptr<SoundFileWriter> createModuleWriter(SoundFileModule module, int descriptor,
                                                    AudioFileTypeID type,
                                                    const AudioStreamBasicDescription& format,
                                                    OSStatus* status, std::string* reason);
// Whether libsndfile stores `format` in a file of `type`; true when its module cannot be loaded,
// as the writer's creation then fails with the reason.
bool sndfileCanWrite(AudioFileTypeID type, const AudioStreamBasicDescription& format);

// The modules' entry points, found by these names; the reader and writer are handed over. Only
// the libsndfile module has the third.
inline constexpr char kOpenSoundFileReader[] = "vm_sound_file_open_reader";
inline constexpr char kCreateSoundFileWriter[] = "vm_sound_file_create_writer";
inline constexpr char kSoundFileCanWrite[] = "vm_sound_file_can_write";
using OpenSoundFileReader = SoundFileReader* (*)(const std::string& path, OSStatus* status,
                                                 std::string* reason);
using CreateSoundFileWriter = SoundFileWriter* (*)(int descriptor, AudioFileTypeID type,
                                                   const AudioStreamBasicDescription& format,
                                                   OSStatus* status, std::string* reason);
using SoundFileCanWrite = bool (*)(AudioFileTypeID type, const AudioStreamBasicDescription& format);

}  // namespace vm
