/*
 * Fuzz-side model of what the launch-file text can carry, with the two round-trip checks built on
 * it. within_launch_file_limits judges a configuration by its as_read_back form, which drops
 * ports, volumes and environment entries with an empty part and turns an unknown gpu into "off".
 * check_read_after_write round-trips the JSON form of every configuration, but the text form only
 * within the limits. check_write_after_read starts from any text and needs the writer's value
 * check to accept what the reader gave. Every failure goes through report, which prints both
 * configurations as JSON and aborts.
 */
#include "launch_file_limits.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

#include "launch/launch_config_json.hpp"
#include "launch/launch_file.hpp"
#include "support/utf8.hpp"

namespace vantrel::fuzz {
namespace {

// Only the first code point is decoded; the advanced pos is thrown away. An empty string is false.
bool starts_with_white_space(std::string_view s) {
    std::size_t pos = 0;
    return !s.empty() && is_unicode_white_space(decode_utf8_at(s, pos));
}

bool ends_with_white_space(std::string_view s) {
    bool last = false;
    // Each call advances pos past one code point, so last ends up describing the final one; empty
    // input stays false.
    for (std::size_t pos = 0; pos < s.size();) last = is_unicode_white_space(decode_utf8_at(s, pos));
    return last;
}

// A line feed or a carriage return ends a line; save refuses values with one.
bool single_line(std::string_view s) { return is_valid_utf8(s) && s.find_first_of("\r\n") == std::string_view::npos; }

// A value as it stands after "key ": it may be empty (a bare text key reads
// as empty), else it must keep its ends through the trim.
bool value_ok(std::string_view v, bool comment_cut) {
    // Empty passes: neither white-space test fires on an empty string.
    if (!single_line(v)) return false;
    if (starts_with_white_space(v) || ends_with_white_space(v)) return false;
    // With comment_cut, "a #b" fails because the reader would cut at " #"; agent-args passes false
    // and keeps it.
    return !comment_cut || v.find(" #") == std::string_view::npos;
}

bool name_ok(std::string_view name) {
    // Names are joined with ",", so a comma would split one name into two.
    return !name.empty() && name.find(',') == std::string_view::npos && value_ok(name, true);
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_slash(char c) { return c == '/' || c == '\\'; }

// Called only on as_read_back output, so dest is never empty and v.dest[0] below reads a real
// character.
bool volume_ok(const VolumeMapping& v) {
    if (!single_line(v.mode) || v.dest.find(':') != std::string::npos) return false;
    std::string_view source = v.source;
    // A source like "C:\x" has its own colon at index 1, which the writer's "source:dest:mode"
    // form has to tolerate.
    bool drive = source.size() >= 3 && is_ascii_letter(source[0]) && source[1] == ':' && is_slash(source[2]);
    if (drive) {
        if (source.find(':', 2) != std::string_view::npos || !v.dest.starts_with('/')) return false;
    } else {
        if (source.find(':') != std::string_view::npos) return false;
        // "a:/x:/y" is a drive-letter source to the reader.
        bool looks_like_drive = source.size() == 1 && is_ascii_letter(source[0]) && is_slash(v.dest[0]);
        if (looks_like_drive && (v.mode.starts_with('/') || v.mode.find(":/") != std::string::npos)) return false;
    }
    // The joined item is checked as written, so white space at the start of source or the end of
    // mode fails.
    return value_ok(v.source + ":" + v.dest + ":" + v.mode, true);
}

bool port_ok(const PortMapping& p) {
    auto colons = [](const std::string& s) { return std::count(s.begin(), s.end(), ':'); };
    if (p.host.find(',') != std::string::npos || p.container.find(',') != std::string::npos) return false;
    if (colons(p.container) > 0 || colons(p.host) > 1) return false;
    std::string item = p.host == p.container ? p.host : p.host + ":" + p.container;
    return value_ok(item, true);
}

bool languages_ok(const std::vector<std::string>& langs) {
    static const std::set<std::string> canonical = {"cpp",        "dotnet", "go",     "java",
                                                    "javascript", "php",    "python", "rust"};
    // Exactly ["none"] passes, as does an empty list; ["go","go"] fails on the duplicate.
    if (langs == std::vector<std::string>{"none"}) return true;
    std::set<std::string> seen;
    for (const auto& lang : langs)
        if (!canonical.contains(lang) || !seen.insert(lang).second) return false;
    return true;
}

std::string join(const std::vector<std::string>& items) {
    std::string out;
    // {"a","b"} gives "a,b"; an empty list gives "".
    for (std::size_t i = 0; i < items.size(); ++i) out += (i > 0 ? "," : "") + items[i];
    return out;
}

[[noreturn]] void report(const char* what, const std::string& written, const LaunchConfig& expected,
                         const LaunchConfig& got) {
    // Both configurations are shown through the JSON writer.
    std::fprintf(stderr, "%s\n--- written:\n%s\n--- expected:\n%s\n--- read:\n%s\n", what, written.c_str(),
                 write_launch_config(expected).c_str(), write_launch_config(got).c_str());
    std::abort();
}

}  // namespace

bool within_launch_file_limits(const LaunchConfig& c) {
    LaunchConfig r = as_read_back(c);
    // The agent is written with "-yolo" appended when yolo is set.
    if (!value_ok(r.agent + (r.yolo ? "-yolo" : ""), true)) return false;
    // Agent "x-yolo" without yolo and agent "x" with yolo would both be written as "x-yolo".
    if (!r.yolo && r.agent.ends_with("-yolo")) return false;
    if (!value_ok(r.agent_args, false)) return false;
    for (const std::string* text : {&r.memory, &r.cpus, &r.bind, &r.host_agents_config, &r.apt_packages,
                                    &r.brew_packages, &r.snap_packages, &r.cache_dirs, &r.init_script})
        if (!value_ok(*text, true)) return false;
    if (!std::all_of(r.ports.begin(), r.ports.end(), port_ok)) return false;
    if (!std::all_of(r.volumes.begin(), r.volumes.end(), volume_ok)) return false;
    if (!std::all_of(r.profiles.begin(), r.profiles.end(), name_ok) || !value_ok(join(r.profiles), true)) return false;
    for (const auto& e : r.env) {
        std::string entry = e.key + "=" + e.value;
        // The entry is written as key=value, so an "=" in the key would move the split.
        if (e.key.find('=') != std::string::npos || !value_ok(entry, false)) return false;
        if (entry.find("# @hidden") != std::string::npos) return false;
    }
    return languages_ok(r.langs);
}

LaunchConfig as_read_back(LaunchConfig c) {
    std::erase_if(c.ports, [](const PortMapping& p) { return p.host.empty() || p.container.empty(); });
    std::erase_if(c.volumes, [](const VolumeMapping& v) { return v.source.empty() || v.dest.empty(); });
    std::erase_if(c.env, [](const EnvVar& e) { return e.key.empty(); });
    if (c.gpu != "off" && c.gpu != "auto" && c.gpu != "nvidia" && c.gpu != "amd") c.gpu = "off";
    return c;
}

void check_read_after_write(const LaunchConfig& config) {
    std::string json = write_launch_config(config);
    auto again = read_launch_config(Json::parse(json));
    // The JSON form must read back exactly, whatever the limits say.
    if (!again.ok()) report(("JSON form does not read back: " + again.error()).c_str(), json, config, config);
    if (!(*again == config)) report("JSON form reads back differently", json, config, *again);

    if (!within_launch_file_limits(config)) return;
    std::string text = format_launch_file(config);
    LaunchConfig read = parse_launch_file(text);
    LaunchConfig expected = as_read_back(config);
    // The comparison is with as_read_back(config), because the writer leaves out the dropped
    // entries.
    if (!(read == expected)) report("launch file reads back differently", text, expected, read);
}

void check_write_after_read(std::string_view text) {
    const LaunchConfig read = parse_launch_file(text);
    // What the reader gives back must pass the writer's own value check before it is written.
    if (auto writable = check_launch_file_values(read); !writable)
        report(("what the reader gave back cannot be saved: " + writable.error()).c_str(), std::string(text), read,
               read);
    const std::string written = format_launch_file(read);
    const LaunchConfig again = parse_launch_file(written);
    const LaunchConfig expected = as_read_back(read);
    if (!(again == expected)) report("what the reader gave back reads back differently", written, expected, again);
}

}  // namespace vantrel::fuzz
