/*
 * Resolves a program name to the file to start by walking the colon-separated folders of PATH and
 * returning the first regular file this process may execute. Relative folders are never searched.
 * A name containing a slash is returned untouched.
 */
#include "platform/posix/find_program.hpp"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/posix/posix_io.hpp"
#include "platform/program_errors.hpp"

namespace vantrel::platform {

Result<std::string> find_program(const std::string& name) {
    if (name.empty()) return fail(not_found_on_path_text(name));
    if (name.find('/') != std::string::npos) return name;
    const char* variable = std::getenv("PATH");
    // An unset PATH falls back to two system folders. A set but empty PATH is one empty element,
    // which the absolute check skips, so nothing is found.
    std::string_view path = variable != nullptr ? variable : "/bin:/usr/bin";
    bool found_unusable = false;
    while (true) {
        std::size_t end = path.find(':');
        std::string_view folder = path.substr(0, end);
        // Empty and relative elements, such as "" from "::" or "bin", are skipped.
        if (folder.starts_with('/')) {
            std::string candidate(folder);
            // A trailing slash is not doubled: "/usr/bin/" and "tool" give "/usr/bin/tool", as
            // does "/usr/bin".
            if (!candidate.ends_with('/')) candidate += '/';
            candidate += name;
            struct stat info {};
            if (::stat(candidate.c_str(), &info) == 0) {
                // As execvp: a match that cannot be run is passed over, and
                // reported only when nothing better follows.
                if (S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
                found_unusable = true;
            }
        }
        if (end == std::string_view::npos) break;
        path.remove_prefix(end + 1);
    }
    // EACCES is reported because at least one match existed but none was a runnable regular file.
    if (found_unusable) return fail(cannot_start_text(name, errno_text(EACCES)));
    return fail(not_found_on_path_text(name));
}

}  // namespace vantrel::platform
