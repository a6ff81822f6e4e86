#pragma once
// The dashed line that opens and closes each block of the start-up log.
#include <string>

namespace vm {

inline const std::string kLogSeparator(73, '-');

}  // namespace vm
