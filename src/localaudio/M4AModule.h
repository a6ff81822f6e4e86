#pragma once
// MPEG-4 AAC files are read and written by a module of the program's own (velmorasdr-m4a.so,
// M4AModuleEntry.cpp), which holds the reader and writer over FFmpeg's libraries. FFmpeg brings
// some eighty more libraries into the process (and tens of megabytes of memory), so they join the
// program with the first MPEG-4 file it opens or records, not with every start. The module is
// looked for beside the program, then where the installation puts it, then in the build tree.
// Loaded once and kept for the rest of the run; any thread.
#include "localaudio/SoundFileReader.h"
#include "localaudio/SoundFileWriter.h"

#include <memory>
#include <string>

namespace vm::m4a {

// As M4AFileReader::open: null when the file is neither MP4 nor ADTS with AAC audio, or when the
// module cannot be loaded (kAudioFileUnspecifiedError, the reason naming the module).
std::unique_ptr<SoundFileReader> openReader(const std::string& path, OSStatus* status,
                                            std::string* reason);
// As M4AFileWriter::create, or null with the reason when the module cannot be loaded.
std::unique_ptr<SoundFileWriter> createWriter(int descriptor,
                                              const AudioStreamBasicDescription& format,
                                              OSStatus* status, std::string* reason);

}  // namespace vm::m4a

namespace vm::m4a {

// The module's two entry points, found by these names; each hands over what it made.
inline constexpr char kOpenReader[] = "vm_m4a_open_reader";
inline constexpr char kCreateWriter[] = "vm_m4a_create_writer";
using OpenReader = SoundFileReader* (*)(const std::string& path, OSStatus* status,
                                        std::string* reason);
using CreateWriter = SoundFileWriter* (*)(int descriptor, const AudioStreamBasicDescription& format,
                                          OSStatus* status, std::string* reason);

}  // namespace vm::m4a
