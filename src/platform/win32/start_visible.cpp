#include <windows.h>

#include "platform/win32/find_program.hpp"
#include "platform/win32/wide_text.hpp"
#include "platform/windows_start.hpp"

namespace vantrel::platform {

Status start_visible_command_line(const std::string& command_line) {
    std::wstring wide = widen(command_line);

    // The program is found through PATH only, as for every other child:
    // CreateProcessW's own search would try the current folder first.
    auto program = find_program(wide.substr(0, wide.find(L' ')));
    if (!program) return windows_failure(ERROR_FILE_NOT_FOUND);

    wide.push_back(L'\0');  // CreateProcessW may write into the buffer
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program->c_str(), wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return windows_failure(GetLastError());
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ok_status();
}

}  // namespace vantrel::platform
