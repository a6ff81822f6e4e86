#pragma once
// How the process ends. Once the program has ended its work, what it wrote is flushed and the
// process ends without destroying its static objects: the dispatch pool's threads (a timer still
// due, a stream's last datagram) and the sound server's may use one until the very end. A library
// that calls exit() itself (the X library or Qt when the display goes, the sound server's) is
// held to the same once endProcessAtExit has been called.
namespace vm {

[[noreturn]] void endProcess(int status);

// From now on a call of exit() ends the process as endProcess does, before any static object
// made until now is destroyed (those made later may be destroyed first, so this is called once
// the program has started). Main thread, once.
void endProcessAtExit();

}  // namespace vm
