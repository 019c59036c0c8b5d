#pragma once
// Native paths and the facts about the running process that start-up and
// the commands need.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::platform {

// A path from the UTF-8 text the page sends; on POSIX the bytes unchanged.
std::filesystem::path path_from_utf8(std::string_view text);

// A path as text for the page; ill-formed sequences become U+FFFD.
std::string path_to_utf8_lossy(const std::filesystem::path& path);

// True for an existing directory, links followed; any error, and a path
// holding a NUL byte, gives false.
bool is_existing_directory(const std::filesystem::path& path);

// The running executable's full path, when the system tells it.
std::optional<std::filesystem::path> executable_path();

// The working directory, when it can be read.
std::optional<std::filesystem::path> current_directory();

}  // namespace vantrel::platform
