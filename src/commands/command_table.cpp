#include "commands/dispatcher.hpp"
#include "commands/initial_workspace_commands.hpp"
#include "config/engine_probe.hpp"
#include "config/launcher.hpp"
#include "config/profiles.hpp"
#include "config/workspaces.hpp"
#include "terminal/cache_clean.hpp"

namespace vantrel {

const std::vector<CommandRow>& command_table() {
    static const std::vector<CommandRow> table = {
        command<&get_initial_workspace>("get_initial_workspace", RunMode::sync),
        command<&validate_workspace_path>("validate_workspace_path", RunMode::sync, {"path"}),
        command<&load_workspaces>("load_workspaces", RunMode::sync),
        command<&save_workspaces>("save_workspaces", RunMode::sync, {"data"}),
        command<&discover_profiles>("discover_profiles", RunMode::sync, {"workspace"}),
        command<&run_clean>("run_clean", RunMode::async, {"scriptPath", "global"}),
        command<&check_docker_status>("check_docker_status", RunMode::async),
        command<&get_vantrel_version>("get_vantrel_version", RunMode::sync),
        command<&get_vantrel_script_path>("get_vantrel_script_path", RunMode::sync),
    };
    return table;
}

}  // namespace vantrel
