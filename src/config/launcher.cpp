#include "config/launcher.hpp"

#include "platform/files.hpp"
#include "platform/folder_entries.hpp"
#include "platform/home_folder.hpp"
#include "platform/open_folder.hpp"
#include "platform/paths.hpp"
#include "support/host.hpp"
#include "support/utf8.hpp"

namespace vantrel {
namespace {

// The version is one short line that the status bar shows: 4 KiB, one page,
// leaves room for a long version with notes, while a file that is no version
// (a log put in its place, a link to a device) costs the window's start-up
// neither time nor memory.
constexpr platform::ReadLimit kVersionFileLimit{4096, "Version file"};

}  // namespace

std::vector<std::filesystem::path> launcher_dir_candidates(const std::optional<std::filesystem::path>& executable,
                                                           const std::optional<std::filesystem::path>& home) {
    std::vector<std::filesystem::path> candidates;
    if (executable && executable->has_relative_path()) {
        std::filesystem::path folder = executable->parent_path();
        candidates.push_back(folder);
        // A root has no parent: the folder of "/vantrel-ui" or "C:\vantrel-ui.exe".
        if (folder.has_relative_path()) candidates.push_back(folder.parent_path());
    }
    if (home) candidates.push_back(*home / ".vantrel");
    return candidates;
}

std::optional<std::filesystem::path> find_launcher_dir(const std::vector<std::filesystem::path>& candidates) {
    for (const std::filesystem::path& folder : candidates) {
        if (platform::metadata_readable(folder / "vantrel.sh") || platform::metadata_readable(folder / "vantrel.ps1"))
            return folder;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> find_launcher_dir() {
    return find_launcher_dir(launcher_dir_candidates(platform::executable_path(), platform::home_folder()));
}

std::optional<std::filesystem::path> launcher_script_in(const std::filesystem::path& folder, Flavor flavor) {
    const char* first = flavor == Flavor::windows ? "vantrel.ps1" : "vantrel.sh";
    const char* second = flavor == Flavor::windows ? "vantrel.sh" : "vantrel.ps1";
    for (const char* name : {first, second}) {
        if (platform::metadata_readable(folder / name)) return folder / name;
    }
    return std::nullopt;
}

std::string launcher_version_in(const std::optional<std::filesystem::path>& folder) {
    if (!folder) return "unknown";
    auto text = platform::as_utf8_text(platform::read_small_file(*folder / "VERSION.txt", kVersionFileLimit));
    if (!text) return "unknown";
    return std::string(trim_unicode_white_space(*text));
}

std::string get_vantrel_version() { return launcher_version_in(find_launcher_dir()); }

Result<std::string> get_vantrel_script_path() {
    auto folder = find_launcher_dir();
    if (!folder) return fail(kNoLauncherScript);
    auto script = launcher_script_in(*folder, host_flavor);
    if (!script) return fail(kNoLauncherScript);
    return platform::path_to_utf8_lossy(*script);
}

}  // namespace vantrel
