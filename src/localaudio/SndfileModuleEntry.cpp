// The libsndfile module's entry points (see SoundFileModule.h): the reader and writer it holds,
// handed to the program, which deletes them through their interfaces, and the formats it writes.
#include "localaudio/SndfileReader.h"
#include "localaudio/SndfileWriter.h"
#include "localaudio/SoundFileModule.h"

#include <string>
#include <type_traits>

extern "C" {

__attribute__((visibility("default"))) vm::SoundFileReader* vm_sound_file_open_reader(
    const std::string& path, vm::OSStatus* status, std::string* reason) {
    return vm::SndfileReader::open(path, status, reason).release();
}

__attribute__((visibility("default"))) vm::SoundFileWriter* vm_sound_file_create_writer(
    int descriptor, vm::AudioFileTypeID type, const vm::AudioStreamBasicDescription& format,
    vm::OSStatus* status, std::string* reason) {
    return vm::SndfileWriter::create(descriptor, vm::soundFileFormatFor(type, format), format,
                                     status, reason)
        .release();
}

__attribute__((visibility("default"))) bool vm_sound_file_can_write(
    vm::AudioFileTypeID type, const vm::AudioStreamBasicDescription& format) {
    return vm::soundFileFormatFor(type, format) != 0;
}

}  // extern "C"

// The names the program looks the entry points up by, and their types, are the header's.
static_assert(std::is_same_v<decltype(&vm_sound_file_open_reader), vm::OpenSoundFileReader>);
static_assert(std::is_same_v<decltype(&vm_sound_file_create_writer), vm::CreateSoundFileWriter>);
static_assert(std::is_same_v<decltype(&vm_sound_file_can_write), vm::SoundFileCanWrite>);
