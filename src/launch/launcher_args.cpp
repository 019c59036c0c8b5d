#include "launch/launcher_args.hpp"

namespace vantrel {
namespace {

// The dashes PowerShell takes for "-" where it reads parameters: the hyphen,
// the en dash, the em dash and the horizontal bar.
bool begins_with_dash(const std::string& text) {
    if (text.starts_with('-')) return true;
    return text.starts_with("\xE2\x80\x93") || text.starts_with("\xE2\x80\x94") || text.starts_with("\xE2\x80\x95");
}

Status append_agent_part(std::vector<std::string>& words, const LaunchConfig& config) {
    auto agent = agent_word(config);
    if (!agent) return Error{agent.error()};
    if (*agent) words.push_back(std::move(**agent));
    if (config.agent_args.empty()) return ok_status();
    // Spaces alone still give the separator, with no word after it.
    words.emplace_back("--");
    for (auto& word : split_agent_args(config.agent_args)) words.push_back(std::move(word));
    return ok_status();
}

}  // namespace

std::vector<std::string> split_agent_args(const std::string& text) {
    std::vector<std::string> words;
    std::string current;
    bool quoted = false;
    // Bytewise is enough: '"' and ' ' never occur inside a multi-byte sequence.
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            if (!current.empty()) words.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

Result<std::optional<std::string>> agent_word(const LaunchConfig& config) {
    // A launch file may name any agent, but the agent word stands before
    // "--", where the launcher reads options: --clean-global there would
    // clear every workspace's caches.
    if (begins_with_dash(config.agent)) return fail("Invalid agent: " + config.agent);
    if (config.yolo) return std::optional<std::string>(config.agent + "-yolo");
    if (config.agent == default_launch_config().agent) return std::optional<std::string>();
    return std::optional<std::string>(config.agent);
}

Result<std::vector<std::string>> build_launcher_args(const std::string& workspace, const std::string& launch_name,
                                                     const LaunchConfig& config, bool rebuild) {
    std::vector<std::string> words = {"--path", workspace, "--launch", launch_name};
    if (rebuild) words.emplace_back("--rebuild");
    if (auto added = append_agent_part(words, config); !added) return Error{added.error()};
    return words;
}

Result<std::vector<std::string>> command_line_words(const std::string& script_path, const std::string& workspace,
                                                    const std::string& launch_name, const LaunchConfig& config) {
    std::vector<std::string> words = {script_path, "--path", workspace, "--launch", launch_name};
    if (!config.langs.empty()) {
        words.emplace_back("--langs");
        std::string joined;
        for (std::size_t i = 0; i < config.langs.size(); ++i) joined += (i > 0 ? "," : "") + config.langs[i];
        words.push_back(std::move(joined));
    }
    if (auto added = append_agent_part(words, config); !added) return Error{added.error()};
    return words;
}

}  // namespace vantrel
