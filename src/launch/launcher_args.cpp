#include "launch/launcher_args.hpp"

namespace vantrel {
namespace {

void append_agent_part(std::vector<std::string>& words, const LaunchConfig& config) {
    if (auto agent = agent_word(config)) words.push_back(std::move(*agent));
    if (config.agent_args.empty()) return;
    // Spaces alone still give the separator, with no word after it.
    words.emplace_back("--");
    for (auto& word : split_agent_args(config.agent_args)) words.push_back(std::move(word));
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

std::optional<std::string> agent_word(const LaunchConfig& config) {
    if (config.yolo) return config.agent + "-yolo";
    if (config.agent == default_launch_config().agent) return std::nullopt;
    return config.agent;
}

std::vector<std::string> build_launcher_args(const std::string& workspace, const std::string& launch_name,
                                             const LaunchConfig& config, bool rebuild) {
    std::vector<std::string> words = {"--path", workspace, "--launch", launch_name};
    if (rebuild) words.emplace_back("--rebuild");
    append_agent_part(words, config);
    return words;
}

std::string quote_command_word(const std::string& word) {
    if (word.find_first_of(" \"") == std::string::npos) return word;
    std::string out = "\"";
    for (char c : word) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string build_command_line(const std::string& script_path, const std::string& workspace,
                               const std::string& launch_name, const LaunchConfig& config) {
    std::vector<std::string> words = {script_path, "--path", workspace, "--launch", launch_name};
    if (!config.langs.empty()) {
        words.emplace_back("--langs");
        std::string joined;
        for (std::size_t i = 0; i < config.langs.size(); ++i) joined += (i > 0 ? "," : "") + config.langs[i];
        words.push_back(std::move(joined));
    }
    append_agent_part(words, config);
    std::string line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) line += ' ';
        line += quote_command_word(words[i]);
    }
    return line;
}

}  // namespace vantrel
