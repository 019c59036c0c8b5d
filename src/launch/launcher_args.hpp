#pragma once
// The launcher's command line: the argument list a configuration runs with,
// and the words of the line the page shows for copying.
#include <optional>
#include <string>
#include <vector>

#include "launch/launch_config.hpp"
#include "support/result.hpp"

namespace vantrel {

// Words of the free-text agent arguments: only U+0020 separates, a double
// quote toggles quoting and is dropped, nothing escapes.
std::vector<std::string> split_agent_args(const std::string& text);

// The agent word: none for plain "bash" without yolo; "-yolo" appended when
// yolo is set; an empty agent is an empty word. An agent that begins with a
// dash (or a dash PowerShell reads as one) would reach the launcher as one
// of its own options: "Invalid agent: <agent>".
Result<std::optional<std::string>> agent_word(const LaunchConfig& config);

// Run form: --path, --launch, --rebuild when asked, the agent word, and "--"
// with the agent's words whenever agentArgs is not empty. No --langs.
Result<std::vector<std::string>> build_launcher_args(const std::string& workspace, const std::string& launch_name,
                                                     const LaunchConfig& config, bool rebuild);

// Display form: the script path, --path, --launch, --langs with the joined
// languages when there are any, the agent word and the agent's words; never
// --rebuild. command_line_text makes the line of them.
Result<std::vector<std::string>> command_line_words(const std::string& script_path, const std::string& workspace,
                                                    const std::string& launch_name, const LaunchConfig& config);

}  // namespace vantrel
