#include "launch/launch_file.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "support/utf8.hpp"

namespace vantrel {
namespace {

// ---------------------------------------------------------------- writer

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

// ---------------------------------------------------------------- reader

// Text of the reader is valid UTF-8, so code points can be decoded safely.
std::string_view trim_start(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t next = start;
        if (!is_unicode_white_space(decode_utf8_at(text, next))) break;
        start = next;
    }
    return text.substr(start);
}

std::string_view trim_end(std::string_view text) {
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        if (!is_unicode_white_space(decode_utf8_at(text, pos))) end = pos;
    }
    return text.substr(0, end);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// clang-format off
enum class Setting {
    agent, agent_args, memory, cpus, gpu, embed_docker, bind, port, volume, profiles, host_agents_config,
    git_auth, yolo_config, verbose, skip_sandbox_warning, apt_packages, brew_packages, snap_packages, env,
    langs, skip_build, no_cache_volumes, cache_dirs, script, log_keep,
};
// clang-format on

struct KeyEntry {
    std::string_view key;
    Setting setting;
};

constexpr KeyEntry key_table[] = {
    {"agent", Setting::agent},
    {"agent-args", Setting::agent_args},
    {"memory", Setting::memory},
    {"cpus", Setting::cpus},
    {"gpu", Setting::gpu},
    {"embed-docker", Setting::embed_docker},
    {"bind", Setting::bind},
    {"port", Setting::port},
    {"ports", Setting::port},
    {"volume", Setting::volume},
    {"V", Setting::volume},
    {"profiles", Setting::profiles},
    {"profile", Setting::profiles},
    {"host-agents-config", Setting::host_agents_config},
    {"hac", Setting::host_agents_config},
    {"git-auth", Setting::git_auth},
    {"git", Setting::git_auth},
    {"yolo-config", Setting::yolo_config},
    {"yc", Setting::yolo_config},
    {"verbose", Setting::verbose},
    {"skip-sandbox-warning", Setting::skip_sandbox_warning},
    {"apt-packages", Setting::apt_packages},
    {"apt", Setting::apt_packages},
    {"brew-packages", Setting::brew_packages},
    {"brew", Setting::brew_packages},
    {"snap-packages", Setting::snap_packages},
    {"snap", Setting::snap_packages},
    {"env", Setting::env},
    {"e", Setting::env},
    {"langs", Setting::langs},
    {"lang", Setting::langs},
    {"skip-build", Setting::skip_build},
    {"no-cache-volumes", Setting::no_cache_volumes},
    {"ncv", Setting::no_cache_volumes},
    {"cache-dirs", Setting::cache_dirs},
    {"script", Setting::script},
    {"s", Setting::script},
    {"log-keep", Setting::log_keep},
};

std::optional<Setting> lookup_key(std::string_view key) {
    for (const auto& entry : key_table)
        if (entry.key == key) return entry.setting;
    return std::nullopt;
}

// Settings whose value is free text: a bare key stands for an empty value,
// which is how the writer's "memory " line comes back after trimming.
bool is_text_setting(Setting s) {
    switch (s) {
        case Setting::agent:
        case Setting::agent_args:
        case Setting::memory:
        case Setting::cpus:
        case Setting::bind:
        case Setting::host_agents_config:
        case Setting::apt_packages:
        case Setting::brew_packages:
        case Setting::snap_packages:
        case Setting::cache_dirs:
        case Setting::script:
            return true;
        default:
            return false;
    }
}

bool read_bool(std::string_view v) { return v == "1" || v == "on" || v == "yes" || v == "true"; }

std::string read_gpu(std::string_view v) {
    if (v == "true" || v == "auto" || v == "1") return "auto";
    if (v == "0" || v == "no" || v == "off" || v == "false") return "off";
    return std::string(v);
}

void apply_agent(std::string_view v, LaunchConfig& config) {
    constexpr std::string_view suffix = "-yolo";
    if (v.ends_with(suffix)) {
        config.agent = std::string(v.substr(0, v.size() - suffix.size()));
        config.yolo = true;  // only ever set: a later plain agent line keeps it
    } else {
        config.agent = std::string(v);
    }
}

void apply_ports(std::string_view v, LaunchConfig& config) {
    for (std::string_view raw : split(v, ',')) {
        std::string_view item = trim_unicode_white_space(raw);
        if (item.empty()) continue;
        auto parts = split(item, ':');
        switch (parts.size()) {
            case 1:
                config.ports.push_back({std::string(item), std::string(item)});
                break;
            case 2:
                config.ports.push_back({std::string(parts[0]), std::string(parts[1])});
                break;
            case 3:
                // An address before the host port: "127.0.0.1:5000:5000".
                config.ports.push_back({std::string(parts[0]) + ":" + std::string(parts[1]), std::string(parts[2])});
                break;
            default:
                break;
        }
    }
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void apply_volume(std::string_view v, LaunchConfig& config) {
    // A Windows host path ("C:\data:/data:rw") keeps its drive colon: the
    // source runs up to the ":" that opens the absolute container path.
    if (v.size() >= 3 && is_ascii_letter(v[0]) && v[1] == ':' && (v[2] == '\\' || v[2] == '/')) {
        std::size_t boundary = v.find(":/", 2);
        if (boundary != std::string_view::npos) {
            std::string_view rest = v.substr(boundary + 1);
            std::size_t colon = rest.find(':');
            VolumeMapping mapping{std::string(v.substr(0, boundary)), std::string(rest.substr(0, colon)), "ro"};
            if (colon != std::string_view::npos) mapping.mode = std::string(rest.substr(colon + 1));
            config.volumes.push_back(std::move(mapping));
            return;
        }
    }
    std::size_t first = v.find(':');
    if (first == std::string_view::npos) return;
    std::size_t second = v.find(':', first + 1);
    VolumeMapping mapping{std::string(v.substr(0, first)), std::string(v.substr(first + 1, second - first - 1)), "ro"};
    if (second != std::string_view::npos) mapping.mode = std::string(v.substr(second + 1));
    config.volumes.push_back(std::move(mapping));
}

std::vector<std::string> read_name_list(std::string_view v) {
    std::vector<std::string> names;
    for (std::string_view raw : split(v, ',')) {
        std::string_view item = trim_unicode_white_space(raw);
        if (!item.empty()) names.emplace_back(item);
    }
    return names;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Every alias is ASCII, and the only non-ASCII character whose lower case is
// an ASCII letter is the Kelvin sign (to "k"), which no alias holds; so ASCII
// lower-casing maps exactly the items that Unicode lower-casing would.
std::optional<std::string_view> canonical_language(std::string_view lowered) {
    struct Alias {
        std::string_view item;
        std::string_view canonical;
    };
    // clang-format off
    static constexpr Alias aliases[] = {
        {"c", "cpp"}, {"cpp", "cpp"}, {"c++", "cpp"},
        {"go", "go"}, {"golang", "go"},
        {"py", "python"}, {"python", "python"},
        {"js", "javascript"}, {"ts", "javascript"}, {"javascript", "javascript"}, {"typescript", "javascript"},
        {"c#", "dotnet"}, {"vb", "dotnet"}, {"f#", "dotnet"}, {".net", "dotnet"}, {"dotnet", "dotnet"},
        {"csharp", "dotnet"}, {"fsharp", "dotnet"}, {"visualbasic", "dotnet"},
        {"php", "php"}, {"java", "java"}, {"rust", "rust"},
    };
    // clang-format on
    for (const auto& alias : aliases)
        if (alias.item == lowered) return alias.canonical;
    return std::nullopt;
}

std::vector<std::string> read_languages(std::string_view v) {
    std::vector<std::string> langs;
    for (std::string_view raw : split(v, ',')) {
        std::string_view item = trim_unicode_white_space(raw);
        if (item.empty()) continue;
        std::string lowered = ascii_lower(item);
        if (lowered == "all") return {};
        if (auto canonical = canonical_language(lowered)) {
            if (std::find(langs.begin(), langs.end(), *canonical) == langs.end()) langs.emplace_back(*canonical);
        } else if (lowered == "none") {
            return {"none"};
        }
    }
    return langs;
}

std::optional<std::uint32_t> read_number(std::string_view v) {
    if (v.starts_with('+')) v.remove_prefix(1);
    if (v.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        if (n > 0xFFFFFFFFull) return std::nullopt;  // checked per digit, so leading zeros cost nothing
    }
    return static_cast<std::uint32_t>(n);
}

class Reader {
public:
    LaunchConfig config = default_launch_config();

    void line(std::string_view raw) {
        std::string_view text = trim_unicode_white_space(raw);
        if (text.empty()) return;
        if (text.front() == '#') {
            if (text.find("@hidden") != std::string_view::npos) hidden_ = true;
            return;
        }
        std::size_t key_end = text.size();
        for (std::size_t pos = 0; pos < text.size();) {
            std::size_t at = pos;
            if (is_unicode_white_space(decode_utf8_at(text, pos))) {
                key_end = at;
                break;
            }
        }
        std::string_view key = text.substr(0, key_end);
        bool bare = key_end == text.size();
        std::string_view value =
            bare ? std::string_view("true") : strip_inline_comment(key, trim_start(text.substr(key_end)));

        auto setting = lookup_key(key);
        if (!setting) return;
        if (bare && is_text_setting(*setting)) value = "";
        apply(*setting, value, bare);
    }

private:
    bool hidden_ = false;

    std::string_view strip_inline_comment(std::string_view key, std::string_view value) {
        if (key == "env") {
            // Only the long key carries the hidden mark in its line; for "e"
            // the text is an ordinary inline comment.
            std::size_t at = value.find("# @hidden");
            if (at == std::string_view::npos) return value;
            hidden_ = true;
            return trim_end(value.substr(0, at));
        }
        if (key == "agent-args") return value;  // arguments may hold " #"
        std::size_t at = value.find(" #");
        if (at == std::string_view::npos) return value;
        return trim_end(value.substr(0, at));
    }

    // clang-format off
    void apply(Setting setting, std::string_view v, bool bare) {
        LaunchConfig& c = config;
        switch (setting) {
            case Setting::agent: apply_agent(v, c); break;
            case Setting::agent_args: c.agent_args = std::string(v); break;
            case Setting::memory: c.memory = std::string(v); break;
            case Setting::cpus: c.cpus = std::string(v); break;
            case Setting::gpu: c.gpu = read_gpu(v); break;
            case Setting::embed_docker: c.embed_docker = read_bool(v); break;
            case Setting::bind: c.bind = std::string(v); break;
            case Setting::port: apply_ports(v, c); break;
            case Setting::volume: apply_volume(v, c); break;
            case Setting::profiles: c.profiles = bare ? std::vector<std::string>{} : read_name_list(v); break;
            case Setting::host_agents_config: c.host_agents_config = std::string(v); break;
            case Setting::git_auth: c.git_auth = read_bool(v); break;
            case Setting::yolo_config: c.yolo_config = read_bool(v); break;
            case Setting::verbose: c.verbose = read_bool(v); break;
            case Setting::skip_sandbox_warning: c.skip_sandbox_warning = read_bool(v); break;
            case Setting::apt_packages: c.apt_packages = std::string(v); break;
            case Setting::brew_packages: c.brew_packages = std::string(v); break;
            case Setting::snap_packages: c.snap_packages = std::string(v); break;
            case Setting::env: apply_env(v); break;
            case Setting::langs: c.langs = read_languages(v); break;
            case Setting::skip_build: c.skip_build = read_bool(v); break;
            case Setting::no_cache_volumes: c.no_cache_volumes = read_bool(v); break;
            case Setting::cache_dirs: c.cache_dirs = std::string(v); break;
            case Setting::script: c.init_script = std::string(v); break;
            case Setting::log_keep: if (auto n = read_number(v)) c.log_keep = *n; break;
        }
    }
    // clang-format on

    void apply_env(std::string_view v) {
        std::size_t eq = v.find('=');
        if (eq != std::string_view::npos)
            config.env.push_back({std::string(v.substr(0, eq)), std::string(v.substr(eq + 1)), hidden_});
        hidden_ = false;  // every env line uses up the mark, with or without an entry
    }
};

}  // namespace

std::string format_launch_file(const LaunchConfig& c) {
    std::vector<std::string> lines;
    lines.emplace_back("# Vantrel launch configuration");
    lines.emplace_back("# Auto-generated by Vantrel UI \u2014 manual edits are preserved on reload");
    if (c.agent != "bash" || c.yolo) lines.push_back("agent " + c.agent + (c.yolo ? "-yolo" : ""));
    if (!c.agent_args.empty()) lines.push_back("agent-args " + c.agent_args);
    if (c.memory != "auto") lines.push_back("memory " + c.memory);
    if (c.cpus != "auto") lines.push_back("cpus " + c.cpus);
    if (c.gpu == "auto" || c.gpu == "nvidia" || c.gpu == "amd") lines.push_back("gpu " + c.gpu);
    if (c.embed_docker) lines.emplace_back("embed-docker true");
    if (c.no_cache_volumes) lines.emplace_back("no-cache-volumes true");
    if (c.cache_dirs != "node_modules") lines.push_back("cache-dirs " + c.cache_dirs);
    if (c.bind != "127.0.0.1") lines.push_back("bind " + c.bind);

    std::vector<std::string> port_items;
    for (const auto& p : c.ports) {
        if (p.host.empty() || p.container.empty()) continue;
        port_items.push_back(p.host == p.container ? p.host : p.host + ":" + p.container);
    }
    if (!port_items.empty()) lines.push_back("port " + join(port_items, ","));

    for (const auto& v : c.volumes) {
        if (v.source.empty() || v.dest.empty()) continue;
        lines.push_back("volume " + v.source + ":" + v.dest + ":" + v.mode);
    }
    if (!c.profiles.empty()) lines.push_back("profiles " + join(c.profiles, ","));
    if (c.host_agents_config != "ro") lines.push_back("host-agents-config " + c.host_agents_config);
    if (c.git_auth) lines.emplace_back("git-auth true");
    if (c.yolo_config) lines.emplace_back("yolo-config true");
    if (!c.apt_packages.empty()) lines.push_back("apt-packages " + c.apt_packages);
    if (!c.brew_packages.empty()) lines.push_back("brew-packages " + c.brew_packages);
    if (!c.snap_packages.empty()) lines.push_back("snap-packages " + c.snap_packages);
    for (const auto& e : c.env) {
        if (e.key.empty()) continue;
        if (e.hidden) lines.emplace_back("# @hidden");
        lines.push_back("env " + e.key + "=" + e.value);
    }
    if (!c.langs.empty()) lines.push_back("langs " + join(c.langs, ","));
    if (c.verbose) lines.emplace_back("verbose true");
    if (c.skip_sandbox_warning) lines.emplace_back("skip-sandbox-warning true");
    if (c.skip_build) lines.emplace_back("skip-build true");
    if (!c.init_script.empty()) lines.push_back("script " + c.init_script);
    if (c.log_keep != 10) lines.push_back("log-keep " + std::to_string(c.log_keep));

    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

LaunchConfig parse_launch_file(std::string_view text) {
    if (is_valid_utf8(text)) return parse_valid_launch_file(text);
    return parse_valid_launch_file(to_utf8_lossy(text));
}

LaunchConfig parse_valid_launch_file(std::string_view text) {
    // Editors on Windows start a UTF-8 file with a byte-order mark, which
    // would otherwise become part of the first key.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    Reader reader;
    // A carriage return before a line feed is white space and goes with the trim.
    for (std::string_view line : split(text, '\n')) reader.line(line);
    return reader.config;
}

}  // namespace vantrel
