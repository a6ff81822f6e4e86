/*
 * Loads the module once and asks its entry point for the table. Both statics are set on the first
 * call, so a failed load stays failed for the process.
 */
#include "platform/audio/PortAudioModule.h"

#include "platform/core/LoadableModule.h"

namespace vm {

const PortAudioCalls* loadPortAudio(std::string* failure) {
    static const LoadableModule module("velmorasdr-portaudio.so", {kPortAudioCalls});
    static const PortAudioCalls* const calls = [] {
        const auto get = module.entryPoint<GetPortAudioCalls>(0);
        return get ? get() : nullptr;
    }();
    if (!calls && failure) {
        *failure = module.failure();
    }
    return calls;
}

}  // namespace vm
