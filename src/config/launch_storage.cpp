#include "config/launch_storage.hpp"

#include <algorithm>
#include <optional>

#include "config/launch_names.hpp"
#include "config/seen_files.hpp"
#include "config/stored_file.hpp"
#include "config/workspace_access.hpp"
#include "launch/launch_file.hpp"
#include "platform/files.hpp"
#include "platform/open_folder.hpp"
#include "platform/paths.hpp"
#include "support/case_fold.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using platform::EntryKind;
using platform::OpenFolder;

// Version control ignores everything in the local folder but this file.
constexpr std::string_view kLocalIgnore = "*\n!.gitignore\n";

// A launch file is small: a larger one (or a device that never ends) is
// refused before it is read, and none is ever written.
constexpr platform::ReadLimit kLaunchFileLimit{1 << 20, "Launch file"};

// The folders between the workspace and the launch folder of a scope.
std::vector<fs::path> folders_above_launches(bool shared) {
    if (shared) return {".vantrel"};
    return {".vantrel", "local"};
}

fs::path launch_file_name(const std::string& name) { return platform::path_from_utf8(name + ".conf"); }

// What this process saw of a launch file is kept under this key; the record
// follows the file when it is renamed or moved.
std::string launch_key(const std::string& workspace, bool shared, const std::string& name) {
    return seen_file_key(launches_dir(workspace, shared), launch_file_name(name));
}

std::string already_exists(const std::string& name) { return "Launch '" + name + "' already exists"; }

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
        // Written only when absent, and never over one that appears
        // meanwhile; a failure (a link that leads out included) is ignored.
        auto ignore = workspace.locate(*holder, ".gitignore");
        if (ignore && ignore->kind == EntryKind::absent) (void)ignore->folder.create_file(ignore->name, kLocalIgnore);
    }
    return launches;
}

Result<OpenFolder> ensure_launches_dir(const OpenWorkspace& workspace, bool shared) {
    auto folder = open_launches_dir(workspace, shared, true);
    if (!folder) return Error{folder.error()};
    return std::move(**folder);
}

// The launch folder of an existing workspace; nullopt when there is none.
Result<std::optional<OpenFolder>> existing_launches_dir(const std::optional<OpenWorkspace>& workspace, bool shared) {
    if (!workspace) return std::optional<OpenFolder>{};
    return open_launches_dir(*workspace, shared, false);
}

// Ends a command that finds nothing to act on: with the error that stopped
// it, or with success when nothing is there.
template <class T>
std::optional<Status> nothing_to_do(const Result<std::optional<T>>& found) {
    if (!found) return Status(Error{found.error()});
    if (!*found) return ok_status();
    return std::nullopt;
}

// Whether the folder holds another entry whose name equals `file_name` when
// letter case is ignored (the file systems of Windows and macOS hold one
// file for both, and shared launches travel between systems). The entry of
// exactly that name is the caller's to judge.
Result<bool> name_taken_ignoring_case(const OpenFolder& folder, const fs::path& file_name) {
    auto listed = folder.entries();
    if (!listed) return Error{listed.error()};
    const std::string exact = platform::path_to_utf8_lossy(file_name);
    const std::string wanted = fold_case(exact);
    return std::any_of(listed->begin(), listed->end(), [&](const platform::FolderEntry& entry) {
        return entry.name != exact && fold_case(entry.name) == wanted;
    });
}

Status add_entries(std::vector<LaunchEntry>& entries, const std::optional<OpenWorkspace>& workspace, bool shared) {
    auto folder = existing_launches_dir(workspace, shared);
    // A folder that links out of the workspace holds no launches of its.
    if (!folder) return OpenWorkspace::refused(folder.error()) ? ok_status() : Status(Error{folder.error()});
    if (!*folder) return ok_status();
    auto listed = (*folder)->entries();
    if (!listed) return Error{listed.error()};
    for (const auto& entry : *listed) {
        auto name = launch_name_of(entry.name);
        if (!name) continue;
        // Only regular files count: a folder, a pipe or a device is no launch,
        // and neither is a link that leads nowhere or out of the workspace. A
        // file of this folder itself needs no look beyond the listing; a link
        // is followed and checked.
        bool counts = entry.plain_file;
        if (!counts) {
            auto file = workspace->find(**folder, platform::path_from_utf8(entry.name));
            if (!file && !OpenWorkspace::refused(file.error())) return Error{file.error()};
            counts = file && *file && (*file)->kind == EntryKind::regular;
        }
        if (counts) entries.push_back({std::move(*name), shared});
    }
    return ok_status();
}

// Renames a launch file inside or between launch folders: refused when the
// target folder holds the name in any letter case (the source itself
// included, so that a change of case alone is refused on every system), and
// never over a file that appears meanwhile.
Status rename_launch_file(const OpenFolder& from, const fs::path& from_name, const OpenFolder& to,
                          const fs::path& to_name, const std::string& refusal) {
    auto taken = name_taken_ignoring_case(to, to_name);
    if (!taken) return Error{taken.error()};
    if (*taken) return fail(refusal);
    auto renamed = from.rename(from_name, to, to_name);
    if (!renamed) return Error{renamed.error()};
    if (!*renamed) return fail(refusal);
    return ok_status();
}

}  // namespace

fs::path launches_dir(const std::string& workspace, bool shared) {
    fs::path dir = platform::path_from_utf8(workspace);
    for (const fs::path& name : folders_above_launches(shared)) dir /= name;
    return dir / "launches";
}

Result<std::vector<LaunchEntry>> list_launches(const std::string& workspace) {
    std::vector<LaunchEntry> entries;
    auto opened = OpenWorkspace::open_if_present(workspace);
    if (!opened) return Error{opened.error()};
    if (auto added = add_entries(entries, *opened, false); !added) return Error{added.error()};
    if (auto added = add_entries(entries, *opened, true); !added) return Error{added.error()};
    // std::string orders bytes as unsigned values; stable keeps local first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LaunchEntry& a, const LaunchEntry& b) { return a.name < b.name; });
    return entries;
}

Result<LaunchConfig> load_launch(const std::string& workspace, const std::string& name, bool shared) {
    if (auto valid = validate_stored_launch_name(name); !valid) return Error{valid.error()};
    const std::string key = launch_key(workspace, shared, name);
    seen_files().forget(key);  // until this load succeeds
    auto opened = OpenWorkspace::open_if_present(workspace);
    if (!opened) return Error{opened.error()};
    auto folder = existing_launches_dir(*opened, shared);
    if (!folder) return Error{folder.error()};
    auto file = *folder ? (*opened)->find(**folder, launch_file_name(name)) : std::optional<platform::Located>{};
    if (!file) return Error{file.error()};
    std::optional<std::string> bytes;
    if (*file) {
        if ((*file)->kind == EntryKind::folder) return is_a_directory();
        // A device is not even opened: opening some has effects of its own.
        if ((*file)->kind == EntryKind::other) return fail(kLaunchFileLimit.not_regular());
        auto read_bytes = (*file)->folder.read_file_if_present((*file)->name, kLaunchFileLimit);
        if (!read_bytes) return Error{read_bytes.error()};
        bytes = std::move(*read_bytes);
    }
    if (!bytes) {
        seen_files().remember(key, Seen::nothing_there());
        return default_launch_config();
    }
    auto text = platform::as_utf8_text(std::move(*bytes));
    if (!text) return Error{text.error()};
    seen_files().remember(key, Seen::content(*text));
    return parse_valid_launch_file(*text);
}

Status save_launch(const std::string& workspace, const std::string& name, bool shared, const LaunchConfig& config) {
    if (auto valid = validate_launch_name(name); !valid) return valid;
    if (auto writable = check_launch_file_values(config); !writable) return writable;
    const std::string text = format_launch_file(config);
    if (auto fits = fits_reader(text, kLaunchFileLimit); !fits) return fits;
    auto opened = OpenWorkspace::open(workspace, true);
    if (!opened) return Error{opened.error()};
    auto folder = ensure_launches_dir(*opened, shared);
    if (!folder) return Error{folder.error()};
    const fs::path file_name = launch_file_name(name);
    auto target = opened->locate(*folder, file_name);
    if (!target) return Error{target.error()};
    if (target->kind == EntryKind::folder) return is_a_directory();
    SaveRules rules{
        kLaunchFileLimit, {}, already_exists(name), "Launch '" + name + "' was changed on disk", [&]() -> Status {
            auto taken = name_taken_ignoring_case(*folder, file_name);
            if (!taken) return Error{taken.error()};
            if (*taken) return fail(already_exists(name));
            return ok_status();
        }};
    return save_stored_file({*folder, file_name, *target, launch_key(workspace, shared, name)}, text, rules);
}

Status delete_launch(const std::string& workspace, const std::string& name, bool shared) {
    if (auto valid = validate_stored_launch_name(name); !valid) return valid;
    seen_files().forget(launch_key(workspace, shared, name));
    auto opened = OpenWorkspace::open_if_present(workspace);
    if (auto done = nothing_to_do(opened)) return *done;
    auto folder = existing_launches_dir(*opened, shared);
    if (auto done = nothing_to_do(folder)) return *done;
    const fs::path file_name = launch_file_name(name);
    auto file = (*opened)->find(**folder, file_name);
    if (auto done = nothing_to_do(file)) return *done;
    // The entry itself goes: a link, not what it leads to.
    return (*folder)->remove_file(file_name);
}

Status rename_launch(const std::string& workspace, const std::string& old_name, const std::string& new_name,
                     bool shared) {
    if (auto valid = validate_launch_name(new_name); !valid) return valid;
    if (auto valid = validate_stored_launch_name(old_name); !valid) return valid;
    auto opened = OpenWorkspace::open_if_present(workspace);
    if (auto done = nothing_to_do(opened)) return *done;
    auto folder = existing_launches_dir(*opened, shared);
    if (auto done = nothing_to_do(folder)) return *done;
    const fs::path from = launch_file_name(old_name), to = launch_file_name(new_name);
    auto target = (*opened)->find(**folder, to);
    if (!target) return Error{target.error()};
    if (*target) return fail(already_exists(new_name));
    auto source = (*opened)->find(**folder, from);
    if (auto done = nothing_to_do(source)) return *done;
    if (auto renamed = rename_launch_file(**folder, from, **folder, to, already_exists(new_name)); !renamed)
        return renamed;
    seen_files().move(launch_key(workspace, shared, old_name), launch_key(workspace, shared, new_name));
    return ok_status();
}

Status move_launch(const std::string& workspace, const std::string& name, bool from_shared, bool to_shared) {
    if (from_shared == to_shared) return ok_status();
    if (auto valid = validate_stored_launch_name(name); !valid) return valid;
    auto opened = OpenWorkspace::open(workspace, true);
    if (!opened) return Error{opened.error()};
    auto to_folder = ensure_launches_dir(*opened, to_shared);
    if (!to_folder) return Error{to_folder.error()};
    const fs::path file_name = launch_file_name(name);
    const std::string exists_there =
        "Launch '" + name + "' already exists in " + (to_shared ? "shared" : "local") + " launches";
    auto target = opened->find(*to_folder, file_name);
    if (!target) return Error{target.error()};
    if (*target) return fail(exists_there);
    auto from_folder = open_launches_dir(*opened, from_shared, false);
    if (auto done = nothing_to_do(from_folder)) return *done;
    auto source = opened->find(**from_folder, file_name);
    if (auto done = nothing_to_do(source)) return *done;
    if (auto moved = rename_launch_file(**from_folder, file_name, *to_folder, file_name, exists_there); !moved)
        return moved;
    seen_files().move(launch_key(workspace, from_shared, name), launch_key(workspace, to_shared, name));
    return ok_status();
}

}  // namespace vantrel
