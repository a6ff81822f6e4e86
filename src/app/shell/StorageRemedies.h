#pragma once
// What the operator can do when the program cannot write a file: the cause named from errno and
// the step that removes it.
#include <optional>
#include <string>

namespace vm {

// "Free some space on the disk that holds <folder>" for a full disk (or quota), "Mount the disk
// that holds <folder> writable", "Give your user write permission on <folder>"; nullopt for
// causes that are none of these.
std::optional<std::string> storageRemedy(int code, const std::string& folder);

// A read-only file system, a full disk or an exhausted quota: the folder's disk, not the file.
bool diskRefusesWrites(int code);

}  // namespace vm
