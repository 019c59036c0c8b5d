#pragma once
// Names of folder entries: the checks every path-taking call makes, and
// their text for the page.
#include <filesystem>
#include <optional>
#include <string>

#include "support/result.hpp"

namespace vantrel::platform {

// A path with a NUL byte would reach the system cut short at it and name
// another file; such paths are refused (and never exist).
bool has_nul_byte(const std::filesystem::path& path);
Status refuse_nul_byte(const std::filesystem::path& path);

// Whether the path's metadata can be read, symbolic links followed: false
// when nothing is there, for a dangling link, or when it cannot be examined.
bool metadata_readable(const std::filesystem::path& path);

// An entry's name as UTF-8, when it is valid Unicode.
std::optional<std::string> utf8_entry_name(const std::filesystem::path& name);

}  // namespace vantrel::platform
