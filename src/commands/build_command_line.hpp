#pragma once
#include <string>

#include "launch/launch_config.hpp"
#include "support/result.hpp"

namespace vantrel {

// The command `build_command_line`: the launcher's command line as text to
// copy into this platform's shell (PowerShell on Windows, bash elsewhere);
// never run by the program. Refuses what the run would refuse: an agent
// taken for an option, and a word with a NUL byte, which no pasted text can
// carry.
Result<std::string> build_command_line(std::string script_path, std::string workspace, std::string launch_name,
                                       LaunchConfig config);

}  // namespace vantrel
