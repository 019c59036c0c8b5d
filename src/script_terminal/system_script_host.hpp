#pragma once
#include "script_terminal/terminal_script.hpp"

namespace vantrel {

// The script terminal launch's view of the running system (POSIX hosts).
ScriptTerminalHost& system_script_terminal_host();

}  // namespace vantrel
