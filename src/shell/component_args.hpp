#pragma once
// The arguments of the shell's own component commands, read with the same
// error texts as the program's commands.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/call.hpp"
#include "support/result.hpp"

namespace vantrel::shell {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot; "*" for any
};

// `options` of "plugin:dialog|open" and "plugin:dialog|save".
struct FileDialogOptions {
    bool directory = false;
    bool multiple = false;
    std::optional<std::string> title;
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
};
Result<FileDialogOptions> read_file_dialog_options(std::string_view command, const CallArgs& args);

// "plugin:dialog|message", "|confirm" and "|ask": `message`, and an
// optional `title`.
struct MessageBoxArgs {
    std::string message;
    std::optional<std::string> title;
};
Result<MessageBoxArgs> read_message_box_args(std::string_view command, const CallArgs& args);

}  // namespace vantrel::shell
