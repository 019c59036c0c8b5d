#pragma once
// The workspace list: `<home>/.vantrel/workspaces.json`, its records, their
// JSON reading and writing, and the commands `load_workspaces` and
// `save_workspaces`.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_text.hpp"
#include "support/result.hpp"

namespace vantrel {

struct WorkspaceEntry {
    std::string path;
    std::string display_name;
    bool operator==(const WorkspaceEntry&) const = default;
};

struct WorkspacesFile {
    std::vector<WorkspaceEntry> workspaces;  // in the page's order
    std::string last_used;
    bool operator==(const WorkspacesFile&) const = default;
};

// `<home>/.vantrel/workspaces.json`, or `./.vantrel/workspaces.json` when
// there is no home folder.
std::filesystem::path workspaces_file_path(const std::optional<std::filesystem::path>& home);
std::filesystem::path workspaces_file_path();

// The reader, for the file's text (strict: repeated keys, a byte-order mark
// and trailing characters are refused; errors name line and column) and
// for an already parsed value (the `data` argument).
Result<WorkspacesFile> read_workspaces_file(std::string_view text);
Result<WorkspacesFile> read_workspaces_file(const std::string& text);
Result<WorkspacesFile> read_workspaces_file(const Json& value);
Result<std::vector<WorkspaceEntry>> read_workspace_entries(const JsonCursor& workspaces);

// The record as JSON, keys in field order: the file's text and the answer
// both carry it.
OrderedJson workspaces_file_json(const WorkspacesFile& file);

// The file's text: two-space indentation, keys in field order, no final
// line feed.
std::string write_workspaces_file(const WorkspacesFile& file);

// The record without the entries whose folders are gone; `last_used` stays.
WorkspacesFile drop_missing_folders(WorkspacesFile file);

// Command bodies.
Result<WorkspacesFile> load_workspaces();
Status save_workspaces(WorkspacesFile data);

}  // namespace vantrel
