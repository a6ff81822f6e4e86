#pragma once
// What the operator is told when an action cannot do its work: the log has its own line, and the
// operator, who does not read the log, gets an alert saying what did not happen and why.
#include <QPalette>

#include <optional>
#include <string>

namespace vm {

// A warning alert with the message, the informative text and "OK", in the windows' appearance;
// main thread, returns once it is answered.
void warn(const std::string& message, const std::string& informative,
          const std::optional<QPalette>& appearance);

// The same alert, shown from the main queue; callable from any thread.
void warnLater(std::string message, std::string informative, std::optional<QPalette> appearance);

// Hands `address` to the desktop (its browser or file viewer); when nothing there opens it, the
// operator is warned with `message` and the address.
void openUrlOrWarn(const std::string& address, std::string message,
                   std::optional<QPalette> appearance);

}  // namespace vm
