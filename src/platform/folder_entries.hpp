#pragma once
// Looking at, listing, removing and renaming single entries of a folder.
// Errors are the system's display text, as in files.hpp.
#include <filesystem>
#include <string>
#include <vector>

#include "support/result.hpp"

namespace vantrel::platform {

// A path with a NUL byte would reach the system cut short at it and name
// another file; such paths are refused (and never exist).
bool has_nul_byte(const std::filesystem::path& path);
Status refuse_nul_byte(const std::filesystem::path& path);

// Whether the path's metadata can be read, symbolic links followed: false
// when nothing is there, for a dangling link, or when it cannot be examined.
bool metadata_readable(const std::filesystem::path& path);

// The names of the folder's entries as UTF-8, in the order the file system
// gives them. Entries that cannot be read and names that are not valid
// Unicode are left out; a folder that cannot be read is an error.
Result<std::vector<std::string>> folder_entry_names(const std::filesystem::path& folder);

// Removes a file (or a link); a folder in its place is an error and stays.
Status remove_file(const std::filesystem::path& path);

// Renames, replacing what the system lets a rename replace.
Status rename_entry(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace vantrel::platform
