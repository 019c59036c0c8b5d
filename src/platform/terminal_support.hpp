#pragma once
// What a terminal launch needs of the system on POSIX hosts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace vantrel::platform {

// The variable's bytes, when it is set.
std::optional<std::string> environment_variable(const char* name);

// The per-user temporary folder that the system reports (macOS), if any.
std::optional<std::string> system_user_temporary_folder();

// Whether the path's metadata can be read, links followed.
bool path_metadata_readable(const std::string& path);

// Creates or truncates the file (close-on-exec), writes the text straight
// through and sets mode 0755 whatever the umask or an earlier file had.
Status write_executable_script(const std::string& path, std::string_view text);

// Starts a program found through PATH, without waiting; a thread of its own
// reaps it, so no zombie is left and SIGCHLD keeps its default handling.
Status start_detached(const std::vector<std::string>& argv);

}  // namespace vantrel::platform
