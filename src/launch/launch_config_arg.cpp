/*
 * Reads the "config" call argument as a launch configuration. A lookup failure is passed on
 * unchanged, and a malformed value is reported with the argument key and the command.
 */
#include "commands/arguments.hpp"
#include "launch/launch_config.hpp"

namespace vantrel {

Result<LaunchConfig> ArgReader<LaunchConfig>::read(std::string_view command, std::string_view key,
                                                   const CallArgs& args) {
    auto value = lookup_arg(command, key, args);
    if (!value) return Error{value.error()};
    auto config = read_launch_config(**value);
    if (!config) return fail(invalid_args_text(key, command, config.error()));
    return config;
}

// Always reads the argument keyed "config".
Result<LaunchConfig> read_config_arg(std::string_view command, const CallArgs& args) {
    return ArgReader<LaunchConfig>::read(command, "config", args);
}

}  // namespace vantrel
