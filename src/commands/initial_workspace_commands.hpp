#pragma once
#include <string>

#include "commands/command_row.hpp"

namespace vantrel {

// The start-up workspace; the same string on every call.
std::string get_initial_workspace(const CommandEnv& env);

// Whether `path` names an existing directory, links followed.
bool validate_workspace_path(std::string path);

}  // namespace vantrel
