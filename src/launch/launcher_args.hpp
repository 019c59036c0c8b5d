#pragma once
// The launcher's command line: the argument list a configuration runs with,
// and the one-line text the page shows for copying.
#include <optional>
#include <string>
#include <vector>

#include "launch/launch_config.hpp"

namespace vantrel {

// Words of the free-text agent arguments: only U+0020 separates, a double
// quote toggles quoting and is dropped, nothing escapes.
std::vector<std::string> split_agent_args(const std::string& text);

// The agent word: none for plain "bash" without yolo; "-yolo" appended when
// yolo is set; an empty agent is an empty word.
std::optional<std::string> agent_word(const LaunchConfig& config);

// Run form: --path, --launch, --rebuild when asked, the agent word, and "--"
// with the agent's words whenever agentArgs is not empty. No --langs.
std::vector<std::string> build_launcher_args(const std::string& workspace, const std::string& launch_name,
                                             const LaunchConfig& config, bool rebuild);

// A word for display: quoted when it holds a space or a double quote, with
// inner double quotes escaped by a backslash; anything else unchanged.
std::string quote_command_word(const std::string& word);

// The command `build_command_line`: the display form, with --langs and
// without --rebuild. Text for reading and copying; never run.
std::string build_command_line(const std::string& script_path, const std::string& workspace,
                               const std::string& launch_name, const LaunchConfig& config);

}  // namespace vantrel
