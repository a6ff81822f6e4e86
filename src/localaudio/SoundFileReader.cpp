#include "localaudio/SoundFileReader.h"

#include "localaudio/SoundFileFormat.h"
#include "localaudio/SoundFileModule.h"

namespace vm {

// libsndfile first, as it reads most kinds; what it does not recognise may be MPEG-4 AAC.
std::unique_ptr<SoundFileReader> openSoundFileReader(const std::string& path, OSStatus* status,
                                                     std::string* reason) {
    if (auto reader = openModuleReader(SoundFileModule::sndfile, path, status, reason)) {
        return reader;
    }
    if (*status != kAudioFileUnsupportedFileTypeError) {
        return nullptr;
    }
    OSStatus m4aStatus = 0;
    std::string m4aReason;
    if (auto reader = openModuleReader(SoundFileModule::m4a, path, &m4aStatus, &m4aReason)) {
        return reader;
    }
    // A file that is not MPEG-4 either keeps libsndfile's answer.
    if (m4aStatus != kAudioFileUnsupportedFileTypeError) {
        *status = m4aStatus;
        *reason = m4aReason;
    }
    return nullptr;
}

}  // namespace vm
