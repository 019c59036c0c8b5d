#include "config/launch_storage.hpp"

#include <algorithm>
#include <optional>

#include "config/launch_names.hpp"
#include "launch/launch_file.hpp"
#include "platform/files.hpp"
#include "platform/folder_entries.hpp"
#include "platform/paths.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Version control ignores everything in the local folder but this file.
constexpr std::string_view kLocalIgnore = "*\n!.gitignore\n";

fs::path launch_file(const std::string& workspace, const std::string& name, bool shared) {
    return launches_dir(workspace, shared) / platform::path_from_utf8(name + ".conf");
}

// The stem of a launch file's name, when it has the extension "conf": the
// extension follows the last "."; ".conf" and ".." have none.
std::optional<std::string> launch_name_of(const std::string& file_name) {
    if (file_name == "..") return std::nullopt;
    std::size_t dot = file_name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    if (file_name.compare(dot + 1, std::string::npos, "conf") != 0) return std::nullopt;
    return file_name.substr(0, dot);
}

void add_entries(std::vector<LaunchEntry>& entries, const std::string& workspace, bool shared) {
    auto names = platform::folder_entry_names(launches_dir(workspace, shared));
    if (!names) return;  // an absent or unreadable folder holds no launches
    for (const auto& file_name : *names)
        if (auto name = launch_name_of(file_name)) entries.push_back({std::move(*name), shared});
}

// A string that holds a line break would be written as extra lines, which
// the launcher would obey as settings of their own.
std::optional<std::string_view> field_with_line_break(const LaunchConfig& c) {
    auto bad = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    auto any = [&](const std::vector<std::string>& list) { return std::any_of(list.begin(), list.end(), bad); };
    if (bad(c.agent)) return "agent";
    if (bad(c.agent_args)) return "agentArgs";
    if (bad(c.memory)) return "memory";
    if (bad(c.cpus)) return "cpus";
    if (bad(c.gpu)) return "gpu";
    if (bad(c.bind)) return "bind";
    for (const auto& p : c.ports)
        if (bad(p.host) || bad(p.container)) return "ports";
    for (const auto& v : c.volumes)
        if (bad(v.source) || bad(v.dest) || bad(v.mode)) return "volumes";
    if (any(c.profiles)) return "profiles";
    if (bad(c.host_agents_config)) return "hostAgentsConfig";
    if (bad(c.apt_packages)) return "aptPackages";
    if (bad(c.brew_packages)) return "brewPackages";
    if (bad(c.snap_packages)) return "snapPackages";
    for (const auto& e : c.env)
        if (bad(e.key) || bad(e.value)) return "env";
    if (any(c.langs)) return "langs";
    if (bad(c.cache_dirs)) return "cacheDirs";
    if (bad(c.init_script)) return "initScript";
    return std::nullopt;
}

}  // namespace

std::string answer_json(const LaunchEntry& entry) {
    return dump_compact(OrderedJson{{"name", entry.name}, {"shared", entry.shared}});
}

fs::path launches_dir(const std::string& workspace, bool shared) {
    fs::path dir = platform::path_from_utf8(workspace) / ".vantrel";
    if (!shared) dir /= "local";
    return dir / "launches";
}

// A launch file, or the folders above it, may be links that a cloned
// repository brought along: a write is only let through when it lands inside
// the workspace, so that saving can never overwrite a file of the user's
// elsewhere.
bool writes_inside_workspace(const std::string& workspace, const fs::path& file) {
    std::error_code ec;
    fs::path root = fs::weakly_canonical(fs::absolute(platform::path_from_utf8(workspace), ec), ec);
    return !ec && platform::path_is_within(platform::write_destination(file), root);
}

Status ensure_launches_dir(const std::string& workspace, bool shared) {
    fs::path dir = launches_dir(workspace, shared);
    if (auto refused = platform::refuse_nul_byte(dir); !refused) return refused;
    if (auto created = platform::create_folders(dir); !created) return created;
    if (!shared) {
        fs::path ignore = dir.parent_path() / ".gitignore";
        // Written only when absent; whatever an existing one holds is kept.
        if (!platform::metadata_readable(ignore) && writes_inside_workspace(workspace, ignore))
            (void)platform::replace_file_atomically(ignore, kLocalIgnore);
    }
    return ok_status();
}

std::vector<LaunchEntry> list_launches(const std::string& workspace) {
    std::vector<LaunchEntry> entries;
    add_entries(entries, workspace, false);
    add_entries(entries, workspace, true);
    // std::string orders bytes as unsigned values; stable keeps local first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LaunchEntry& a, const LaunchEntry& b) { return a.name < b.name; });
    return entries;
}

Result<LaunchConfig> load_launch(const std::string& workspace, const std::string& name, bool shared) {
    if (auto valid = validate_stored_launch_name(name); !valid) return Error{valid.error()};
    fs::path file = launch_file(workspace, name, shared);
    if (!platform::metadata_readable(file)) return default_launch_config();
    auto text = platform::read_text_file(file);
    if (!text) return Error{text.error()};
    return parse_launch_file(*text);
}

Status save_launch(const std::string& workspace, const std::string& name, bool shared, const LaunchConfig& config) {
    if (auto valid = validate_launch_name(name); !valid) return valid;
    if (auto field = field_with_line_break(config))
        return fail("Value of `" + std::string(*field) + "` cannot contain a line break");
    if (auto ensured = ensure_launches_dir(workspace, shared); !ensured) return ensured;
    fs::path file = launch_file(workspace, name, shared);
    if (auto refused = platform::refuse_nul_byte(file); !refused) return refused;
    if (!writes_inside_workspace(workspace, file)) return fail("Launch file links outside the workspace");
    return platform::replace_file_atomically(file, format_launch_file(config));
}

Status delete_launch(const std::string& workspace, const std::string& name, bool shared) {
    if (auto valid = validate_stored_launch_name(name); !valid) return valid;
    fs::path file = launch_file(workspace, name, shared);
    if (!platform::metadata_readable(file)) return ok_status();
    return platform::remove_file(file);
}

Status rename_launch(const std::string& workspace, const std::string& old_name, const std::string& new_name,
                     bool shared) {
    if (auto valid = validate_launch_name(new_name); !valid) return valid;
    if (auto valid = validate_stored_launch_name(old_name); !valid) return valid;
    fs::path from = launch_file(workspace, old_name, shared);
    fs::path to = launch_file(workspace, new_name, shared);
    if (platform::metadata_readable(to)) return fail("Launch '" + new_name + "' already exists");
    if (!platform::metadata_readable(from)) return ok_status();
    return platform::rename_entry(from, to);
}

Status move_launch(const std::string& workspace, const std::string& name, bool from_shared, bool to_shared) {
    if (from_shared == to_shared) return ok_status();
    if (auto valid = validate_stored_launch_name(name); !valid) return valid;
    if (auto ensured = ensure_launches_dir(workspace, to_shared); !ensured) return ensured;
    fs::path from = launch_file(workspace, name, from_shared);
    fs::path to = launch_file(workspace, name, to_shared);
    if (platform::metadata_readable(to))
        return fail("Launch '" + name + "' already exists in " + (to_shared ? "shared" : "local") + " launches");
    if (!platform::metadata_readable(from)) return ok_status();
    return platform::rename_entry(from, to);
}

}  // namespace vantrel
