#pragma once
// Starting a program on Windows with its window shown, without waiting.
#include <string>

#include "support/result.hpp"

namespace vantrel::platform {

// CreateProcessW with the complete command line (UTF-8 here), whose first
// word is an unquoted program name, found through PATH only; no creation
// flags, the program's folder and environment; both handles are released at
// once. The operating system's text when the start fails.
Status start_visible_command_line(const std::string& command_line);

}  // namespace vantrel::platform
