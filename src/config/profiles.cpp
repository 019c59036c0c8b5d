#include "config/profiles.hpp"

#include <set>

#include "config/launcher.hpp"
#include "platform/home_folder.hpp"
#include "platform/nul_byte.hpp"
#include "platform/paths.hpp"

namespace vantrel {

std::vector<std::string> list_config_profiles(const std::filesystem::path& config_path) {
    std::vector<std::string> names;
    if (!config_path.has_parent_path()) return names;
    std::string prefix = "config";
    if (config_path.has_filename()) {
        std::string last = platform::path_to_utf8_lossy(config_path.filename());
        // A name that is not valid text does not survive the way back.
        if (platform::path_from_utf8(last) == config_path.filename()) prefix = last;
    }
    prefix += '.';

    // A NUL byte would cut the path short and list another folder.
    if (platform::has_nul_byte(config_path)) return names;
    // The names met so far: a folder of thousands of profiles costs n log n,
    // whatever names a workspace chooses (a tree has no bad hash inputs).
    std::set<std::string, std::less<>> seen;
    std::error_code ec;
    std::filesystem::directory_iterator listing(config_path.parent_path(), ec);
    if (ec) return names;
    for (auto entry = listing; entry != std::filesystem::directory_iterator(); entry.increment(ec)) {
        if (ec) break;
        std::string name = platform::path_to_utf8_lossy(entry->path().filename());
        if (!name.starts_with(prefix)) continue;
        std::error_code kind_ec;
        if (!entry->is_directory(kind_ec)) continue;  // links followed
        std::string_view rest = std::string_view(name).substr(prefix.size());
        while (true) {
            std::size_t dot = rest.find('.');
            std::string piece(rest.substr(0, dot));
            if (!piece.empty() && seen.insert(piece).second) names.push_back(std::move(piece));
            if (dot == std::string_view::npos) break;
            rest.remove_prefix(dot + 1);
        }
    }
    return names;
}

std::vector<ProfileEntry> discover_profiles_in(const std::optional<std::filesystem::path>& launcher_dir,
                                               const std::optional<std::filesystem::path>& home,
                                               const std::string& workspace) {
    std::vector<ProfileEntry> entries;
    auto add = [&](const std::filesystem::path& config_path, const char* scope) {
        for (std::string& name : list_config_profiles(config_path)) entries.push_back({std::move(name), scope});
    };
    if (launcher_dir) add(*launcher_dir / "config", "global");
    if (home) add(*home / ".vantrel" / "config", "user");
    if (!workspace.empty()) add(platform::path_from_utf8(workspace) / ".vantrel" / "config", "project");
    return entries;
}

std::vector<ProfileEntry> discover_profiles(std::string workspace) {
    return discover_profiles_in(find_launcher_dir(), platform::home_folder(), workspace);
}

}  // namespace vantrel
