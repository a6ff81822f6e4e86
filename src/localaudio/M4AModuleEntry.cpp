// The MPEG-4 module's entry points (see M4AModule.h): the reader and writer it holds, handed to
// the program, which deletes them through their interfaces.
#include "localaudio/M4AFileReader.h"
#include "localaudio/M4AFileWriter.h"
#include "localaudio/M4AModule.h"

#include <string>
#include <type_traits>

extern "C" {

__attribute__((visibility("default"))) vm::SoundFileReader* vm_m4a_open_reader(
    const std::string& path, vm::OSStatus* status, std::string* reason) {
    return vm::M4AFileReader::open(path, status, reason).release();
}

__attribute__((visibility("default"))) vm::SoundFileWriter* vm_m4a_create_writer(
    int descriptor, const vm::AudioStreamBasicDescription& format, vm::OSStatus* status,
    std::string* reason) {
    return vm::M4AFileWriter::create(descriptor, format, status, reason).release();
}

}  // extern "C"

// The names the program looks the entry points up by, and their types, are the header's.
static_assert(std::is_same_v<decltype(&vm_m4a_open_reader), vm::m4a::OpenReader>);
static_assert(std::is_same_v<decltype(&vm_m4a_create_writer), vm::m4a::CreateWriter>);
