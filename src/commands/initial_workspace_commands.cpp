/*
 * The bodies behind the two start-up workspace commands. With no InitialWorkspace in the
 * environment, the workspace answer is an empty string.
 */
#include "commands/initial_workspace_commands.hpp"

#include "commands/initial_workspace.hpp"
#include "platform/paths.hpp"

namespace vantrel {

std::string get_initial_workspace(const CommandEnv& env) {
    return env.initial_workspace == nullptr ? std::string() : env.initial_workspace->get();
}

bool validate_workspace_path(std::string path) {
    return platform::is_existing_directory(platform::path_from_utf8(path));
}

}  // namespace vantrel
