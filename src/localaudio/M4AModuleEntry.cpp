// The MPEG-4 module's entry points (see SoundFileModule.h): the reader and writer it holds,
// handed to the program, which deletes them through their interfaces.
#include "localaudio/M4AFileReader.h"
#include "localaudio/M4AFileWriter.h"
#include "localaudio/SoundFileModule.h"

#include <string>
#include <type_traits>

extern "C" {

__attribute__((visibility("default"))) vm::SoundFileReader* vm_sound_file_open_reader(
    const std::string& path, vm::OSStatus* status, std::string* reason) {
    return vm::M4AFileReader::open(path, status, reason).release();
}

// The program asks for MPEG-4 AAC in an .m4a file only.
__attribute__((visibility("default"))) vm::SoundFileWriter* vm_sound_file_create_writer(
    int descriptor, vm::AudioFileTypeID, const vm::AudioStreamBasicDescription& format,
    vm::OSStatus* status, std::string* reason) {
    return vm::M4AFileWriter::create(descriptor, format, status, reason).release();
}

}  // extern "C"

// The names the program looks the entry points up by, and their types, are the header's.
static_assert(std::is_same_v<decltype(&vm_sound_file_open_reader), vm::OpenSoundFileReader>);
static_assert(std::is_same_v<decltype(&vm_sound_file_create_writer), vm::CreateSoundFileWriter>);
