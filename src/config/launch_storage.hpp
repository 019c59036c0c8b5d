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
// Only "no such file" and "not a directory" mean that a workspace, folder
// or launch file is not there; any other failure to look is the answer.

// Every launch file of both folders, sorted by name bytewise, local first
// for equal names. Entries that are not regular files, and a folder that
// links out of the workspace, are left out.
Result<std::vector<LaunchEntry>> list_launches(const std::string& workspace);

// The stored configuration, or the defaults when there is no launch file.
// What was read (or that nothing was there) is what a later save of this
// process may replace; a failed load leaves nothing it may replace.
Result<LaunchConfig> load_launch(const std::string& workspace, const std::string& name, bool shared);

// Writes the launch file by the rules of stored_file.hpp. Where no file is,
// one is created, unless a launch of the scope has the name in another
// letter case ("Launch 'NAME' already exists", also for a file that appears
// meanwhile). A file that this process never loaded or saved answers the
// same; one that changed on disk since answers "Launch 'NAME' was changed on
// disk". Otherwise it is replaced atomically, unless it already holds the
// bytes. Temporary files that killed saves left in the folder go, once per
// folder and process.
Status save_launch(const std::string& workspace, const std::string& name, bool shared, const LaunchConfig& config);

// Nothing to delete, rename or move is no error. A rename or move never
// replaces anything and is refused when the target folder holds the new
// name in any letter case; what was seen of the file follows it, and a
// delete forgets it.
Status delete_launch(const std::string& workspace, const std::string& name, bool shared);
Status rename_launch(const std::string& workspace, const std::string& old_name, const std::string& new_name,
                     bool shared);
Status move_launch(const std::string& workspace, const std::string& name, bool from_shared, bool to_shared);

}  // namespace vantrel
