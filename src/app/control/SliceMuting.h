#pragma once
// The "mute alternate audio" choice: the slices of this client other than the active one are
// muted, so that the operator hears the active slice only. Main thread only.
namespace vm {

class ClientSession;

// Mutes every slice of the session but the active one (`mute`), or unmutes all; only the slices
// whose state changes are sent a mute command.
void muteAllButActive(const ClientSession& session, bool mute);

}  // namespace vm
