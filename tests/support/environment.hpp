#pragma once
// Environment changes scoped to a test.
#include <filesystem>
#include <optional>
#include <string>

namespace vantrel::test {

// Sets (or, with nullopt, unsets) a variable of this process for the
// lifetime of the guard; the variable is what child processes inherit (on
// Windows, the process environment that CreateProcessW passes on).
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Runs the test in another current folder, restored at the end.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::filesystem::path& folder);
    ~ScopedCurrentFolder();
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::filesystem::path old_;
};

// The variable's value, when it is set.
std::optional<std::string> environment_variable(const std::string& name);

// What separates the folders of PATH.
#ifdef _WIN32
inline constexpr char kPathListSeparator = ';';
#else
inline constexpr char kPathListSeparator = ':';
#endif

// A PATH value: `folder` first, then the current PATH (or the system's
// usual folders when PATH is unset).
std::string path_variable_with(const std::string& folder);

}  // namespace vantrel::test
