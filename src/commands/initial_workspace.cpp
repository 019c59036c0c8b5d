/*
 * Decides the folder opened at start-up from facts gathered once from the process. The first
 * argument wins when it names a directory. Otherwise the working directory is used, unless it is
 * the executable's own folder, in which case the answer is empty. Paths are compared by splitting
 * them into drive, root flag and components, so different spellings of one folder compare equal.
 */
#include "commands/initial_workspace.hpp"

#include <cctype>

#include "platform/paths.hpp"
#include "support/utf8.hpp"

namespace vantrel {
namespace {

bool is_separator(char c, Flavor flavor) { return c == '/' || (flavor == Flavor::windows && c == '\\'); }

struct PathParts {
    std::string drive;  // "c:" lower-cased, Windows only
    bool rooted = false;
    std::vector<std::string_view> components;
};

PathParts split_path(std::string_view path, Flavor flavor) {
    PathParts parts;
    // A leading letter and colon on Windows become the drive, lower-cased, so "C:\a" and "c:/a"
    // split alike.
    if (flavor == Flavor::windows && path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) &&
        path[1] == ':') {
        parts.drive = {static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))), ':'};
        path.remove_prefix(2);
    }
    parts.rooted = !path.empty() && is_separator(path[0], flavor);
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && is_separator(path[i], flavor)) ++i;
        std::size_t start = i;
        while (i < path.size() && !is_separator(path[i], flavor)) ++i;
        std::string_view component = path.substr(start, i - start);
        // Empty pieces from repeated separators and "." are dropped; ".." is kept as an ordinary
        // name, so "a/b/.." and "a" do not match.
        if (!component.empty() && component != ".") parts.components.push_back(component);
    }
    return parts;
}

}  // namespace

std::optional<std::string> parent_folder(std::string_view path, Flavor flavor) {
    std::size_t end = path.size();
    while (end > 0 && is_separator(path[end - 1], flavor)) --end;  // trailing separators
    std::size_t cut = end;
    while (cut > 0 && !is_separator(path[cut - 1], flavor)) --cut;
    // Worked cases: "/usr/bin/" trims to "/usr/bin", cuts to "/usr/", then drops that slash to
    // give "/usr". "/bin" gives "/", because the loop below never removes the first character. On
    // Windows, "C:\tools" gives "C:\" rather than "C:". A bare name such as "C:tools" has no
    // parent.
    if (cut == 0) return std::nullopt;  // a bare name, or only separators
    std::size_t keep = cut;
    while (keep > 1 && is_separator(path[keep - 1], flavor)) --keep;         // keep a root separator
    if (flavor == Flavor::windows && keep == 2 && path[1] == ':') keep = 3;  // "C:\"
    return std::string(path.substr(0, keep));
}

bool same_path(std::string_view a, std::string_view b, Flavor flavor) {
    PathParts pa = split_path(a, flavor);
    PathParts pb = split_path(b, flavor);
    return pa.drive == pb.drive && pa.rooted == pb.rooted && pa.components == pb.components;
}

std::string resolve_initial_workspace(const StartupFacts& facts, Flavor flavor) {
    // A directory argument wins even when the working directory could not be read.
    if (facts.first_argument && facts.first_argument_is_directory) return *facts.first_argument;
    std::optional<std::string> exe_folder;
    if (facts.executable_path) exe_folder = parent_folder(*facts.executable_path, flavor);
    if (!facts.working_directory) return "";
    // An executable path that is unknown or has no parent never matches here, so the working
    // directory is returned.
    if (exe_folder && same_path(*exe_folder, *facts.working_directory, flavor)) return "";
    return *facts.working_directory;
}

StartupFacts gather_startup_facts(const std::vector<std::string>& raw_arguments) {
    StartupFacts facts;
    // An argument that is not UTF-8 counts as no argument: its text could not
    // name the same folder again once made valid.
    if (raw_arguments.size() > 1 && is_valid_utf8(raw_arguments[1])) {
        facts.first_argument = raw_arguments[1];
        // Only an argument that is valid UTF-8 is kept and tested; any other argument leaves both
        // fields at their defaults.
        facts.first_argument_is_directory = platform::is_existing_directory(platform::path_from_utf8(raw_arguments[1]));
    }
    // The executable path and working directory are converted lossily rather than dropped, so each
    // is present whenever the system returns it.
    if (auto exe = platform::executable_path()) facts.executable_path = platform::path_to_utf8_lossy(*exe);
    if (auto cwd = platform::current_directory()) facts.working_directory = platform::path_to_utf8_lossy(*cwd);
    return facts;
}

}  // namespace vantrel
