/*
 * Runs a program on Windows with its standard streams as files in a throwaway folder: the input is
 * written before the start, and the output and error files are read after the child has ended. The
 * child gets the parent's environment with the options' changes applied, as a wide block. Only the
 * three stream handles are handed to it, through an attribute list. A program that cannot be
 * started gives exit code 127 and the system error number in err.
 */
#include "support/subprocess.hpp"

#include <windows.h>

#include "platform/windows_quoting.hpp"
#include "support/temp_dir.hpp"
#include "support/text.hpp"

namespace vantrel::test {
namespace {

// Ordinal and ignoring case, so "Path" and "PATH" name one variable.
bool same_name(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The program's environment with the options' changes, as a block for
// CreateProcessW.
std::wstring environment_block(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::wstring> entries;
    LPWCH strings = GetEnvironmentStringsW();
    // The block is a run of NUL-terminated strings that ends at an empty one.
    for (LPWCH at = strings; *at != L'\0'; at += wcslen(at) + 1) entries.emplace_back(at);
    FreeEnvironmentStringsW(strings);
    for (const auto& [name, value] : changes) {
        std::wstring wide_name = wide(name);
        std::erase_if(entries, [&](const std::wstring& entry) {
            // The search for '=' starts at 1, so for an entry such as "=C:=C:\x" the name is "=C:"
            // and not empty.
            return same_name(entry.substr(0, entry.find(L'=', 1)), wide_name);
        });
        // Every entry of that name is removed first, so nullopt only unsets, and a value replaces
        // the old one instead of adding a second entry.
        if (value) entries.push_back(wide_name + L"=" + wide(*value));
    }
    std::wstring block;
    for (const auto& entry : entries) block += entry + L'\0';
    // Each entry carries its own NUL; the extra one ends the block.
    return block + L'\0';
}

// A file handle the child inherits. Files, not pipes: a program that the
// child starts without redirecting its streams keeps them (wine hands the
// parent's standard streams down), and a pipe would then stay open until
// that program ends, long after the child.
HANDLE inheritable_file(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
    TempDir streams;
    write_file(streams / "in", options.input);
    // Output and error use CREATE_ALWAYS, so they start empty; the input file already exists, as
    // it was just written.
    HANDLE in = inheritable_file(streams / "in", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = inheritable_file(streams / "out", GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritable_file(streams / "err", GENERIC_WRITE, CREATE_ALWAYS);

    std::wstring command_line = wide(platform::join_windows_command_line(argv));
    std::wstring environment = environment_block(options.env);
    std::wstring cwd = options.cwd ? wide(*options.cwd) : std::wstring();

    HANDLE inherited[3] = {in, out, err};
    SIZE_T size = 0;
    // This first call only reports the size the list needs.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> storage(size);
    auto attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    InitializeProcThreadAttributeList(attributes, 1, 0, &size);
    // With a handle list, only these three handles are inherited, even though inheritance is
    // switched on for the call.
    UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                              nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = in;
    startup.StartupInfo.hStdOutput = out;
    startup.StartupInfo.hStdError = err;
    startup.lpAttributeList = attributes;

    // Detached: no console, as the application has none.
    PROCESS_INFORMATION info{};
    // The application name is given, so there is no PATH search: argv[0] must be a path. The
    // environment block is wide, hence CREATE_UNICODE_ENVIRONMENT.
    BOOL started = CreateProcessW(wide(argv.at(0)).c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                  CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | DETACHED_PROCESS,
                                  environment.data(), options.cwd ? cwd.c_str() : nullptr, &startup.StartupInfo, &info);
    // Kept before the next calls, which could overwrite the last error.
    DWORD start_error = GetLastError();
    DeleteProcThreadAttributeList(attributes);
    // The parent closes its copies; a started child holds its own.
    for (HANDLE h : inherited) CloseHandle(h);
    if (!started) return ProcessResult{127, "", "CreateProcessW failed: " + std::to_string(start_error)};
    CloseHandle(info.hThread);
    // No time limit: a child that never ends blocks the test.
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    // The files are read before the streams folder is removed on return.
    return ProcessResult{static_cast<int>(code), read_file(streams / "out"), read_file(streams / "err")};
}

}  // namespace vantrel::test
