#pragma once
// A frequency as the program's files keep it (the band stacks, the memories): megahertz to the
// hertz with six decimals ("14.074290", "7.100000"), so that what was tuned is tuned again and a
// column of frequencies reads in one form. Files of earlier versions, which kept fewer decimals
// ("14.24", "14.22500"), read as the same frequencies.
#include <fmt/format.h>

#include <string>

namespace vm {

inline std::string storedMegahertz(double megahertz) { return fmt::format("{:.6f}", megahertz); }

}  // namespace vm
