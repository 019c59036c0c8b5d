#pragma once
#include <string>

#include "launch/launch_config.hpp"
#include "support/result.hpp"

namespace vantrel {

// Starts the launcher for one configuration in a new terminal and returns
// once the terminal program has started: a Windows Terminal tab or a
// PowerShell console on Windows, a self-removing script opened in a terminal
// elsewhere.
Status run_in_terminal(std::string script_path, std::string workspace, std::string launch_name, LaunchConfig config,
                       bool rebuild);

}  // namespace vantrel
