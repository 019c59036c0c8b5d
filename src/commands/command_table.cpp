#include "commands/dispatcher.hpp"
#include "commands/initial_workspace_commands.hpp"
#include "config/launch_storage.hpp"
#include "launch/launch_config.hpp"
#include "launch/launcher_args.hpp"

namespace vantrel {

const std::vector<CommandRow>& command_table() {
    static const std::vector<CommandRow> table = {
        command<&get_initial_workspace>("get_initial_workspace", RunMode::sync),
        command<&validate_workspace_path>("validate_workspace_path", RunMode::sync, {"path"}),
        command<&list_launches>("list_launches", RunMode::sync, {"workspace"}),
        command<&load_launch>("load_launch", RunMode::sync, {"workspace", "name", "shared"}),
        command<&save_launch>("save_launch", RunMode::sync, {"workspace", "name", "shared", "config"}),
        command<&delete_launch>("delete_launch", RunMode::sync, {"workspace", "name", "shared"}),
        command<&rename_launch>("rename_launch", RunMode::sync, {"workspace", "oldName", "newName", "shared"}),
        command<&move_launch>("move_launch", RunMode::sync, {"workspace", "name", "fromShared", "toShared"}),
        command<&build_command_line>("build_command_line", RunMode::sync,
                                     {"scriptPath", "workspace", "launchName", "config"}),
    };
    return table;
}

}  // namespace vantrel
