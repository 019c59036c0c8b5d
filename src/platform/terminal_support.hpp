#pragma once
// What a terminal launch needs of the system on POSIX hosts.
#include <functional>
#include <memory>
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

// A file this program created: its path, and a read-only handle on the file
// itself, so that it is removed only while the path still names that very
// file. While the handle is open no other file can take over its identity.
struct CreatedFile {
    std::string path;
    std::shared_ptr<const int> handle;  // none: nothing is ever removed
};

// 16 lower-case hex digits from the system's random source, for file names
// that nobody else can foresee.
std::string random_name_part();

// Creates a new file at exactly this path (close-on-exec), writes the text
// straight through and sets mode 0755 whatever the umask. Anything already
// at the path, a symbolic link included, is refused ("File exists") and left
// untouched, so nothing is ever written through a planted link or into a
// file that someone else may be running. A failed write or mode change
// removes the new file again.
Result<CreatedFile> create_executable_script(const std::string& path, std::string_view text);

// Removes the file while its path still names it; anything else now at that
// path is left alone.
void remove_created_file(const CreatedFile& file);

// Starts a program, found as find_program finds it (absolute PATH folders
// only), without waiting. A thread of its own reaps it, so no zombie is left
// and SIGCHLD keeps its default handling; when the program ends with a
// failure (an exit code other than 0, or a signal), that thread then runs
// `after_failure`.
Status start_detached(const std::vector<std::string>& argv, std::function<void()> after_failure = {});

}  // namespace vantrel::platform
