#pragma once
// Launch configurations stored per workspace, one launch file per name:
// shared ones in <workspace>/.vantrel/launches (meant to be committed),
// local ones in <workspace>/.vantrel/local/launches (ignored by git).
#include <filesystem>
#include <string>
#include <vector>

#include "launch/launch_config.hpp"
#include "support/result.hpp"

namespace vantrel {

struct LaunchEntry {
    std::string name;
    bool shared = false;
    bool operator==(const LaunchEntry&) const = default;
};

std::filesystem::path launches_dir(const std::string& workspace, bool shared);

// The command bodies. A workspace may carry links: they are followed while
// they lead to places inside it, and a command that would read, write, move,
// rename or delete through one that leads out of the workspace (or into its
// .git folder) fails with "Launch file links outside the workspace". A
// launch file is read only when it is a regular file of at most 1 MiB.

// Every launch file of both folders, sorted by name bytewise, local first
// for equal names. Unreadable folders and entries, and entries that are not
// regular files, are left out.
std::vector<LaunchEntry> list_launches(const std::string& workspace);

// The stored configuration, or the defaults when there is no launch file.
Result<LaunchConfig> load_launch(const std::string& workspace, const std::string& name, bool shared);

// Replaces the launch file atomically, so a failed save keeps the old file;
// temporary files that an earlier, killed save left in the folder go.
Status save_launch(const std::string& workspace, const std::string& name, bool shared, const LaunchConfig& config);

// Nothing to delete, rename or move is no error.
Status delete_launch(const std::string& workspace, const std::string& name, bool shared);
Status rename_launch(const std::string& workspace, const std::string& old_name, const std::string& new_name,
                     bool shared);
Status move_launch(const std::string& workspace, const std::string& name, bool from_shared, bool to_shared);

}  // namespace vantrel
