#include "commands/run_in_terminal.hpp"

#include "launch/launcher_args.hpp"

#ifdef _WIN32
#include "windows_terminal/system_windows_starter.hpp"
#else
#include "script_terminal/system_script_host.hpp"
#endif

namespace vantrel {

Status run_in_terminal(std::string script_path, std::string workspace, std::string launch_name, LaunchConfig config,
                       bool rebuild) {
    std::vector<std::string> args = build_launcher_args(workspace, launch_name, config, rebuild);
#ifdef _WIN32
    return open_in_windows_terminal(script_path, launch_name, args, system_windows_terminal_starter());
#else
    return open_in_script_terminal(script_path, launch_name, args, system_script_terminal_host());
#endif
}

}  // namespace vantrel
