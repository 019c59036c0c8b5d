#pragma once
// Environment changes scoped to a test, and small executable scripts that
// stand in for the programs the back end starts.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.hpp"

namespace vantrel::test {

// Sets (or, with nullopt, unsets) a variable for the lifetime of the guard.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = ::getenv(name_.c_str())) old_ = old;
        apply(value);
    }
    ~ScopedEnv() { apply(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void apply(const std::optional<std::string>& value) {
        if (value) ::setenv(name_.c_str(), value->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    std::string name_;
    std::optional<std::string> old_;
};

// A /bin/sh script with the body given, mode 0755. The script sets its own
// PATH so that it still finds the usual tools when the test narrows PATH.
inline void write_script(const std::filesystem::path& path, const std::string& body) {
    write_file(path, "#!/bin/sh\nPATH=/usr/local/bin:/usr/bin:/bin\n" + body);
    std::filesystem::permissions(path, std::filesystem::perms(0755));
}

// Runs the test in another current folder, restored at the end.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
    }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::filesystem::path old_;
};

// Polls until the condition holds; false once the (generous) limit passed.
inline bool wait_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The shared recording stand-in (support/recording_stand_in.sh) copied to
// `path`: it records its arguments in `path` + ".out", which appears whole.
inline void install_recording_stand_in(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::copy_file(VANTREL_RECORDING_STAND_IN, path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(path, std::filesystem::perms(0755));
}

// The arguments that the recording stand-in at `path` received, once its
// record is there; nullopt when none came within the limit.
inline std::optional<std::vector<std::string>> recorded_arguments(
    const std::filesystem::path& path, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const std::filesystem::path record = path.string() + ".out";
    if (!wait_until([&] { return std::filesystem::exists(record); }, limit)) return std::nullopt;
    return split_nul_terminated(read_file(record));
}

// An x-terminal-emulator stand-in that hands the path after -e to `sh -c`,
// as Debian's terminals do with one that they cannot run directly: whatever
// a shell reads in the path is run.
inline void install_script_terminal(const std::filesystem::path& path) {
    write_script(path, "[ \"$1\" = -e ] || exit 2\nexec sh -c \"$2\"\n");
}

inline std::string current_path_variable() {
    const char* path = ::getenv("PATH");
    return path ? path : "/usr/bin:/bin";
}

}  // namespace vantrel::test
