#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vantrel::test {

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, const std::string& content);
std::string read_file(const std::filesystem::path& path);

// Polls until the condition holds; false once the (generous) limit passed.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(60));

// Polls until the file exists; false when `deadline` passed first. Programs
// that tests start write what they record under a temporary name and rename
// it when complete, so an existing file is a whole one.
bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds deadline);

// The NUL-terminated items of a text, as stand-in launchers record their
// arguments.
std::vector<std::string> split_nul_terminated(const std::string& raw);

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder);

}  // namespace vantrel::test
