#pragma once
// Starting a program on Windows with its window shown, without waiting.
#include <string>

#include "support/result.hpp"

namespace vantrel::platform {

// Starts `program` (an absolute path, or a name found through PATH's
// absolute folders only) with the complete command line (UTF-8 here)
// through the runner's spawn step: no creation flags, nothing inherited, the
// program's folder and environment; the handles are released at once.
// Errors name the program.
Status start_visible_command_line(const std::string& program, const std::string& command_line);

}  // namespace vantrel::platform
