#include "commands/dispatcher.hpp"
#include "commands/initial_workspace_commands.hpp"

namespace vantrel {

const std::vector<CommandRow>& command_table() {
    static const std::vector<CommandRow> table = {
        command<&get_initial_workspace>("get_initial_workspace", RunMode::sync),
        command<&validate_workspace_path>("validate_workspace_path", RunMode::sync, {"path"}),
    };
    return table;
}

}  // namespace vantrel
