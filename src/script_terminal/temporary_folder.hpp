#pragma once
// Where the terminal script goes: a folder in which no other user can
// replace or rewrite it between its creation and its run.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/terminal_support.hpp"
#include "support/result.hpp"

namespace vantrel {

// The Linux host first tries the session's runtime folder; macOS keeps its
// per-user temporary folder.
enum class TemporaryFolderRule { runtime_folder_first, per_user_temporary_folder };

// TMPDIR when set and not empty (an empty value would put the script in
// "/"), else the system's per-user temporary folder, else "/tmp".
std::string terminal_temporary_folder(const std::optional<std::string>& tmpdir,
                                      const std::optional<std::string>& system_user_folder);

// XDG_RUNTIME_DIR is used only as it is meant to be: an absolute path to a
// folder of this user with mode 0700.
bool is_private_runtime_folder(const std::optional<std::string>& path, const platform::FolderFacts& facts,
                               std::uint32_t user);

// A folder that other users can write without the sticky bit, or that
// another user than root owns, is refused: another user could replace the
// finished script before the terminal runs it. Every error names the folder.
Status check_temporary_folder(const std::string& path, const platform::FolderFacts& facts, std::uint32_t user);

}  // namespace vantrel
