#pragma once
// The records that commands take as arguments, read by their own rules:
// failures carry the dispatcher's invalid-argument text for the key.
#include <string_view>

#include "commands/call.hpp"
#include "commands/command_row.hpp"
#include "config/workspaces.hpp"
#include "launch/launch_config.hpp"
#include "support/result.hpp"

namespace vantrel {

template <>
struct ArgReader<LaunchConfig> {
    static Result<LaunchConfig> read(std::string_view command, std::string_view key, const CallArgs& args);
};

// The argument `config` of a command.
Result<LaunchConfig> read_config_arg(std::string_view command, const CallArgs& args);

// The `data` argument, read by the same rules as the workspace list's file.
template <>
struct ArgReader<WorkspacesFile> {
    static Result<WorkspacesFile> read(std::string_view command, std::string_view key, const CallArgs& args);
};

}  // namespace vantrel
