/*
 * Finds and opens the program's own shared objects. standardPlaces derives candidate paths from
 * /proc/self/exe, and the constructor tries them in order, keeping the first one that resolves
 * every requested symbol. A candidate that lacks a symbol is closed and its slots are reset to
 * null. failure_ keeps the reason given by the last candidate tried.
 */
#include "platform/core/LoadableModule.h"

#include "platform/core/Log.h"

#include <dlfcn.h>

#include <system_error>

namespace vm {

std::vector<std::filesystem::path> LoadableModule::standardPlaces(const std::string& fileName) {
    std::vector<std::filesystem::path> places;
    std::error_code error;
    // When the link cannot be read there are no candidates, and failure_ stays "looked for
    // nowhere".
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        places.push_back(program.parent_path() / fileName);
        places.push_back(program.parent_path() / VM_MODULE_INSTALL_DIR / fileName);
    }
    return places;
}

LoadableModule::LoadableModule(const std::string& fileName, std::vector<const char*> entryPoints)
    : LoadableModule(fileName, std::move(entryPoints), standardPlaces(fileName)) {}

LoadableModule::LoadableModule(const std::string& fileName, std::vector<const char*> entryPoints,
                               const std::vector<std::filesystem::path>& places)
    : entryPoints_(entryPoints.size(), nullptr), failure_(fileName + ": looked for nowhere") {
    for (const auto& place : places) {
        std::error_code error;
        if (!std::filesystem::exists(place, error)) {
            failure_ = place.string() + ": no such file";
            continue;
        }
        // RTLD_NOW resolves the module's symbols at load, so an unresolvable dependency fails here
        // rather than on a later call. RTLD_LOCAL keeps the module's symbols out of later lookups.
        void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            failure_ = why ? why : place.string() + ": cannot be loaded";
            continue;
        }
        std::size_t found = 0;
        for (; found < entryPoints.size(); ++found) {
            entryPoints_[found] = ::dlsym(handle, entryPoints[found]);
            if (!entryPoints_[found]) {
                break;
            }
        }
        if (found == entryPoints.size()) {
            failure_.clear();
            return;
        }
        // Another program's file of that name, or an older build: not ours to call into.
        failure_ = place.string() + ": has no " + entryPoints[found];
        entryPoints_.assign(entryPoints.size(), nullptr);
        ::dlclose(handle);
    }
    log("LoadableModule:not loaded:[{}] {}", fileName, failure_);
}

}  // namespace vm
