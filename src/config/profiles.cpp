#include "config/profiles.hpp"

#include <set>

#include "config/launcher.hpp"
#include "config/workspace_access.hpp"
#include "platform/home_folder.hpp"
#include "platform/nul_byte.hpp"
#include "platform/open_folder.hpp"
#include "platform/paths.hpp"

namespace vantrel {

namespace {

// The profile names of folders named `prefix` followed by dot-separated
// names, each name once, in the order the folders come.
class ProfileNames {
public:
    explicit ProfileNames(std::string prefix) : prefix_(std::move(prefix)) {}

    // Whether an entry of this name may hold profiles: only then is it worth
    // looking at what it is.
    bool wanted(std::string_view entry_name) const { return entry_name.starts_with(prefix_); }

    void add_folder(std::string_view entry_name) {
        std::string_view rest = entry_name.substr(prefix_.size());
        while (true) {
            std::size_t dot = rest.find('.');
            std::string piece(rest.substr(0, dot));
            if (!piece.empty() && seen_.insert(piece).second) names_.push_back(std::move(piece));
            if (dot == std::string_view::npos) break;
            rest.remove_prefix(dot + 1);
        }
    }

    std::vector<std::string> take() { return std::move(names_); }

private:
    std::string prefix_;
    std::vector<std::string> names_;
    // The names met so far: a folder of thousands of profiles costs n log n,
    // whatever names a workspace chooses (a tree has no bad hash inputs).
    std::set<std::string, std::less<>> seen_;
};

}  // namespace

std::vector<std::string> list_config_profiles(const std::filesystem::path& config_path) {
    if (!config_path.has_parent_path()) return {};
    std::string prefix = "config";
    if (config_path.has_filename()) {
        std::string last = platform::path_to_utf8_lossy(config_path.filename());
        // A name that is not valid text does not survive the way back.
        if (platform::path_from_utf8(last) == config_path.filename()) prefix = last;
    }
    ProfileNames names(prefix + '.');

    // A NUL byte would cut the path short and list another folder.
    if (platform::has_nul_byte(config_path)) return {};
    std::error_code ec;
    std::filesystem::directory_iterator listing(config_path.parent_path(), ec);
    if (ec) return {};
    for (auto entry = listing; entry != std::filesystem::directory_iterator(); entry.increment(ec)) {
        if (ec) break;
        std::string name = platform::path_to_utf8_lossy(entry->path().filename());
        if (!names.wanted(name)) continue;
        std::error_code kind_ec;
        if (entry->is_directory(kind_ec)) names.add_folder(name);  // links followed
    }
    return names.take();
}

std::vector<std::string> list_workspace_profiles(const std::string& workspace) {
    auto opened = OpenWorkspace::open(workspace, false);
    if (!opened) return {};
    auto folder = opened->enter(opened->root(), ".vantrel", false);
    if (!folder || !*folder) return {};  // absent, unreadable, or leading out
    auto listed = (*folder)->entries();
    if (!listed) return {};
    ProfileNames names("config.");
    for (const auto& entry : *listed) {
        if (entry.plain_file || !names.wanted(entry.name)) continue;
        // A folder of .vantrel itself is inside; anything else (a link) is
        // followed, and counts when it leads to a folder inside.
        bool counts = entry.plain_folder;
        if (!counts) {
            auto found = opened->find(**folder, platform::path_from_utf8(entry.name));
            counts = found && *found && (*found)->kind == platform::EntryKind::folder;
        }
        if (counts) names.add_folder(entry.name);
    }
    return names.take();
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
    if (!workspace.empty())
        for (std::string& name : list_workspace_profiles(workspace)) entries.push_back({std::move(name), "project"});
    return entries;
}

std::vector<ProfileEntry> discover_profiles(std::string workspace) {
    return discover_profiles_in(find_launcher_dir(), platform::home_folder(), workspace);
}

}  // namespace vantrel
