/*
 * Builds the one table of page commands that the dispatcher searches by name. Each row pairs a
 * name with a body function and the argument keys in the order of that body's parameters.
 * command<> throws std::logic_error when the key count differs from the body's parameter count.
 * Only run_clean and check_docker_status run on the task pool; every other row runs where the call
 * arrives.
 */
#include "cache_clean/cache_clean.hpp"
#include "commands/build_command_line.hpp"
#include "commands/dispatcher.hpp"
#include "commands/initial_workspace_commands.hpp"
#include "commands/record_answers.hpp"
#include "commands/record_arguments.hpp"
#include "commands/run_in_terminal.hpp"
#include "config/engine_probe.hpp"
#include "config/launch_storage.hpp"
#include "config/launcher.hpp"
#include "config/profiles.hpp"
#include "config/workspaces.hpp"
#include "launch/launch_config.hpp"

namespace vantrel {

const std::vector<CommandRow>& command_table() {
    static const std::vector<CommandRow> table = {
        command<&get_initial_workspace>("get_initial_workspace", RunMode::sync),
        command<&validate_workspace_path>("validate_workspace_path", RunMode::sync, {"path"}),
        command<&load_workspaces>("load_workspaces", RunMode::sync),
        command<&save_workspaces>("save_workspaces", RunMode::sync, {"data"}),
        command<&list_launches>("list_launches", RunMode::sync, {"workspace"}),
        command<&load_launch>("load_launch", RunMode::sync, {"workspace", "name", "shared"}),
        command<&save_launch>("save_launch", RunMode::sync, {"workspace", "name", "shared", "config"}),
        command<&delete_launch>("delete_launch", RunMode::sync, {"workspace", "name", "shared"}),
        command<&rename_launch>("rename_launch", RunMode::sync, {"workspace", "oldName", "newName", "shared"}),
        command<&move_launch>("move_launch", RunMode::sync, {"workspace", "name", "fromShared", "toShared"}),
        command<&discover_profiles>("discover_profiles", RunMode::sync, {"workspace"}),
        command<&run_in_terminal>("run_in_terminal", RunMode::sync,
                                  {"scriptPath", "workspace", "launchName", "config", "rebuild"}),
        command<&build_command_line>("build_command_line", RunMode::sync,
                                     {"scriptPath", "workspace", "launchName", "config"}),
        command<&run_clean>("run_clean", RunMode::async, {"scriptPath", "global"}),
        never_failing(command<&check_docker_status>("check_docker_status", RunMode::async),
                      answer_json(DockerStatus{})),
        command<&get_vantrel_version>("get_vantrel_version", RunMode::sync),
        command<&get_vantrel_script_path>("get_vantrel_script_path", RunMode::sync),
    };
    return table;
}

}  // namespace vantrel
