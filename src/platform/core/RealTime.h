#pragma once
// Real-time scheduling for the threads that carry audio between the radio and the desktop's sound
// server: on a busy machine a thread at normal priority can wait a tenth of a second for a core,
// longer than any cushion worth its latency; the sound server's own threads, and the radio, keep
// their pace meanwhile.
//
// A thread asks for itself. The system grants it directly (SCHED_FIFO, to root or within
// RLIMIT_RTPRIO), or through the sound server's own means (a desktop user's session manager,
// RealtimeKit), which the sound server's client installs as the granter once it runs. A thread
// that was refused may ask again when the granter changed (generation()).
//
// Priorities: the sound server's data threads run at 83 to 88; the program's stay below them.
// Threads: any.
#include <cstdint>
#include <functional>

namespace vm::realtime {

// The stream manager's receiving thread (the radio's packets on their way to the rings).
constexpr int kReceivePriority = 60;
// The DAX transmit sender (packets to the radio at its rate).
constexpr int kSenderPriority = 65;

// The calling thread at real-time priority `priority` (1 to 99), first as the granter gives it,
// then directly; false, the thread unchanged, when neither does.
bool makeThisThreadRealTime(int priority);

// The sound server's means of making the calling thread real-time at a priority, answering
// whether it did; none to remove it. `owner` names who installed it: clearGranter() removes it
// only for that owner.
void setGranter(const void* owner, std::function<bool(int priority)> granter);
void clearGranter(const void* owner);
// Changes each time a granter comes or goes.
std::uint64_t generation();

}  // namespace vm::realtime
