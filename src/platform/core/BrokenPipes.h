#pragma once
// A write to a socket or pipe whose other end has gone fails with EPIPE where it is made, instead
// of raising SIGPIPE, whose default ends the process: for the libraries' writes too (the X
// server's connection, the sound server's, the session bus, a standard error read by a program
// that ended). Programs the process starts get the default back (Process.cpp).
namespace vm {

// Once, before any thread starts.
void ignoreBrokenPipes();

}  // namespace vm
