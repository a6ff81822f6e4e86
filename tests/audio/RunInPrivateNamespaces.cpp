// Linked into the test programs that start a JACK server or give the simulated radio a network
// namespace: before anything else runs, such a program starts itself again through
// tests/audio/private_jack_namespace.sh, in namespaces of its own (ctest and test discovery run
// it directly). The script names the machine's network namespace in VM_MACHINE_NETNS on every
// path, so the program started again goes on.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const bool startedAgain = [] {
    if (std::getenv("VM_MACHINE_NETNS")) {
        return false;
    }
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find('\0', at);
        words.push_back(all.substr(at, end - at));
        at = end == std::string::npos ? all.size() : end + 1;
    }
    char self[4096] = {};
    if (words.empty() || ::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        return false;
    }
    std::vector<char*> argv{const_cast<char*>(VM_PRIVATE_NAMESPACE_SCRIPT), self};
    for (std::size_t i = 1; i < words.size(); ++i) {
        argv.push_back(words[i].data());
    }
    argv.push_back(nullptr);
    ::execv(VM_PRIVATE_NAMESPACE_SCRIPT, argv.data());
    return false;  // the script is not there: the program runs as it is
}();

}  // namespace
