#include "commands/run_in_terminal.hpp"

#include "launch/launcher_args.hpp"
#include "platform/script_terminal_host.hpp"
#include "platform/windows_terminal_starter.hpp"
#include "script_terminal/terminal_script.hpp"
#include "support/host.hpp"
#include "windows_terminal/windows_terminal_launch.hpp"

namespace vantrel {

Status run_in_terminal(std::string script_path, std::string workspace, std::string launch_name, LaunchConfig config,
                       bool rebuild) {
    auto built = build_launcher_args(workspace, launch_name, config, rebuild);
    if (!built) return Error{built.error()};
    std::vector<std::string> args = std::move(*built);
    // The other host's branch is discarded when this is compiled: its
    // system side is not part of this build.
    if constexpr (host_flavor == Flavor::windows) {
        return open_in_windows_terminal(script_path, launch_name, args, platform::system_windows_terminal_starter());
    } else {
        return open_in_script_terminal(script_path, launch_name, args, platform::system_script_terminal_host());
    }
}

}  // namespace vantrel
