/*
 * Finds the sound file modules' entry points and calls them. theModule loads each module on first
 * use and keeps it for the rest of the run. The three public functions look up their entry point
 * by position and either forward the call to it or, when the module could not be loaded, report
 * why through unavailable.
 */
#include "localaudio/SoundFileModule.h"

#include "platform/core/LoadableModule.h"

namespace vm {

namespace {

// These are positions in the entry point names given to each LoadableModule below. The m4a module
// lists only the first two, so kCanWrite is asked only of the sndfile module.
enum EntryPoint { kOpen, kCreate, kCanWrite };

// Function-local statics: each module is loaded once, at its first call, even with concurrent
// callers, and is never unloaded.
const LoadableModule& theModule(SoundFileModule module) {
    if (module == SoundFileModule::m4a) {
        static const LoadableModule m4a("velmorasdr-m4a.so",
                                        {kOpenSoundFileReader, kCreateSoundFileWriter});
        return m4a;
    }
    static const LoadableModule sndfile(
        "velmorasdr-sndfile.so",
        {kOpenSoundFileReader, kCreateSoundFileWriter, kSoundFileCanWrite});
    return sndfile;
}

// The reason joins a module-specific lead, such as "Sound files are not available: ", with the
// module's own load failure text.
void unavailable(SoundFileModule module, OSStatus* status, std::string* reason) {
    *status = kAudioFileUnspecifiedError;
    *reason = std::string(module == SoundFileModule::m4a ? "MPEG-4 audio is" : "Sound files are") +
              " not available: " + theModule(module).failure();
}

}  // namespace

std::unique_ptr<SoundFileReader> openModuleReader(SoundFileModule module, const std::string& path,
                                                  OSStatus* status, std::string* reason) {
    const auto open = theModule(module).entryPoint<OpenSoundFileReader>(kOpen);
    if (!open) {
        unavailable(module, status, reason);
        return nullptr;
    }
    // Ownership of the reader that the module returns passes to the unique_ptr here.
    return std::unique_ptr<SoundFileReader>(open(path, status, reason));
}

std::unique_ptr<SoundFileWriter> createModuleWriter(SoundFileModule module, int descriptor,
                                                    AudioFileTypeID type,
                                                    const AudioStreamBasicDescription& format,
                                                    OSStatus* status, std::string* reason) {
    const auto create = theModule(module).entryPoint<CreateSoundFileWriter>(kCreate);
    if (!create) {
        unavailable(module, status, reason);
        return nullptr;
    }
    return std::unique_ptr<SoundFileWriter>(create(descriptor, type, format, status, reason));
}

bool sndfileCanWrite(AudioFileTypeID type, const AudioStreamBasicDescription& format) {
    const auto canWrite =
        theModule(SoundFileModule::sndfile).entryPoint<SoundFileCanWrite>(kCanWrite);
    // Without the module the writer cannot be made either, and its creation says why.
    return !canWrite || canWrite(type, format);
}

}  // namespace vm
