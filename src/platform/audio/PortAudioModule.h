#pragma once
// PortAudio, with the libraries it brings (ALSA, JACK's client, Berkeley DB), lives in a module of
// the program's own (velmorasdr-portaudio.so, LoadableModule), loaded with the first use of the
// sound system rather than with every start. The backend calls PortAudio through the module's
// table of the library's functions.
#include <portaudio.h>

#include <string>

namespace vm {

struct PortAudioCalls {
    decltype(&Pa_Initialize) initialize;
    decltype(&Pa_Terminate) terminate;
    decltype(&Pa_GetErrorText) errorText;
    decltype(&Pa_GetDeviceCount) deviceCount;
    decltype(&Pa_GetDeviceInfo) deviceInfo;
    decltype(&Pa_GetHostApiInfo) hostApiInfo;
    decltype(&Pa_GetDefaultInputDevice) defaultInputDevice;
    decltype(&Pa_GetDefaultOutputDevice) defaultOutputDevice;
    decltype(&Pa_IsFormatSupported) isFormatSupported;
    decltype(&Pa_OpenStream) openStream;
    decltype(&Pa_CloseStream) closeStream;
    decltype(&Pa_StartStream) startStream;
    decltype(&Pa_StopStream) stopStream;
    decltype(&Pa_IsStreamStopped) isStreamStopped;
    decltype(&Pa_IsStreamActive) isStreamActive;
};

// The module's table, loaded on the first call (any thread); null when the module cannot be
// loaded, with the reason in `failure`.
const PortAudioCalls* loadPortAudio(std::string* failure);

// The module's one entry point, found by this name: its table, with ALSA's error reports (every
// configuration it probes and cannot open, many on a machine without a sound card, on standard
// error, which is the program's debug log) silenced.
inline constexpr char kPortAudioCalls[] = "vm_portaudio_calls";
using GetPortAudioCalls = const PortAudioCalls* (*)();

}  // namespace vm
