#pragma once
// Running a launch in a new terminal through a small bash script that
// deletes itself and then replaces its shell by the launcher: opened with
// iTerm or Terminal on macOS, with x-terminal-emulator on the Linux host.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace vantrel {

// The word enclosed in single quotes, each inner single quote written as
// '\'' so that bash takes every byte literally.
std::string quote_shell_word(std::string_view word);

// TMPDIR when set and not empty (an empty value would put the script in
// "/"), else the system's per-user temporary folder, else "/tmp".
std::string terminal_temporary_folder(const std::optional<std::string>& tmpdir,
                                      const std::optional<std::string>& system_user_folder);

// <folder>/vantrel-<name>.command, without a doubled separator.
std::string terminal_script_path(std::string_view folder, std::string_view launch_name);

// The three lines: interpreter, self-removal, exec of the launcher.
std::string terminal_script_text(std::string_view script_file, std::string_view launcher_path,
                                 const std::vector<std::string>& launcher_args);

enum class ScriptOpener { macos_open, x_terminal_emulator };

#ifdef __APPLE__
inline constexpr ScriptOpener host_script_opener = ScriptOpener::macos_open;
#else
inline constexpr ScriptOpener host_script_opener = ScriptOpener::x_terminal_emulator;
#endif

inline constexpr const char* kITermPath = "/Applications/iTerm.app";

// The program and arguments that open the script in a terminal.
std::vector<std::string> script_opener_command(ScriptOpener opener, bool iterm_installed, std::string_view script);

// What the launch needs of the system; the real one is in the platform layer.
class ScriptTerminalHost {
public:
    virtual ~ScriptTerminalHost() = default;
    virtual std::optional<std::string> environment(const char* name) = 0;
    virtual std::optional<std::string> system_user_temporary_folder() = 0;
    // Whether the path's metadata can be read, links followed.
    virtual bool exists(const std::string& path) = 0;
    // Creates or truncates the file, writes it straight through, mode 0755.
    virtual Status write_executable_script(const std::string& path, std::string_view text) = 0;
    // Starts the program through PATH without waiting for it.
    virtual Status start_detached(const std::vector<std::string>& argv) = 0;
};

Status open_in_script_terminal(std::string_view launcher_path, std::string_view launch_name,
                               const std::vector<std::string>& launcher_args, ScriptTerminalHost& host,
                               ScriptOpener opener = host_script_opener, std::string_view iterm_path = kITermPath);

}  // namespace vantrel
