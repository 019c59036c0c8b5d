/*
 * Reads and writes the workspace list at <home>/.vantrel/workspaces.json. The text is parsed with
 * repeated keys recorded. read_file and read_entry accept either an object form or a positional
 * array form. load_workspaces marks the list as a failed load first, then as absent or as the
 * exact text read, and drops entries whose folders are gone. save_workspaces checks the size and
 * the home folder, makes the folder and hands the write to save_stored_file. Its policy replaces
 * unread lists and backs up damaged ones.
 */
#include "config/workspaces.hpp"

#include <algorithm>

#include "config/seen_files.hpp"
#include "config/stored_file.hpp"
#include "platform/files.hpp"
#include "platform/folder_entries.hpp"
#include "platform/home_folder.hpp"
#include "platform/open_folder.hpp"
#include "platform/paths.hpp"
#include "support/utf8.hpp"

namespace vantrel {
namespace {

// Type names that appear in the error texts of wrong-typed values.
constexpr std::string_view kWorkspacesFile = "struct WorkspacesFile";
constexpr std::string_view kWorkspaceEntry = "struct WorkspaceEntry";

Error invalid_type(const JsonCursor& at, std::string_view expected) {
    return at.error(invalid_type_text(at.value(), expected));
}

// The text names the array's actual length, e.g. "invalid length 3".
Error too_long(const JsonCursor& at) {
    return at.error("invalid length " + std::to_string(at.value().size()) + ", expected fewer elements in array");
}

Result<std::string> read_string(const JsonCursor& at) {
    if (!at.value().is_string()) return invalid_type(at, "a string");
    return at.value().get<std::string>();
}

Result<WorkspaceEntry> read_entry(const JsonCursor& at) {
    const Json& value = at.value();
    WorkspaceEntry entry;
    if (value.is_object()) {
        // A repeated key in this object is refused before any member is read.
        if (auto repeated = at.duplicate_key()) return *repeated;
        bool has_path = false;
        for (auto member = value.begin(); member != value.end(); ++member) {
            // Only "path" and "displayName" are read, each as a string. Example:
            // {"path":"/w","x":1} gives path "/w" and an empty display name.
            std::string* field = member.key() == "path"          ? &entry.path
                                 : member.key() == "displayName" ? &entry.display_name
                                                                 : nullptr;
            if (field == nullptr) continue;  // unknown keys are skipped with their values
            auto text = read_string(at.child(member.value()));
            if (!text) return Error{text.error()};
            *field = std::move(*text);
            // Only a missing path is an error; displayName may be left out and then stays empty.
            has_path = has_path || field == &entry.path;
        }
        if (!has_path) return at.error("missing field `path`");
        return entry;
    }
    if (value.is_array()) {
        // Positional form: [path] or [path, displayName]; an empty array and one of three or more
        // elements are errors.
        if (value.empty())
            return at.error("invalid length 0, expected " + std::string(kWorkspaceEntry) + " with 2 elements");
        if (value.size() > 2) return too_long(at);
        auto path = read_string(at.child(value[0]));
        if (!path) return Error{path.error()};
        entry.path = std::move(*path);
        if (value.size() == 2) {
            auto name = read_string(at.child(value[1]));
            if (!name) return Error{name.error()};
            entry.display_name = std::move(*name);
        }
        return entry;
    }
    return invalid_type(at, kWorkspaceEntry);
}

Result<WorkspacesFile> read_file(const JsonCursor& at) {
    const Json& value = at.value();
    WorkspacesFile file;
    if (value.is_object()) {
        // Both keys are optional and others are ignored, so {} reads as an empty list with an
        // empty lastUsed.
        if (auto repeated = at.duplicate_key()) return *repeated;
        for (auto member = value.begin(); member != value.end(); ++member) {
            JsonCursor field = at.child(member.value());
            if (member.key() == "workspaces") {
                auto entries = read_workspace_entries(field);
                if (!entries) return Error{entries.error()};
                file.workspaces = std::move(*entries);
            } else if (member.key() == "lastUsed") {
                auto last = read_string(field);
                if (!last) return Error{last.error()};
                file.last_used = std::move(*last);
            }
        }
        return file;
    }
    // [] is an empty file, [entries] sets only the list, and [entries, lastUsed] sets both.
    if (value.is_array()) {
        if (value.size() > 2) return too_long(at);
        if (value.size() >= 1) {
            auto entries = read_workspace_entries(at.child(value[0]));
            if (!entries) return Error{entries.error()};
            file.workspaces = std::move(*entries);
        }
        if (value.size() == 2) {
            auto last = read_string(at.child(value[1]));
            if (!last) return Error{last.error()};
            file.last_used = std::move(*last);
        }
        return file;
    }
    return invalid_type(at, kWorkspacesFile);
}

// The list is small: a larger file, a pipe or a device is refused before
// anything is read from it, and nothing larger is ever written.
constexpr platform::ReadLimit kListLimit{1 << 20, "Workspace list"};

// Used for both refusals, an unread file and a changed one, since the list is replaced when
// unread.
constexpr std::string_view kChangedOnDisk = "Workspace list was changed on disk";

// A list that no longer reads as one (edited by hand, damaged, too large,
// not a regular file) loads as an empty one in the page, whose next save
// replaces it: it is first moved aside as "workspaces.json.bak" (then
// ".bak.2", ...), and an earlier backup is never replaced.
bool intact_list(std::string_view bytes) { return is_valid_utf8(bytes) && read_workspaces_file(bytes).ok(); }

// One key for load and save alike, from the list's folder and file name.
std::string list_key(const std::filesystem::path& path) { return seen_file_key(path.parent_path(), path.filename()); }

Error is_a_directory() { return fail(platform::error_text(std::make_error_code(std::errc::is_a_directory))); }

// The bytes of the list, or nullopt when there is none.
Result<std::optional<std::string>> read_list(const std::filesystem::path& path) {
    // A missing folder or a missing file means there is no list, not an error.
    auto folder = platform::OpenFolder::open_if_present(path.parent_path());
    if (!folder) return Error{folder.error()};
    if (!*folder) return std::optional<std::string>{};
    auto file = (*folder)->find(path.filename());
    if (!file) return Error{file.error()};
    if (!*file) return std::optional<std::string>{};
    // A folder in the list's place is an error carrying the system's "is a directory" text.
    if ((*file)->kind == platform::EntryKind::folder) return is_a_directory();
    // A device is not even opened: opening some has effects of their own.
    if ((*file)->kind == platform::EntryKind::other) return fail(kListLimit.not_regular());
    return (*file)->folder.read_file_if_present((*file)->name, kListLimit);
}

}  // namespace

std::filesystem::path workspaces_file_path(const std::optional<std::filesystem::path>& home) {
    // Without a home folder the path is relative to the current folder.
    return (home ? *home : std::filesystem::path(".")) / ".vantrel" / "workspaces.json";
}

std::filesystem::path workspaces_file_path() { return workspaces_file_path(platform::home_folder()); }

Result<std::vector<WorkspaceEntry>> read_workspace_entries(const JsonCursor& workspaces) {
    const Json& value = workspaces.value();
    // Anything but an array, null included, is refused as "a sequence".
    if (!value.is_array()) return invalid_type(workspaces, "a sequence");
    std::vector<WorkspaceEntry> entries;
    entries.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto entry = read_entry(workspaces.child(value[i]));
        if (!entry) return Error{entry.error()};
        entries.push_back(std::move(*entry));
    }
    return entries;
}

Result<WorkspacesFile> read_workspaces_file(std::string_view text) {
    // A key repeated in the list or in an entry is refused; the value of an
    // unknown key is skipped whatever it holds.
    auto document = parse_json_text(text, DuplicateKeys::record);
    if (!document) return Error{document.error()};
    return read_file(JsonCursor(document->root, &*document));
}

Result<WorkspacesFile> read_workspaces_file(const std::string& text) {
    return read_workspaces_file(std::string_view(text));
}

Result<WorkspacesFile> read_workspaces_file(const Json& value) { return read_file(JsonCursor(value)); }

// Each entry is written as an object with both keys, and lastUsed is always written, so the output
// reads back through the object form.
OrderedJson workspaces_file_json(const WorkspacesFile& file) {
    OrderedJson entries = OrderedJson::array();
    for (const WorkspaceEntry& entry : file.workspaces) {
        OrderedJson item = OrderedJson::object();
        item["path"] = entry.path;
        item["displayName"] = entry.display_name;
        entries.push_back(std::move(item));
    }
    OrderedJson root = OrderedJson::object();
    root["workspaces"] = std::move(entries);
    root["lastUsed"] = file.last_used;
    return root;
}

std::string write_workspaces_file(const WorkspacesFile& file) { return dump_indented(workspaces_file_json(file)); }

WorkspacesFile drop_missing_folders(WorkspacesFile file) {
    // An entry stays only if its path is an existing folder now; the filtered record is not
    // written back here.
    std::erase_if(file.workspaces, [](const WorkspaceEntry& entry) {
        return !platform::is_existing_directory(platform::path_from_utf8(entry.path));
    });
    return file;
}

Result<WorkspacesFile> load_workspaces() {
    const std::filesystem::path path = workspaces_file_path();
    const std::string key = list_key(path);
    // Marked failed first so that every early return below leaves a failed load. A later save then
    // treats the file as not read, and may back it up when damaged.
    seen_files().remember(key, Seen::load_failed());  // until this load succeeds
    auto bytes = read_list(path);
    if (!bytes) return Error{bytes.error()};
    if (!*bytes) {
        seen_files().remember(key, Seen::nothing_there());
        return WorkspacesFile{};
    }
    // Bytes that are not UTF-8 fail here and leave the mark as a failed load.
    auto text = platform::as_utf8_text(std::move(**bytes));
    if (!text) return Error{text.error()};
    auto file = read_workspaces_file(*text);
    // A text that does not parse also stays marked failed, so with intact_list the next save moves
    // it aside before writing.
    if (!file) return file;
    // The exact text read is remembered before missing folders are dropped, so a later save
    // compares disk with what was read, not with the filtered list.
    seen_files().remember(key, Seen::content(std::move(*text)));
    return drop_missing_folders(std::move(*file));
}

Status save_workspaces(WorkspacesFile data) {
    const std::optional<std::filesystem::path> home = platform::home_folder();
    const std::filesystem::path path = workspaces_file_path(home);
    // The text is built and its size checked before any folder is made.
    const std::string text = write_workspaces_file(data);
    if (auto fits = fits_reader(text, kListLimit); !fits) return fits;
    // "Not a directory" would not tell which of the folders on the way it is.
    if (home && platform::metadata_readable(*home) && !platform::is_existing_directory(*home))
        return fail("Home folder " + platform::path_to_utf8_lossy(*home) + " is not a folder");
    // Makes .vantrel and any missing folder above it.
    if (auto made = platform::create_folders(path.parent_path()); !made) return made;
    auto folder = platform::OpenFolder::open(path.parent_path());
    if (!folder) return Error{folder.error()};
    const std::filesystem::path name = path.filename();
    // Through a link the list is written where it leads, and the link stays.
    auto target = folder->locate(name);
    // Any failure to look stops the save.
    if (!target) return Error{target.error()};
    // A folder at the list's place is refused with the "is a directory" text rather than being
    // moved aside.
    if (target->kind == platform::EntryKind::folder) return is_a_directory();
    // Unread lists are replaced, and damaged ones are backed up through intact_list. No check runs
    // before a create, and only this file's leftovers are cleared, since the folder is the user's.
    SaveRules rules{kListLimit, {true, intact_list}, std::string(kChangedOnDisk), std::string(kChangedOnDisk), nullptr,
                    false};
    // The named entry and its target come from the same opened folder. The key matches the one
    // load_workspaces remembers.
    return save_stored_file({*folder, name, *target, list_key(path)}, text, rules);
}

}  // namespace vantrel
