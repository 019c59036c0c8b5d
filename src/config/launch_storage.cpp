#include "config/launch_storage.hpp"

#include <algorithm>
#include <chrono>
#include <optional>

#include "config/launch_names.hpp"
#include "config/workspace_access.hpp"
#include "launch/launch_file.hpp"
#include "platform/files.hpp"
#include "platform/open_folder.hpp"
#include "platform/paths.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using platform::EntryKind;
using platform::OpenFolder;

// Version control ignores everything in the local folder but this file.
constexpr std::string_view kLocalIgnore = "*\n!.gitignore\n";

// A launch file is small: a larger one (or a device that never ends) is
// refused before it is read.
constexpr platform::ReadLimit kLaunchFileLimit{1 << 20, "Launch file"};

// The folders between the workspace and the launch folder of a scope.
std::vector<fs::path> folders_above_launches(bool shared) {
    if (shared) return {".vantrel"};
    return {".vantrel", "local"};
}

fs::path launch_file_name(const std::string& name) { return platform::path_from_utf8(name + ".conf"); }

Error is_a_directory() { return fail(platform::error_text(std::make_error_code(std::errc::is_a_directory))); }

// The stem of a launch file's name, when it has the extension "conf": the
// extension follows the last "."; ".conf" and ".." have none.
std::optional<std::string> launch_name_of(const std::string& file_name) {
    if (file_name == "..") return std::nullopt;
    std::size_t dot = file_name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    if (file_name.compare(dot + 1, std::string::npos, "conf") != 0) return std::nullopt;
    return file_name.substr(0, dot);
}

// The launch folder of a scope, opened folder by folder inside the
// workspace. With `create`, missing folders are made and the local scope
// gets its ignore file; without, nullopt when the folder is not there.
Result<std::optional<OpenFolder>> open_launches_dir(const OpenWorkspace& workspace, bool shared, bool create) {
    std::optional<OpenFolder> holder;
    for (const fs::path& name : folders_above_launches(shared)) {
        auto next = workspace.enter(holder ? *holder : workspace.root(), name, create);
        if (!next || !*next) return next;
        holder = std::move(**next);
    }
    auto launches = workspace.enter(*holder, "launches", create);
    if (launches && *launches && create && !shared) {
        // Written only when absent; whatever an existing one holds is kept,
        // and a failure (a link that leads out included) is ignored.
        auto ignore = workspace.locate(*holder, ".gitignore");
        if (ignore && ignore->kind == EntryKind::absent && ignore->folder.replace_file(ignore->name, kLocalIgnore))
            ignore->folder.remove_leftovers(platform::kLeftoverAge);
    }
    return launches;
}

Result<OpenFolder> ensure_launches_dir(const OpenWorkspace& workspace, bool shared) {
    auto folder = open_launches_dir(workspace, shared, true);
    if (!folder) return Error{folder.error()};
    return std::move(**folder);
}

// Ends a command that finds nothing to act on: with the error that stopped
// it, or with success when nothing is there.
template <class T>
std::optional<Status> nothing_to_do(const Result<std::optional<T>>& found) {
    if (!found) return Status(Error{found.error()});
    if (!*found) return ok_status();
    return std::nullopt;
}

void add_entries(std::vector<LaunchEntry>& entries, const OpenWorkspace& workspace, bool shared) {
    auto folder = open_launches_dir(workspace, shared, false);
    if (!folder || !*folder) return;  // an absent, unreadable or refused folder holds no launches
    auto listed = (*folder)->entries();
    if (!listed) return;
    for (const auto& entry : *listed) {
        auto name = launch_name_of(entry.name);
        if (!name) continue;
        // Only regular files count: a folder, a pipe or a device is no launch,
        // and neither is a link that leads out of the workspace. A file of
        // this folder itself needs no look beyond the listing; a link is
        // followed and checked.
        bool counts = entry.plain_file;
        if (!counts) {
            auto file = workspace.find(**folder, platform::path_from_utf8(entry.name));
            counts = file && *file && (*file)->kind == EntryKind::regular;
        }
        if (counts) entries.push_back({std::move(*name), shared});
    }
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

fs::path launches_dir(const std::string& workspace, bool shared) {
    fs::path dir = platform::path_from_utf8(workspace);
    for (const fs::path& name : folders_above_launches(shared)) dir /= name;
    return dir / "launches";
}

std::vector<LaunchEntry> list_launches(const std::string& workspace) {
    std::vector<LaunchEntry> entries;
    auto opened = OpenWorkspace::open(workspace, false);
    if (!opened) return entries;
    add_entries(entries, *opened, false);
    add_entries(entries, *opened, true);
    // std::string orders bytes as unsigned values; stable keeps local first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LaunchEntry& a, const LaunchEntry& b) { return a.name < b.name; });
    return entries;
}

Result<LaunchConfig> load_launch(const std::string& workspace, const std::string& name, bool shared) {
    if (auto valid = validate_stored_launch_name(name); !valid) return Error{valid.error()};
    auto opened = OpenWorkspace::open(workspace, false);
    if (!opened) return default_launch_config();
    auto folder = open_launches_dir(*opened, shared, false);
    if (!folder) return Error{folder.error()};
    if (!*folder) return default_launch_config();
    auto file = opened->find(**folder, launch_file_name(name));
    if (!file) return Error{file.error()};
    if (!*file) return default_launch_config();
    if ((*file)->kind == EntryKind::folder) return is_a_directory();
    // A device is not even opened: opening some has effects of its own.
    if ((*file)->kind == EntryKind::other) return fail(kLaunchFileLimit.not_regular());
    auto text = platform::as_utf8_text((*file)->folder.read_file((*file)->name, kLaunchFileLimit));
    if (!text) return Error{text.error()};
    return parse_valid_launch_file(*text);
}

Status save_launch(const std::string& workspace, const std::string& name, bool shared, const LaunchConfig& config) {
    if (auto valid = validate_launch_name(name); !valid) return valid;
    if (auto field = field_with_line_break(config))
        return fail("Value of `" + std::string(*field) + "` cannot contain a line break");
    auto opened = OpenWorkspace::open(workspace, true);
    if (!opened) return Error{opened.error()};
    auto folder = ensure_launches_dir(*opened, shared);
    if (!folder) return Error{folder.error()};
    auto file = opened->locate(*folder, launch_file_name(name));
    if (!file) return Error{file.error()};
    if (file->kind == EntryKind::folder) return is_a_directory();
    if (auto saved = file->folder.replace_file(file->name, format_launch_file(config)); !saved) return saved;
    file->folder.remove_leftovers(platform::kLeftoverAge);
    return ok_status();
}

Status delete_launch(const std::string& workspace, const std::string& name, bool shared) {
    if (auto valid = validate_stored_launch_name(name); !valid) return valid;
    auto opened = OpenWorkspace::open(workspace, false);
    if (!opened) return ok_status();
    auto folder = open_launches_dir(*opened, shared, false);
    if (auto done = nothing_to_do(folder)) return *done;
    const fs::path file_name = launch_file_name(name);
    auto file = opened->find(**folder, file_name);
    if (auto done = nothing_to_do(file)) return *done;
    // The entry itself goes: a link, not what it leads to.
    return (*folder)->remove_file(file_name);
}

Status rename_launch(const std::string& workspace, const std::string& old_name, const std::string& new_name,
                     bool shared) {
    if (auto valid = validate_launch_name(new_name); !valid) return valid;
    if (auto valid = validate_stored_launch_name(old_name); !valid) return valid;
    auto opened = OpenWorkspace::open(workspace, false);
    if (!opened) return ok_status();
    auto folder = open_launches_dir(*opened, shared, false);
    if (auto done = nothing_to_do(folder)) return *done;
    const fs::path from = launch_file_name(old_name), to = launch_file_name(new_name);
    auto target = opened->find(**folder, to);
    if (!target) return Error{target.error()};
    if (*target) return fail("Launch '" + new_name + "' already exists");
    auto source = opened->find(**folder, from);
    if (auto done = nothing_to_do(source)) return *done;
    return (*folder)->rename(from, **folder, to);
}

Status move_launch(const std::string& workspace, const std::string& name, bool from_shared, bool to_shared) {
    if (from_shared == to_shared) return ok_status();
    if (auto valid = validate_stored_launch_name(name); !valid) return valid;
    auto opened = OpenWorkspace::open(workspace, true);
    if (!opened) return Error{opened.error()};
    auto to_folder = ensure_launches_dir(*opened, to_shared);
    if (!to_folder) return Error{to_folder.error()};
    const fs::path file_name = launch_file_name(name);
    auto target = opened->find(*to_folder, file_name);
    if (!target) return Error{target.error()};
    if (*target)
        return fail("Launch '" + name + "' already exists in " + (to_shared ? "shared" : "local") + " launches");
    auto from_folder = open_launches_dir(*opened, from_shared, false);
    if (auto done = nothing_to_do(from_folder)) return *done;
    auto source = opened->find(**from_folder, file_name);
    if (auto done = nothing_to_do(source)) return *done;
    return (*from_folder)->rename(file_name, *to_folder, file_name);
}

}  // namespace vantrel
