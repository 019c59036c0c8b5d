#pragma once
// The records that commands take as arguments, read by their own rules:
// failures carry the dispatcher's invalid-argument text for the key.
#include <string_view>

#include "commands/arguments.hpp"
#include "commands/call.hpp"
#include "commands/command_row.hpp"
#include "config/workspaces.hpp"
#include "launch/launch_config.hpp"
#include "launch/launch_config_json.hpp"
#include "support/result.hpp"

namespace vantrel {

// The value under `key`, read by the record's own JSON reader; its error
// becomes the dispatcher's invalid-argument text for the key.
template <class Record, Result<Record> (*ReadJson)(const Json&)>
struct RecordArgReader {
    static Result<Record> read(std::string_view command, std::string_view key, const CallArgs& args) {
        auto value = lookup_arg(command, key, args);
        if (!value) return Error{value.error()};
        auto record = ReadJson(**value);
        if (!record) return fail(invalid_args_text(key, command, record.error()));
        return record;
    }
};

template <>
struct ArgReader<LaunchConfig> : RecordArgReader<LaunchConfig, read_launch_config> {};

// The `data` argument, read by the same rules as the workspace list's file.
template <>
struct ArgReader<WorkspacesFile> : RecordArgReader<WorkspacesFile, read_workspaces_file> {};

}  // namespace vantrel
