#pragma once
// The number of descriptors the process may open: raised once, at start-up, from the soft limit
// a desktop session gives (often 1024) to the hard one, for the servers that hold many
// connections at once (the CAT server's lobby of connections that have said nothing yet). Nothing
// in the program waits on descriptors with select(), which a descriptor above 1023 would break.
namespace vm {

void raiseDescriptorLimit();

}  // namespace vm
