// The fuzz program: every harness in one executable, which runs the one named by the name it was
// started under (the build makes a link to it for each target, fuzz_radio_lines and the others;
// tests/fuzz/CMakeLists.txt). One program is one compile of the project's headers and one link,
// where a program per harness took fifteen of each. A name that is no target is refused: the
// program then exits with an error and fuzzes nothing.
#include "FuzzHarnesses.h"
#include "platform/core/Log.h"

#include <sys/auxv.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

struct Target {
    const char* name;
    int (*harness)(const std::uint8_t* data, std::size_t size);
    // For harnesses whose inputs run through a great many coverage features (a session's
    // objects): libFuzzer's entropic scheduling updates a frequency per feature and input, and its
    // leak check re-runs and scans the heap after each new input; both cost far more than the
    // code under test. Such a target runs with both off (flags given on the command line still
    // win; leaks are still checked when the run ends).
    bool fewerChecks = false;
    // The address sanitizer's options for this target, read when it starts.
    const char* sanitizerOptions = "";
};

constexpr Target kTargets[] = {
    {"fuzz_radio_lines", vm::fuzz::radioLines, true, "quarantine_size_mb=16"},
    {"fuzz_vita_routing", vm::fuzz::vitaRouting},
    {"fuzz_discovery", vm::fuzz::discovery},
    {"fuzz_fft_intake", vm::fuzz::fftIntake},
    {"fuzz_tile_intake", vm::fuzz::tileIntake},
    {"fuzz_knob_bytes", vm::fuzz::knobBytes},
    {"fuzz_dorolink_messages", vm::fuzz::doroLinkMessages},
    {"fuzz_login_redirect", vm::fuzz::loginRedirect},
    {"fuzz_preferences", vm::fuzz::preferences},
    {"fuzz_keyed_archive", vm::fuzz::keyedArchive},
    {"fuzz_audio_payload", vm::fuzz::audioPayload},
    {"fuzz_sound_files", vm::fuzz::soundFiles},
    {"fuzz_links", vm::fuzz::links},
    {"fuzz_cat_lines", vm::fuzz::catLines, true},
    {"fuzz_memories", vm::fuzz::memories},
};

// The target whose name is the last part of the path, if any. Also called while the address
// sanitizer starts, before its shadow memory exists: so it is not instrumented, and calls nothing.
[[clang::no_sanitize("address", "undefined")]] const Target* targetAt(const char* path) {
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '/') {
            name = c + 1;
        }
    }
    for (const Target& target : kTargets) {
        const char* a = target.name;
        const char* b = name;
        while (*a != '\0' && *a == *b) {
            ++a;
            ++b;
        }
        if (*a == *b) {
            return &target;
        }
    }
    return nullptr;
}

const Target* gTarget = nullptr;

}  // namespace

// The name the program was started under, as the kernel was given it (argv[0] is not yet at hand).
extern "C" [[clang::no_sanitize("address", "undefined")]] const char* __asan_default_options() {
    const auto* path = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    const Target* target = path != nullptr ? targetAt(path) : nullptr;
    return target != nullptr ? target->sanitizerOptions : "";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    gTarget = *argc > 0 ? targetAt((*argv)[0]) : nullptr;
    if (gTarget == nullptr) {
        std::fprintf(stderr, "%s: not a fuzz target; the targets are:",
                     *argc > 0 ? (*argv)[0] : "(no name)");
        for (const Target& target : kTargets) {
            std::fprintf(stderr, " %s", target.name);
        }
        std::fprintf(stderr, "\n");
        std::exit(2);
    }
    // The harnesses that check what is logged set a sink of their own.
    vm::setLogSink([](std::string_view) {});
    if (gTarget->fewerChecks) {
        static std::vector<char*> arguments(*argv, *argv + *argc);
        static char entropic[] = "-entropic=0";
        static char leaks[] = "-detect_leaks=0";
        arguments.insert(arguments.begin() + 1, {entropic, leaks});  // flags given later still win
        arguments.push_back(nullptr);
        *argc = static_cast<int>(arguments.size() - 1);
        *argv = arguments.data();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return gTarget->harness(data, size);
}
