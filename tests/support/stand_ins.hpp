#pragma once
// Environment changes scoped to a test, and small executable scripts that
// stand in for the programs the back end starts.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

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

inline std::string current_path_variable() {
    const char* path = ::getenv("PATH");
    return path ? path : "/usr/bin:/bin";
}

}  // namespace vantrel::test
