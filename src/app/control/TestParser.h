#pragma once
// A debugging aid for the status parser, called from nowhere in the program: eleven fixed status
// lines (four amplifier lines, five amplifier meter definitions, one USB cable line and one
// memory line) handed to a radio session as if its radio had sent them, on the session's queue
// where its lines are parsed.
#include <array>
#include <memory>

namespace vm {

class Radio;

// The lines, in the order they are handed over.
extern const std::array<const char*, 11> kTestParserLines;

void testParser(const std::shared_ptr<Radio>& radio);

}  // namespace vm
