#pragma once
// Names of folder entries: the checks every path-taking call makes, and
// their text for the page.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/nul_byte.hpp"

namespace vantrel::platform {

// Whether the path's metadata can be read, symbolic links followed: false
// when nothing is there, for a dangling link, or when it cannot be examined,
// and for a path with a NUL byte. This is the one "does it exist".
bool metadata_readable(const std::filesystem::path& path);

// An entry's name as UTF-8, when it is valid Unicode.
std::optional<std::string> utf8_entry_name(const std::filesystem::path& name);

}  // namespace vantrel::platform
