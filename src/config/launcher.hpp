#pragma once
// Finding the launcher script's folder, its version and its script path.
// Everything is looked up afresh on every call.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/flavor.hpp"
#include "support/result.hpp"

namespace vantrel {

inline constexpr const char* kNoLauncherScript = "Could not find vantrel launcher script";

// The folders that may hold the launcher, in order: the executable's folder,
// its parent (unless the executable's folder is a root), `<home>/.vantrel`.
// An unknown executable path or home folder leaves its candidates out.
std::vector<std::filesystem::path> launcher_dir_candidates(const std::optional<std::filesystem::path>& executable,
                                                           const std::optional<std::filesystem::path>& home);

// The first candidate that holds `vantrel.sh` or `vantrel.ps1`.
std::optional<std::filesystem::path> find_launcher_dir(const std::vector<std::filesystem::path>& candidates);
// ... among the candidates of the running program and the user's home.
std::optional<std::filesystem::path> find_launcher_dir();

// The script in the folder by the flavour's preference: `vantrel.ps1` first
// on Windows, `vantrel.sh` first elsewhere.
std::optional<std::filesystem::path> launcher_script_in(const std::filesystem::path& folder, Flavor flavor);

// The trimmed text of `<folder>/VERSION.txt`; "unknown" without a folder or
// when the file cannot be read as UTF-8 text: missing, not a regular file
// (a pipe, a device), larger than 4 KiB, or not valid UTF-8.
std::string launcher_version_in(const std::optional<std::filesystem::path>& folder);

// Command bodies.
std::string get_vantrel_version();
Result<std::string> get_vantrel_script_path();

}  // namespace vantrel
