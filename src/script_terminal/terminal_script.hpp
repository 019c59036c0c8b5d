#pragma once
// Running a launch in a new terminal through a small bash script that
// deletes itself and then replaces its shell by the launcher: opened with
// iTerm or Terminal on macOS, with x-terminal-emulator on the Linux host.
// Every run writes a script of its own under a name nobody can foresee, in a
// folder no other user can write, and a script that its terminal never ran
// is removed again.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script_terminal_host.hpp"
#include "script_terminal/temporary_folder.hpp"
#include "support/host.hpp"
#include "support/result.hpp"

namespace vantrel {

// The word enclosed in single quotes, each inner single quote written as
// '\'' so that bash takes every byte literally.
std::string quote_shell_word(std::string_view word);

// The launch name as it may stand in the script's file name: every byte
// outside A-Z a-z 0-9 . _ - becomes "_". A terminal may hand the path to
// `sh -c` (Debian's do when they cannot run it directly), so the name
// carries nothing that a shell reads.
std::string script_name_part(std::string_view launch_name);

// vantrel-<name part>-<unique>.command. `unique` is fresh for every run, so
// that no run reuses another's file.
std::string terminal_script_name(std::string_view launch_name, std::string_view unique);

// <folder>/<terminal_script_name>, without a doubled separator.
std::string terminal_script_path(std::string_view folder, std::string_view launch_name, std::string_view unique);

// What the script uses to remove itself: by its absolute path, as a
// repository opened as the current folder may hold an `rm` of its own, and
// PATH may name the current folder.
inline constexpr const char* kRemoveProgram = "/bin/rm";

// The three lines: interpreter, self-removal, exec of the launcher. Nothing
// is started by a bare name: a launcher path without "/" gets "./", which
// names the same file where bash would look it up in PATH.
std::string terminal_script_text(std::string_view script_file, std::string_view launcher_path,
                                 const std::vector<std::string>& launcher_args);

enum class ScriptOpener { macos_open, x_terminal_emulator };

// macOS opens the script with `open -a`; the Linux host with x-terminal-emulator.
inline constexpr ScriptOpener host_script_opener =
    running_host == Host::macos ? ScriptOpener::macos_open : ScriptOpener::x_terminal_emulator;

// Where each opener's host puts the script.
constexpr TemporaryFolderRule temporary_folder_rule(ScriptOpener opener) {
    return opener == ScriptOpener::macos_open ? TemporaryFolderRule::per_user_temporary_folder
                                              : TemporaryFolderRule::runtime_folder_first;
}

inline constexpr const char* kITermPath = "/Applications/iTerm.app";

// The program and arguments that open the script in a terminal.
std::vector<std::string> script_opener_command(ScriptOpener opener, bool iterm_installed, std::string_view script);

// Refuses a launch name with "/" or a NUL byte, and any word with a NUL byte
// (bash would drop it), before anything is written; then chooses and checks
// the folder (temporary_folder.hpp), writes the script, opens it, and
// answers once the opener has started. When the opener cannot start, or
// ends with a failure, the script is removed.
Status open_in_script_terminal(std::string_view launcher_path, std::string_view launch_name,
                               const std::vector<std::string>& launcher_args, platform::ScriptTerminalHost& host,
                               ScriptOpener opener = host_script_opener, std::string_view iterm_path = kITermPath);

}  // namespace vantrel
