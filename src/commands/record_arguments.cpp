/*
 * Connects the LaunchConfig and WorkspacesFile records to the argument readers. Each read finds
 * the key with lookup_arg and hands its JSON to the record's own reader. Only that reader's error
 * is wrapped in the invalid-argument text for the key; lookup errors pass on as they are.
 */
#include "commands/record_arguments.hpp"

#include "commands/arguments.hpp"
#include "launch/launch_config_json.hpp"

namespace vantrel {
namespace {

// The value under `key`, read by the record's own reader.
template <class Record>
Result<Record> read_record_arg(std::string_view command, std::string_view key, const CallArgs& args,
                               Result<Record> (*read)(const Json&)) {
    auto value = lookup_arg(command, key, args);
    if (!value) return Error{value.error()};
    auto record = read(**value);
    if (!record) return fail(invalid_args_text(key, command, record.error()));
    return record;
}

}  // namespace

Result<LaunchConfig> ArgReader<LaunchConfig>::read(std::string_view command, std::string_view key,
                                                   const CallArgs& args) {
    return read_record_arg<LaunchConfig>(command, key, args, read_launch_config);
}

// The same read as the LaunchConfig reader, with the key fixed to "config".
Result<LaunchConfig> read_config_arg(std::string_view command, const CallArgs& args) {
    return ArgReader<LaunchConfig>::read(command, "config", args);
}

Result<WorkspacesFile> ArgReader<WorkspacesFile>::read(std::string_view command, std::string_view key,
                                                       const CallArgs& args) {
    return read_record_arg<WorkspacesFile>(command, key, args, read_workspaces_file);
}

}  // namespace vantrel
