/*
 * Turns a launch configuration into launch-file text and back, using launch_fields to link each
 * file key or alias to its member and kind. format_launch_file walks file_line_order, finds each
 * key's row and lets write_lines append lines only where a value differs from its default.
 * parse_launch_file makes the text valid UTF-8, drops a byte-order mark and feeds each line to a
 * Reader. The Reader starts from the defaults, ignores unknown keys, lets later lines replace
 * single values and append ports, volumes and env entries, and carries a pending hidden mark to
 * the next env line. check_launch_file_values refuses values that a line break would split.
 */
#include "launch/launch_file.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "launch/launch_fields.hpp"
#include "support/utf8.hpp"

namespace vantrel {
namespace {

// ---------------------------------------------------------------- writer

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    // The separator goes only between items: {} gives "" and {"a", "b"} with "," gives "a,b".
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

// The order of the file's lines, by key.
// clang-format off
constexpr std::string_view file_line_order[] = {
    "agent", "agent-args", "memory", "cpus", "gpu", "embed-docker", "no-cache-volumes", "cache-dirs", "bind",
    "port", "volume", "profiles", "host-agents-config", "git-auth", "yolo-config", "apt-packages",
    "brew-packages", "snap-packages", "env", "langs", "verbose", "skip-sandbox-warning", "skip-build", "script",
    "log-keep",
};
// clang-format on

constexpr bool every_file_key_has_its_line() {
    // Each non-empty file key must appear exactly once in the order, and the number of such keys
    // must equal the order's length, so the order holds no key without a row. format_launch_file
    // relies on this when it dereferences its lookup.
    std::size_t keys = 0;
    for (const LaunchField& field : launch_fields) {
        if (field.file_key.empty()) continue;
        ++keys;
        std::size_t places = 0;
        for (std::string_view key : file_line_order) places += key == field.file_key ? 1 : 0;
        if (places != 1) return false;
    }
    return keys == std::size(file_line_order);
}
static_assert(every_file_key_has_its_line(), "each launch-file key takes one place in the line order");

// The lines of one field, when it differs from its default. Values are
// written verbatim.
void write_lines(const LaunchField& field, const LaunchConfig& c, std::vector<std::string>& lines) {
    // Comparisons are against the same initializers the Reader starts from, so a field left
    // unwritten reads back as its default.
    static const LaunchConfig defaults = default_launch_config();
    const std::string key(field.file_key);
    auto differs = [&](auto member) { return c.*member != defaults.*member; };
    switch (field.kind) {
        case LaunchFieldKind::text: {
            auto member = std::get<std::string LaunchConfig::*>(field.member);
            // An empty value that differs from its default gives "memory ", which the Reader trims
            // to a bare key and maps back to an empty value.
            if (differs(member)) lines.push_back(key + " " + c.*member);
            break;
        }
        case LaunchFieldKind::flag: {
            auto member = std::get<bool LaunchConfig::*>(field.member);
            // Only the non-default value gets a line, written as true or false, both of which
            // read_bool takes back.
            if (differs(member)) lines.push_back(key + (c.*member ? " true" : " false"));
            break;
        }
        case LaunchFieldKind::count: {
            auto member = std::get<std::uint32_t LaunchConfig::*>(field.member);
            // The default 10 never gets a line; 0 is written as "log-keep 0".
            if (differs(member)) lines.push_back(key + " " + std::to_string(c.*member));
            break;
        }
        case LaunchFieldKind::agent:
            // The yolo flag has no line of its own: "agent bash-yolo".
            if (c.agent != defaults.agent || c.yolo) lines.push_back(key + " " + c.agent + (c.yolo ? "-yolo" : ""));
            break;
        case LaunchFieldKind::gpu: {
            // Only the values the launcher knows; anything else reads back as the default.
            const std::string& gpu = c.*std::get<std::string LaunchConfig::*>(field.member);
            // The default "off" is not among these, so it never gets a line.
            if (gpu == "auto" || gpu == "nvidia" || gpu == "amd") lines.push_back(key + " " + gpu);
            break;
        }
        case LaunchFieldKind::names:
        case LaunchFieldKind::languages: {
            auto member = std::get<std::vector<std::string> LaunchConfig::*>(field.member);
            // langs ["none"] is written as "langs none", which read_languages maps back to
            // ["none"]; the empty default, meaning all, has no line.
            if (differs(member)) lines.push_back(key + " " + join(c.*member, ","));
            break;
        }
        case LaunchFieldKind::ports: {
            // Rows with an empty side are left out; "8080" stands for "8080:8080".
            std::vector<std::string> items;
            for (const auto& p : c.ports) {
                if (p.host.empty() || p.container.empty()) continue;
                // All rows share one line: host 8080 to container 80 gives "8080:80", and the two
                // rows together give "port 8080:80,3000".
                items.push_back(p.host == p.container ? p.host : p.host + ":" + p.container);
            }
            if (!items.empty()) lines.push_back(key + " " + join(items, ","));
            break;
        }
        case LaunchFieldKind::volumes:
            for (const auto& v : c.volumes) {
                if (v.source.empty() || v.dest.empty()) continue;
                // One line per row; an empty mode leaves a trailing colon, which apply_volume
                // reads back as an empty mode rather than "ro".
                lines.push_back(key + " " + v.source + ":" + v.dest + ":" + v.mode);
            }
            break;
        case LaunchFieldKind::env:
            for (const auto& e : c.env) {
                // An entry without a key is left out, together with its hidden mark.
                if (e.key.empty()) continue;
                // The mark sits on its own comment line just before the entry, and the Reader
                // holds it for the next env line.
                if (e.hidden) lines.emplace_back("# @hidden");
                lines.push_back(key + " " + e.key + "=" + e.value);
            }
            break;
    }
}

// ---------------------------------------------------------------- reader

// The lines of a text: a line feed, a carriage return, or the two together
// end one. (An empty line between the two of a pair is skipped anyway.)
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Each CR or LF ends a line on its own, so "a\r\nb" gives "a", "", "b".
    for (std::size_t at = text.find_first_of("\r\n"); at != std::string_view::npos;
         at = text.find_first_of("\r\n", start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    // The text after the last break is always a line, empty when the text ends with a break.
    lines.push_back(text.substr(start));
    return lines;
}

// Keeps empty parts: "a,,b" gives "a", "", "b", and "" gives one empty part; callers trim and drop
// them.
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

// Exact and case-sensitive: "TRUE", "2" or any other text reads as false.
bool read_bool(std::string_view v) { return v == "1" || v == "on" || v == "yes" || v == "true"; }

// A bare gpu key arrives as "true" and becomes "auto"; other text, such as "nvidia", is kept as
// written.
std::string read_gpu(std::string_view v) {
    if (v == "true" || v == "auto" || v == "1") return "auto";
    if (v == "0" || v == "no" || v == "off" || v == "false") return "off";
    return std::string(v);
}

// "bash-yolo" sets agent to "bash" and sets yolo; a value of just "-yolo" leaves the agent empty.
void apply_agent(std::string_view v, LaunchConfig& config) {
    constexpr std::string_view suffix = "-yolo";
    if (v.ends_with(suffix)) {
        config.agent = std::string(v.substr(0, v.size() - suffix.size()));
        config.yolo = true;  // only ever set: a later plain agent line keeps it
    } else {
        config.agent = std::string(v);
    }
}

// Appends, so several port or ports lines add up instead of replacing each other.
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
            // Items with four or more colon-separated parts are skipped.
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
        // For "C:\data:/data:rw" the search from index 2 finds ":/" at index 7, which gives source
        // C:\data, dest /data and mode rw. Without a later ":/", the generic split below takes
        // over.
        std::size_t boundary = v.find(":/", 2);
        if (boundary != std::string_view::npos) {
            std::string_view rest = v.substr(boundary + 1);
            std::size_t colon = rest.find(':');
            // Mode defaults to "ro" when the container path has no colon after it.
            VolumeMapping mapping{std::string(v.substr(0, boundary)), std::string(rest.substr(0, colon)), "ro"};
            if (colon != std::string_view::npos) mapping.mode = std::string(rest.substr(colon + 1));
            config.volumes.push_back(std::move(mapping));
            return;
        }
    }
    // The generic form is source:dest[:mode]: "/src:/dst" gets mode ro, "a:b:c:d" gets mode "c:d",
    // and a value without any colon adds nothing.
    std::size_t first = v.find(':');
    if (first == std::string_view::npos) return;
    std::size_t second = v.find(':', first + 1);
    VolumeMapping mapping{std::string(v.substr(0, first)), std::string(v.substr(first + 1, second - first - 1)), "ro"};
    if (second != std::string_view::npos) mapping.mode = std::string(v.substr(second + 1));
    config.volumes.push_back(std::move(mapping));
}

// Items are trimmed of Unicode white space and empty ones dropped: " a, ,b " gives ["a", "b"].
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

// Reads until "all" or "none" ends the list: "go,all" gives [] (all languages), "none,go" gives
// ["none"], and "py,Python" gives ["python"] once. Unknown names are skipped, so a line of only
// unknown names also gives [].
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

// Plain decimal with an optional plus: "+7" gives 7, while "-1", "", "+" and "7k" give nothing,
// and "4294967296" gives nothing at its last digit. n is at most 2^32 - 1 before each step, so n *
// 10 + 9 stays within 64 bits.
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

// Lines must be fed in file order: the pending hidden mark and the rule that later lines win
// depend on it.
class Reader {
public:
    LaunchConfig config = default_launch_config();

    void line(std::string_view raw) {
        std::string_view text = trim_unicode_white_space(raw);
        if (text.empty()) return;
        if (text.front() == '#') {
            // Any comment holding "@hidden" sets the mark, which stays set across other lines
            // until an env or e line uses it.
            if (text.find("@hidden") != std::string_view::npos) hidden_ = true;
            return;
        }
        // The key runs up to the first Unicode white-space character, and the value starts after
        // the white space that follows it.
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
        // A bare key reads as "true": flags become true and gpu becomes auto, text and agent are
        // switched to empty below, and apply clears a names list.
        std::string_view value = bare ? std::string_view("true")
                                      : strip_inline_comment(key, trim_unicode_white_space_start(text.substr(key_end)));

        // Unknown keys, misspelled ones included, are skipped silently.
        const LaunchField* field = launch_field_by_file_key(key);
        if (field == nullptr) return;
        // A bare text key stands for an empty value, which is how the
        // writer's "memory " line comes back after trimming.
        bool free_text = field->kind == LaunchFieldKind::text || field->kind == LaunchFieldKind::agent;
        if (bare && free_text) value = "";
        apply(*field, value, bare);
    }

private:
    bool hidden_ = false;

    // On an env line only the mark is stripped, so "env A=1 # note" keeps "1 # note" as its value,
    // while "env A=1 # @hidden" gives A=1 and sets the mark.
    std::string_view strip_inline_comment(std::string_view key, std::string_view value) {
        if (key == "env") {
            // Only the long key carries the hidden mark in its line; for "e"
            // the text is an ordinary inline comment.
            std::size_t at = value.find("# @hidden");
            if (at == std::string_view::npos) return value;
            hidden_ = true;
            return trim_unicode_white_space_end(value.substr(0, at));
        }
        if (key == "agent-args") return value;  // arguments may hold " #"
        // Other keys lose the text from the first " #": "memory 8g # big" gives "8g", but "memory
        // 8g#x" stays whole.
        std::size_t at = value.find(" #");
        // Nor does an "e" line keep "# @hidden" in its value, even without a
        // blank before it: written back on an "env" line it would hide the
        // entry and cut its value.
        if (key == "e") at = std::min(at, value.find("# @hidden"));
        if (at == std::string_view::npos) return value;
        return trim_unicode_white_space_end(value.substr(0, at));
    }

    // Kinds with a single value replace the member; ports, volumes and env append to it.
    void apply(const LaunchField& field, std::string_view v, bool bare) {
        LaunchConfig& c = config;
        switch (field.kind) {
            case LaunchFieldKind::text:
                c.*std::get<std::string LaunchConfig::*>(field.member) = std::string(v);
                break;
            case LaunchFieldKind::flag:
                c.*std::get<bool LaunchConfig::*>(field.member) = read_bool(v);
                break;
            case LaunchFieldKind::count:
                // A value that is not a number keeps the previous value, which may come from an
                // earlier line rather than the default.
                if (auto n = read_number(v)) c.*std::get<std::uint32_t LaunchConfig::*>(field.member) = *n;
                break;
            case LaunchFieldKind::agent:
                apply_agent(v, c);
                break;
            case LaunchFieldKind::gpu:
                c.*std::get<std::string LaunchConfig::*>(field.member) = read_gpu(v);
                break;
            case LaunchFieldKind::names:
                c.*std::get<std::vector<std::string> LaunchConfig::*>(field.member) =
                    bare ? std::vector<std::string>{} : read_name_list(v);
                break;
            case LaunchFieldKind::languages:
                c.*std::get<std::vector<std::string> LaunchConfig::*>(field.member) = read_languages(v);
                break;
            case LaunchFieldKind::ports:
                apply_ports(v, c);
                break;
            case LaunchFieldKind::volumes:
                apply_volume(v, c);
                break;
            case LaunchFieldKind::env:
                apply_env(v);
                break;
        }
    }

    void apply_env(std::string_view v) {
        // Splits at the first '=', so "A=b=c" has value "b=c"; a line without '=' adds nothing.
        std::size_t eq = v.find('=');
        if (eq != std::string_view::npos)
            config.env.push_back({std::string(v.substr(0, eq)), std::string(v.substr(eq + 1)), hidden_});
        hidden_ = false;  // every env line uses up the mark, with or without an entry
    }
};

}  // namespace

std::string format_launch_file(const LaunchConfig& c) {
    std::vector<std::string> lines;
    // Both header lines start with '#' and hold no "@hidden", so the Reader skips them without
    // setting the mark.
    lines.emplace_back("# Vantrel launch configuration");
    lines.emplace_back("# Auto-generated by Vantrel UI \u2014 manual edits are preserved on reload");
    // Lines follow file_line_order, not the table order; every key there has a row, as the
    // static_assert above requires.
    for (std::string_view key : file_line_order) write_lines(*launch_field_by_file_key(key), c, lines);
    std::string text;
    // Every line, the last included, ends with a line feed.
    for (const auto& line : lines) text += line + "\n";
    return text;
}

LaunchConfig parse_launch_file(std::string_view text) {
    // Invalid UTF-8 is converted lossily first, so the Reader only ever decodes valid UTF-8.
    if (is_valid_utf8(text)) return parse_valid_launch_file(text);
    return parse_valid_launch_file(to_utf8_lossy(text));
}

// Expects valid UTF-8 text; an empty text gives the defaults.
LaunchConfig parse_valid_launch_file(std::string_view text) {
    // Editors on Windows start a UTF-8 file with a byte-order mark, which
    // would otherwise become part of the first key.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    Reader reader;
    for (std::string_view line : lines_of(text)) reader.line(line);
    return reader.config;
}

// Refuses a CR or LF in any text the writer puts on a line, since lines_of would split it and the
// tail could read as another key. Each error names the field by its JSON key, and the first field
// hit in table order is the one reported.
Status check_launch_file_values(const LaunchConfig& c) {
    auto bad = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    auto any = [&](const std::vector<std::string>& list) { return std::any_of(list.begin(), list.end(), bad); };
    auto refuse = [](std::string_view field) {
        return Status(fail("Value of `" + std::string(field) + "` cannot contain a line break"));
    };
    if (bad(c.agent)) return refuse("agent");
    if (bad(c.agent_args)) return refuse("agentArgs");
    if (bad(c.memory)) return refuse("memory");
    if (bad(c.cpus)) return refuse("cpus");
    if (bad(c.gpu)) return refuse("gpu");
    if (bad(c.bind)) return refuse("bind");
    // Checked on every row, including those the writer would skip for an empty side.
    for (const auto& p : c.ports)
        if (bad(p.host) || bad(p.container)) return refuse("ports");
    for (const auto& v : c.volumes)
        if (bad(v.source) || bad(v.dest) || bad(v.mode)) return refuse("volumes");
    if (any(c.profiles)) return refuse("profiles");
    if (bad(c.host_agents_config)) return refuse("hostAgentsConfig");
    if (bad(c.apt_packages)) return refuse("aptPackages");
    if (bad(c.brew_packages)) return refuse("brewPackages");
    if (bad(c.snap_packages)) return refuse("snapPackages");
    for (const auto& e : c.env)
        if (bad(e.key) || bad(e.value)) return refuse("env");
    if (any(c.langs)) return refuse("langs");
    if (bad(c.cache_dirs)) return refuse("cacheDirs");
    if (bad(c.init_script)) return refuse("initScript");
    return ok_status();
}

}  // namespace vantrel
