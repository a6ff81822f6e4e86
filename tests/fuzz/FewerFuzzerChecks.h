#pragma once
// For targets whose inputs run through a great many coverage features (a session's objects):
// libFuzzer's entropic scheduling updates a frequency per feature and input, and its leak check
// re-runs and scans the heap after each new input; both cost far more than the code under test.
// Included by one source file of such a target, this turns both off (flags given on the command
// line still win; leaks are still checked when the run ends).
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> arguments(*argv, *argv + *argc);
    static char entropic[] = "-entropic=0";
    static char leaks[] = "-detect_leaks=0";
    arguments.insert(arguments.begin() + 1, {entropic, leaks});  // flags given later still win
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size() - 1);
    *argv = arguments.data();
    return 0;
}
