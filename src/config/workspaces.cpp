#include "config/workspaces.hpp"

#include <algorithm>

#include "platform/files.hpp"
#include "platform/folder_entries.hpp"
#include "platform/home_folder.hpp"
#include "platform/open_folder.hpp"
#include "platform/paths.hpp"
#include "support/utf8.hpp"

namespace vantrel {
namespace {

constexpr std::string_view kWorkspacesFile = "struct WorkspacesFile";
constexpr std::string_view kWorkspaceEntry = "struct WorkspaceEntry";

Error invalid_type(const JsonCursor& at, std::string_view expected) {
    return at.error(invalid_type_text(at.value(), expected));
}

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
        if (auto repeated = at.duplicate_key()) return *repeated;
        bool has_path = false;
        for (auto member = value.begin(); member != value.end(); ++member) {
            std::string* field = member.key() == "path"          ? &entry.path
                                 : member.key() == "displayName" ? &entry.display_name
                                                                 : nullptr;
            if (field == nullptr) continue;  // unknown keys are skipped with their values
            auto text = read_string(at.child(member.value()));
            if (!text) return Error{text.error()};
            *field = std::move(*text);
            has_path = has_path || field == &entry.path;
        }
        if (!has_path) return at.error("missing field `path`");
        return entry;
    }
    if (value.is_array()) {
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
// anything is read from it.
constexpr platform::ReadLimit kListLimit{1 << 20, "Workspace list"};

// What the list holds must survive a save. A list that no longer reads
// (edited by hand, damaged) loads as an empty one in the page, whose next
// save would replace it for good: its bytes are kept beside it as
// "workspaces.json.bak" first. One that cannot be read at all (too large,
// not a regular file, a read error) is not replaced: the save fails with the
// error that loading gives.
Status keep_unreadable_list(const std::filesystem::path& path) {
    if (!platform::metadata_readable(path)) return ok_status();
    auto bytes = platform::read_small_file(path, kListLimit);
    if (!bytes) return Error{bytes.error()};
    if (is_valid_utf8(*bytes) && read_workspaces_file(*bytes).ok()) return ok_status();
    std::filesystem::path backup = path;
    backup += ".bak";
    return platform::replace_file_atomically(backup, *bytes);
}

}  // namespace

std::filesystem::path workspaces_file_path(const std::optional<std::filesystem::path>& home) {
    return (home ? *home : std::filesystem::path(".")) / ".vantrel" / "workspaces.json";
}

std::filesystem::path workspaces_file_path() { return workspaces_file_path(platform::home_folder()); }

Result<std::vector<WorkspaceEntry>> read_workspace_entries(const JsonCursor& workspaces) {
    const Json& value = workspaces.value();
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
    std::erase_if(file.workspaces, [](const WorkspaceEntry& entry) {
        return !platform::is_existing_directory(platform::path_from_utf8(entry.path));
    });
    return file;
}

Result<WorkspacesFile> load_workspaces() {
    const std::filesystem::path path = workspaces_file_path();
    if (!platform::metadata_readable(path)) return WorkspacesFile{};
    auto text = platform::as_utf8_text(platform::read_small_file(path, kListLimit));
    if (!text) return Error{text.error()};
    auto file = read_workspaces_file(*text);
    if (!file) return file;
    return drop_missing_folders(std::move(*file));
}

Status save_workspaces(WorkspacesFile data) {
    const std::filesystem::path path = workspaces_file_path();
    if (auto made = platform::create_folders(path.parent_path()); !made) return made;
    if (auto kept = keep_unreadable_list(path); !kept) return kept;
    return platform::replace_file_atomically(path, write_workspaces_file(data));
}

}  // namespace vantrel
