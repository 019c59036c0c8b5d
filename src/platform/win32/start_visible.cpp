#include <windows.h>

#include <system_error>

#include "platform/files.hpp"
#include "platform/win32/find_program.hpp"
#include "platform/windows_start.hpp"

namespace vantrel::platform {

Status start_visible_command_line(const std::string& command_line) {
    int length =
        MultiByteToWideChar(CP_UTF8, 0, command_line.data(), static_cast<int>(command_line.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, command_line.data(), static_cast<int>(command_line.size()), wide.data(), length);

    // The program is found through PATH only, as for every other child:
    // CreateProcessW's own search would try the current folder first.
    auto program = find_program(wide.substr(0, wide.find(L' ')));
    if (!program) return fail(error_text({ERROR_FILE_NOT_FOUND, std::system_category()}));

    wide.push_back(L'\0');  // CreateProcessW may write into the buffer
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program->c_str(), wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return fail(error_text({static_cast<int>(GetLastError()), std::system_category()}));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ok_status();
}

}  // namespace vantrel::platform
