#pragma once
// Which folder the application opens first, from the command line and the
// working directory, and the state that holds it for the program's life.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/flavor.hpp"

namespace vantrel {

// What the initial-workspace rule looks at, gathered by the caller.
struct StartupFacts {
    // The first argument after the program's path, as valid UTF-8 text.
    std::optional<std::string> first_argument;
    // Whether that argument names an existing directory (links followed).
    bool first_argument_is_directory = false;
    // The executable's full path; nullopt when the system does not say.
    std::optional<std::string> executable_path;
    // The working directory as text; nullopt when it cannot be read.
    std::optional<std::string> working_directory;
};

// The folder part of a path; nullopt when the path has no parent.
std::optional<std::string> parent_folder(std::string_view path, Flavor flavor);

// Path equality component by component: repeated and trailing separators
// and "." components do not count; on Windows both slashes separate and the
// drive letter ignores case. Everything else compares exactly.
bool same_path(std::string_view a, std::string_view b, Flavor flavor);

std::string resolve_initial_workspace(const StartupFacts& facts, Flavor flavor);

// Reads the facts from the process: its arguments, executable and cwd.
StartupFacts gather_startup_facts(const std::vector<std::string>& raw_arguments);

class InitialWorkspace {
public:
    explicit InitialWorkspace(std::string path) : path_(std::move(path)) {}
    std::string get() const {
        std::lock_guard lock(mutex_);
        return path_;
    }

private:
    mutable std::mutex mutex_;
    const std::string path_;
};

}  // namespace vantrel
