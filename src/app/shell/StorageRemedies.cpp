/*
 * Maps an errno value to the step that removes its cause, giving causes that share a remedy one
 * text, and tells the causes that lie with the folder's disk apart from those of the file.
 */
#include "app/shell/StorageRemedies.h"

#include <cerrno>

namespace vm {

std::optional<std::string> storageRemedy(int code, const std::string& folder) {
    switch (code) {
        case ENOSPC:
        case EDQUOT: return "Free some space on the disk that holds " + folder;
        case EROFS: return "Mount the disk that holds " + folder + " writable";
        case EACCES:
        case EPERM: return "Give your user write permission on " + folder;
        default: return std::nullopt;
    }
}

bool diskRefusesWrites(int code) { return code == ENOSPC || code == EDQUOT || code == EROFS; }

}  // namespace vm
