#pragma once
// What the terminal launch on Windows needs of the system, as one
// interface, so that its choices are tested with a starter of the test's own
// on any host.
#include <string>

#include "support/result.hpp"

namespace vantrel::platform {

class WindowsTerminalStarter {
public:
    virtual ~WindowsTerminalStarter() = default;
    // `where wt.exe`, started by its path in the system folder and run
    // there, so that a wt.exe in the current folder does not count; hidden,
    // output discarded: true only for exit code 0.
    virtual bool windows_terminal_installed() = 0;
    // The system folder, where cmd.exe and PowerShell are.
    virtual Result<std::string> system_folder() = 0;
    // Starts the program (a path, or a name found through PATH's absolute
    // folders) with the command line, its window shown, without waiting.
    virtual Status start_visible(const std::string& program, const std::string& command_line) = 0;
};

// The running system's starter (Windows only).
WindowsTerminalStarter& system_windows_terminal_starter();

}  // namespace vantrel::platform
