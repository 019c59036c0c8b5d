/*
 * Gives tests a fresh folder under the system's temporary folder that is removed with its contents
 * when the TempDir goes, plus helpers around it: whole-file writing and reading, polling for a
 * condition or a file, splitting NUL-terminated records, and a sorted folder listing.
 * wait_for_file is wait_until with an existence check.
 */
#include "support/temp_dir.hpp"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/file_system.hpp"
#include "support/text.hpp"

namespace vantrel::test {

TempDir::TempDir() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // Up to 100 random names are tried; create_directory answers false for a name already taken
    // and throws on other failures.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / ("vantrel-test-" + std::to_string(random()));
        // False when the name is taken: try another.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no free name for a temporary folder");
}

TempDir::~TempDir() { remove_tree(path_); }

void write_file(const std::filesystem::path& path, const std::string& content) {
    // Parent folders are made first, so a nested path can be written at once; trunc replaces
    // earlier content, and binary keeps line feeds as they are on Windows.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is checked before the deadline, so one that already holds answers true even
    // with a zero limit; otherwise it is polled every 10 ms.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds deadline) {
    return wait_until(
        [&] {
            std::error_code ec;
            // The error_code overload makes an unreadable path count as absent instead of
            // throwing.
            return std::filesystem::exists(path, ec);
        },
        deadline);
}

std::vector<std::string> split_nul_terminated(const std::string& raw) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // For example "a\0\0b\0" gives "a", "" and "b"; text after the last NUL is dropped, and ""
    // gives no items.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\0') {
            items.push_back(raw.substr(start, i - start));
            start = i + 1;
        }
    }
    return items;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(u8string(entry.path().filename()));
    // Sorted by bytes, so the order does not depend on how the folder lists its entries.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vantrel::test
