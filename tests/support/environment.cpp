/*
 * Reads, sets and restores environment variables and the current folder for tests, through
 * wide-character Win32 calls on Windows and getenv/setenv elsewhere. ScopedEnv reads the old value
 * with environment_variable before set_variable changes it, and its destructor puts that value
 * back or unsets the variable. ScopedCurrentFolder does the same for the working folder.
 * path_variable_with puts a folder in front of PATH.
 */
#include "support/environment.hpp"

#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>

#include "support/text.hpp"
#endif

namespace vantrel::test {
namespace {

void set_variable(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // A null value pointer deletes the variable, which is how nullopt unsets it.
    SetEnvironmentVariableW(wide(name).c_str(), value ? wide(*value).c_str() : nullptr);
#else
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
#endif
}

}  // namespace

std::optional<std::string> environment_variable(const std::string& name) {
#ifdef _WIN32
    std::wstring wide_name = wide(name);
    // Clearing the last error first lets a zero size tell an unset variable apart from one that is
    // set but empty.
    SetLastError(ERROR_SUCCESS);
    DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (size == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    // The first call's size counts the terminating null. The second call returns the length
    // without it, and the resize trims to that length.
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(wide_name.c_str(), value.data(), size));
    return u8string(value);
#else
    if (const char* value = ::getenv(name.c_str())) return std::string(value);
    return std::nullopt;
#endif
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), old_(environment_variable(name_)) {
    set_variable(name_, value);
}

ScopedEnv::~ScopedEnv() { set_variable(name_, old_); }

ScopedCurrentFolder::ScopedCurrentFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

ScopedCurrentFolder::~ScopedCurrentFolder() {
    std::error_code ec;
    // Uses the error_code form so the destructor cannot throw if the old folder has gone.
    std::filesystem::current_path(old_, ec);
}

std::string path_variable_with(const std::string& folder) {
#ifdef _WIN32
    const char* usual = "C:\\windows\\system32;C:\\windows";
#else
    const char* usual = "/usr/bin:/bin";
#endif
    // For example, folder "/t" with PATH unset gives "/t:/usr/bin:/bin".
    return folder + kPathListSeparator + environment_variable("PATH").value_or(usual);
}

}  // namespace vantrel::test
