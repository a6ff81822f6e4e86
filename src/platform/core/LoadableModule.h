#pragma once
// A module of the program's own: a shared object holding what would otherwise pull large libraries
// into every start (the sound file codecs, the Secret Service's client), loaded when first needed.
// It is looked for beside the program's real file (/proc/self/exe), then under the library folder
// where the installation puts it, seen from there; nowhere else, so no folder named when the
// program was built (one that anybody may be able to create on another machine) can give it code.
// In the build tree the modules are built beside the application, and every other program of the
// build finds links to them beside itself. A module is kept for the rest of the run: the libraries
// it brings are not made to be unloaded. Callers hold one in a function-local static, so the first
// use loads it; its entry points may then be called from any thread.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace vm {

class LoadableModule {
public:
    // Loads `fileName` from the first of `places` (by default standardPlaces()) that has it and
    // finds each of `entryPoints` in it. A module that cannot be loaded, or lacks an entry point,
    // is logged with the reason.
    LoadableModule(const std::string& fileName, std::vector<const char*> entryPoints);
    LoadableModule(const std::string& fileName, std::vector<const char*> entryPoints,
                   const std::vector<std::filesystem::path>& places);

    // Where a module of that name is looked for, in order.
    static std::vector<std::filesystem::path> standardPlaces(const std::string& fileName);

    bool loaded() const { return failure_.empty(); }
    // Why the module is not there ("<path>: no such file", the loader's error...), else empty.
    const std::string& failure() const { return failure_; }

    // The entry point at `index` of the list given, as `Function`; null when not loaded.
    template <class Function>
    Function entryPoint(std::size_t index) const {
        return reinterpret_cast<Function>(entryPoints_[index]);
    }

private:
    std::vector<void*> entryPoints_;
    std::string failure_;
};

}  // namespace vm
