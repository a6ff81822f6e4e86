/*
 * Loads the MPEG-4 shared module lazily, once per process, and forwards reader and writer creation
 * to its two entry points. theModule tries each candidate path in order and keeps the first that
 * loads and exports both symbols; otherwise it keeps the last failure text. openReader and
 * createWriter fall back to unavailable when the needed pointer is null.
 */
#include "localaudio/M4AModule.h"

#include "localaudio/SoundFileFormat.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace vm::m4a {

namespace {

// File name appended to each candidate folder.
constexpr char kModuleName[] = "velmorasdr-m4a.so";

// Either both pointers are set or both are null.
struct Module {
    OpenReader openReader = nullptr;
    CreateWriter createWriter = nullptr;
    std::string failure;  // why the module is not there, when it is not
};

// Beside the program, where the installation puts it, then where the build tree makes it (the
// test programs' folders are not the program's).
std::vector<std::filesystem::path> modulePlaces() {
    std::vector<std::filesystem::path> places;
    std::error_code error;
    // /proc/self/exe links to the running executable. If it cannot be read, only the build path is
    // tried.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        places.push_back(program.parent_path() / kModuleName);
        places.push_back(program.parent_path() / VM_M4A_MODULE_DIR / kModuleName);
    }
    places.emplace_back(VM_M4A_MODULE_BUILD_PATH);
    return places;
}

// call_once makes loading happen once even with concurrent callers; a failed load is not retried
// later in the run.
const Module& theModule() {
    static Module loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        for (const auto& place : modulePlaces()) {
            std::error_code error;
            // The error_code overload keeps a filesystem error from throwing; such a path is
            // simply skipped.
            if (!std::filesystem::exists(place, error)) {
                loaded.failure = place.string() + ": no such file";
                continue;
            }
            // Kept for the rest of the run: FFmpeg's libraries are not made to be unloaded.
            void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* why = ::dlerror();
                // Uses dlerror's text when there is one, else a generic message with the path.
                loaded.failure = why ? why : place.string() + ": cannot be loaded";
                continue;
            }
            loaded.openReader = reinterpret_cast<OpenReader>(::dlsym(handle, kOpenReader));
            loaded.createWriter = reinterpret_cast<CreateWriter>(::dlsym(handle, kCreateWriter));
            if (loaded.openReader && loaded.createWriter) {
                loaded.failure.clear();
                return;
            }
            // Clears a half match, so a later place or the final failure never leaves one pointer
            // set.
            loaded.openReader = nullptr;
            loaded.createWriter = nullptr;
            loaded.failure = place.string() + ": not the program's MPEG-4 module";
        }
    });
    return loaded;
}

// The reason ends with the failure from the last place tried.
void unavailable(OSStatus* status, std::string* reason) {
    *status = kAudioFileUnspecifiedError;
    *reason = "MPEG-4 audio is not available: " + theModule().failure;
}

}  // namespace

std::unique_ptr<SoundFileReader> openReader(const std::string& path, OSStatus* status,
                                            std::string* reason) {
    if (!theModule().openReader) {
        unavailable(status, reason);
        return nullptr;
    }
    // The entry point hands over ownership of what it made; unique_ptr takes it here.
    return std::unique_ptr<SoundFileReader>(theModule().openReader(path, status, reason));
}

std::unique_ptr<SoundFileWriter> createWriter(int descriptor,
                                              const AudioStreamBasicDescription& format,
                                              OSStatus* status, std::string* reason) {
    if (!theModule().createWriter) {
        unavailable(status, reason);
        return nullptr;
    }
    return std::unique_ptr<SoundFileWriter>(
        theModule().createWriter(descriptor, format, status, reason));
}

}  // namespace vm::m4a
