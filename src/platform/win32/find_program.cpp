/*
 * Locates the file of a program to start. A name with a folder part is used as given; otherwise
 * each absolute folder in PATH is tried in order, and the first plain file found wins.
 */
#include "platform/win32/find_program.hpp"

#include <windows.h>

namespace vantrel::platform {
namespace {

// A dot counts only after the last separator: "tools\git" has none and gets ".exe", "a.b\c" has
// none, and "git.cmd" keeps its own.
bool has_extension(const std::wstring& name) {
    std::size_t dot = name.find_last_of(L'.');
    std::size_t separator = name.find_last_of(L"\\/");
    return dot != std::wstring::npos && (separator == std::wstring::npos || dot > separator);
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "C:\..." or a UNC path; not "C:x", "\x" (the current drive) or a relative
// name, which all depend on the current folder or drive.
bool is_absolute(const std::wstring& folder) {
    // Two leading separators ("\\server\share") mark a UNC path.
    if (folder.size() >= 2 && is_separator(folder[0]) && is_separator(folder[1])) return true;
    return folder.size() >= 3 && folder[1] == L':' && is_separator(folder[2]) &&
           ((folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z'));
}

bool is_file(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::optional<std::wstring> find_program(const std::wstring& name) {
    // The name with ".exe" is what gets searched for, and also what is returned for a name that
    // has a folder part.
    const std::wstring file = has_extension(name) ? name : name + L".exe";
    // Any separator or drive colon means a folder part, so PATH is not searched at all.
    if (name.find_first_of(L"\\/:") != std::wstring::npos) return file;
    // With no buffer, the call returns the size needed including the terminator; 0 means PATH is
    // unset or empty.
    DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring path_variable(size, L'\0');
    size = GetEnvironmentVariableW(L"PATH", path_variable.data(), size);
    // The second call returns the length without the terminator, so the resize drops the trailing
    // NUL.
    path_variable.resize(size);
    std::size_t start = 0;
    // The "<=" lets the piece after a final ';' be visited too; it is empty and is skipped as not
    // absolute.
    while (start <= path_variable.size()) {
        std::size_t end = path_variable.find(L';', start);
        if (end == std::wstring::npos) end = path_variable.size();
        std::wstring folder = path_variable.substr(start, end - start);
        start = end + 1;
        // A quoted entry such as "\"D:\x y\"" is unquoted before it is checked.
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
            folder = folder.substr(1, folder.size() - 2);
        // An empty or relative folder would be the current one: skipped.
        if (!is_absolute(folder)) continue;
        if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
        // Only an existing non-folder file is accepted, so a folder that happens to be named
        // "git.exe" is passed over.
        if (is_file(folder + file)) return folder + file;
    }
    return std::nullopt;
}

}  // namespace vantrel::platform
