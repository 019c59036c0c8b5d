#pragma once
// What a terminal launch needs of the system on POSIX hosts.
#include <cstdint>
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

// The real user id of this process.
std::uint32_t current_user_id();

// What the system tells of a folder, links followed.
struct FolderFacts {
    enum class Kind { folder, missing, not_folder, unreadable };
    Kind kind = Kind::missing;
    std::string error;        // the system's text, when unreadable
    std::uint32_t owner = 0;  // user id
    std::uint32_t mode = 0;   // permission bits, sticky bit included (07777)
    bool operator==(const FolderFacts&) const = default;
};

// A folder opened for the script to go into: files are created in the very
// folder whose facts were read, whatever its path names meanwhile.
struct ScriptFolder {
    std::string path;
    FolderFacts facts;
    std::shared_ptr<const int> handle;  // the open folder; none unless a folder
};

// Opens the folder and reads its facts; a failure is told by the facts.
ScriptFolder open_script_folder(const std::string& path);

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

// Creates a new file `name` in the opened folder (close-on-exec), with mode
// 0700 from the moment it exists, whatever the umask: no other user can
// open it at any time. Writes the text straight through. Anything already
// there, a symbolic link included, is refused ("File exists") and left
// untouched, so nothing is ever written through a planted link or into a
// file that someone else may be running. A failed write removes the new
// file again. The file's path is the folder's path joined with the name.
Result<CreatedFile> create_executable_script(const ScriptFolder& folder, const std::string& name,
                                             std::string_view text);

// Removes the file while its path still names it; anything else now at that
// path is left alone.
void remove_created_file(const CreatedFile& file);

// Starts a program through the runner's spawn step (absolute PATH folders
// only, descriptors above 2 closed), sharing this program's standard
// streams, without waiting. A thread of its own reaps it, so no zombie is
// left and SIGCHLD keeps its default handling; when the program ends with a
// failure (an exit code other than 0, or a signal), that thread then runs
// `after_failure`. Errors name the program.
Status start_detached(const std::vector<std::string>& argv, std::function<void()> after_failure = {});

}  // namespace vantrel::platform
