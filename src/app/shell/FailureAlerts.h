#pragma once
// What the operator is told when an action cannot do its work: the log has its own line, and the
// operator, who does not read the log, gets an alert saying what did not happen and why.
#include "platform/ui/AlertsInTurn.h"

#include <QPalette>

#include <optional>
#include <string>

namespace vm {

// A warning alert with the message, the informative text and "OK", in the windows' appearance;
// main thread, returns once it is answered.
void warn(const std::string& message, const std::string& informative,
          const std::optional<QPalette>& appearance);

// The same alert in its turn (AlertsInTurn.h): after the alerts open or waiting before it, and
// before the waiting ones of a later turn. Callable from any thread.
void warnLater(std::string message, std::string informative, std::optional<QPalette> appearance,
               AlertTurn turn = AlertTurn::warning);

// Hands `address` to the desktop (its browser or file viewer); when nothing there opens it, the
// operator is warned with `message` and the address.
void openUrlOrWarn(const std::string& address, std::string message,
                   std::optional<QPalette> appearance);

}  // namespace vm
