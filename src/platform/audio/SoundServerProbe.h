#pragma once
// Whether a desktop sound server listens for this user: PipeWire's socket (PIPEWIRE_REMOTE, else
// "pipewire-0", in PIPEWIRE_RUNTIME_DIR or XDG_RUNTIME_DIR) or PulseAudio's (PULSE_SERVER's
// "unix:" path, else "pulse/native" in XDG_RUNTIME_DIR) takes a connection. A socket file that no
// server listens on any more does not count. Quick: a local socket answers at once or refuses.
namespace vm {

bool soundServerListening();

}  // namespace vm
