/*
 * Implements the terminal starter interface against the real system: the system folder comes from
 * GetSystemDirectoryW, Windows Terminal is detected by running where.exe from that folder, and
 * visible starts go to start_visible_command_line. One static instance serves every caller.
 */
#include "platform/windows_terminal_starter.hpp"

#include <windows.h>

#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "platform/win32/wide_text.hpp"
#include "platform/windows_start.hpp"

namespace vantrel::platform {
namespace {

class SystemWindowsTerminalStarter final : public WindowsTerminalStarter {
public:
    bool windows_terminal_installed() override {
        auto folder = system_folder();
        if (!folder) return false;
        // In the system folder, which nothing opened in this program
        // controls: `where` looks in its current folder before PATH.
        auto outcome =
            run_process({.program = *folder + "\\where.exe", .arguments = {"wt.exe"}, .working_folder = *folder});
        return outcome.ok() && outcome->succeeded();
    }
    Result<std::string> system_folder() override {
        wchar_t buffer[MAX_PATH + 1];
        UINT length = GetSystemDirectoryW(buffer, MAX_PATH + 1);
        // The call returns the length without the terminator when it fits and the needed size
        // otherwise, so a value above MAX_PATH means the buffer was too small.
        if (length == 0 || length > MAX_PATH) return windows_failure(GetLastError());
        return path_to_utf8_lossy(std::filesystem::path(std::wstring(buffer, length)));
    }
    Status start_visible(const std::string& program, const std::string& command_line) override {
        return start_visible_command_line(program, command_line);
    }
};

}  // namespace

WindowsTerminalStarter& system_windows_terminal_starter() {
    static SystemWindowsTerminalStarter starter;
    return starter;
}

}  // namespace vantrel::platform
