#pragma once
// Profiles: folders named `config.<name>[.<name>...]` beside the launcher
// ("global"), in `<home>/.vantrel` ("user") and in `<workspace>/.vantrel`
// ("project").
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct ProfileEntry {
    std::string name;
    std::string scope;  // "global", "user" or "project"
    bool operator==(const ProfileEntry&) const = default;
};

// The profile names of the siblings of `config_path` that are folders named
// "<last component of config_path>." followed by dot-separated names, each
// name once, in the file system's listing order.
std::vector<std::string> list_config_profiles(const std::filesystem::path& config_path);

// The profiles of a workspace: the folders of <workspace>/.vantrel named
// "config." followed by dot-separated names, found as launch storage finds
// launch files: .vantrel, and a link named as a profile, count only where
// they lead to a folder inside the workspace, so that a repository cannot
// show the names of the user's folders elsewhere.
std::vector<std::string> list_workspace_profiles(const std::string& workspace);

// Every scope's profiles, "global" first, then "user", then "project"; a
// scope without its folder (no launcher, no home, empty workspace) is left
// out.
std::vector<ProfileEntry> discover_profiles_in(const std::optional<std::filesystem::path>& launcher_dir,
                                               const std::optional<std::filesystem::path>& home,
                                               const std::string& workspace);

// Command body.
std::vector<ProfileEntry> discover_profiles(std::string workspace);

}  // namespace vantrel
