// The PortAudio module's entry point (see PortAudioModule.h).
#include "platform/audio/PortAudioModule.h"

#include <alsa/asoundlib.h>

#include <type_traits>

namespace {

// Has the signature ALSA's error handler takes, and ignores every argument.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// extern "C" keeps the symbol's name unmangled, and default visibility exports it, so the loader
// can find it by the plain name in kPortAudioCalls.
extern "C" __attribute__((visibility("default"))) const vm::PortAudioCalls* vm_portaudio_calls() {
    static const vm::PortAudioCalls calls = [] {
        // Installed while the table is built, so the handler is already in place before any
        // PortAudio function is reached through the table.
        snd_lib_error_set_handler(quietAlsa);
        return vm::PortAudioCalls{&Pa_Initialize,
                                  &Pa_Terminate,
                                  &Pa_GetErrorText,
                                  &Pa_GetDeviceCount,
                                  &Pa_GetDeviceInfo,
                                  &Pa_GetHostApiInfo,
                                  &Pa_GetDefaultInputDevice,
                                  &Pa_GetDefaultOutputDevice,
                                  &Pa_IsFormatSupported,
                                  &Pa_OpenStream,
                                  &Pa_CloseStream,
                                  &Pa_StartStream,
                                  &Pa_StopStream,
                                  &Pa_IsStreamStopped,
                                  &Pa_IsStreamActive};
    }();
    // The table is a function-local static, so the pointer stays valid while the module stays
    // loaded.
    return &calls;
}

// The name the program looks the entry point up by, and its type, are the header's.
static_assert(std::is_same_v<decltype(&vm_portaudio_calls), vm::GetPortAudioCalls>);
