#pragma once
// Running a launch in a new terminal on Windows: a Windows Terminal tab when
// wt.exe is installed, otherwise a PowerShell console opened through cmd.exe.
// The command lines are pure functions; the process calls come through
// `platform::WindowsTerminalStarter` so that the choices are tested on any host.
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows_terminal_starter.hpp"
#include "support/result.hpp"

namespace vantrel {

// "Vantrel: <name>"
std::string windows_terminal_title(std::string_view launch_name);

// wt.exe new-tab --title <title> -- powershell -NoExit -File <script> <args>
// Each ";" is escaped as "\;" so that it cannot end the tab's command, and
// each word after "--" is given to wt.exe in the form from which wt.exe
// rebuilds exactly that word for PowerShell.
std::string windows_terminal_command_line(std::string_view title, std::string_view script_path,
                                          const std::vector<std::string>& launcher_args);

// cmd.exe and PowerShell by their absolute paths in the system folder:
// started by name, cmd.exe and its `start` would look in the current folder
// first, which may be the opened repository.
struct ConsolePrograms {
    std::string cmd;
    std::string powershell;
    bool operator==(const ConsolePrograms&) const = default;
};
ConsolePrograms console_programs(std::string_view system_folder);

// <cmd.exe> /d /v:off /c start <powershell.exe> -NoExit -File <script> <args>
// /d skips AutoRun commands and /v:off keeps "!" literal. Every character
// that cmd.exe reads for itself is escaped with "^" so that it sees no quoted
// region and no operator, and the character after every "%" is escaped too, so
// that no variable reference can form.
std::string console_command_line(const ConsolePrograms& programs, std::string_view script_path,
                                 const std::vector<std::string>& launcher_args);

// The longest command line cmd.exe takes, in UTF-16 units.
inline constexpr std::size_t kConsoleLineLimit = 8191;

// The length of UTF-8 text in UTF-16 units, as Windows counts it.
std::size_t windows_text_length(std::string_view utf8);

// "The launch command is too long for cmd.exe: <n> characters, the limit is 8191"
std::string console_too_long_text(std::size_t length);

// The whole run: refuses words with a NUL byte or a line break (they cannot
// pass through cmd.exe or a terminal command line intact), probes for Windows Terminal and
// starts the matching form; a cmd.exe form over cmd.exe's limit is refused.
// A failed wt.exe start fails; it does not fall back.
Status open_in_windows_terminal(std::string_view script_path, std::string_view launch_name,
                                const std::vector<std::string>& launcher_args,
                                platform::WindowsTerminalStarter& starter);

}  // namespace vantrel
