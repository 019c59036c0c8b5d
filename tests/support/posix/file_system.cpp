/*
 * POSIX forms of the file-system fixtures. Links, FIFOs and tree removal map to std::filesystem or
 * mkfifo, with each failure returned as false. LinkSwapper runs detail::swap_links on its own
 * thread from construction until destruction.
 */
#include "support/file_system.hpp"

#include <sys/stat.h>

#include <functional>
#include <system_error>

namespace vantrel::test {

bool running_under_wine() { return false; }

bool make_link(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::error_code ec;
    std::filesystem::create_symlink(target, link, ec);
    return !ec;
}

bool is_link(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status looks at the entry itself, not its target; on error its status is not a
    // symlink, so the result is false.
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec));
}

// The 0644 mode is further narrowed by the process umask.
bool make_fifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

bool remove_tree(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return !ec;
}

LinkSwapper::LinkSwapper(const std::filesystem::path& link, const std::filesystem::path& first,
                         const std::filesystem::path& second)
    : thread_(detail::swap_links, std::cref(stop_), link, first, second) {}

LinkSwapper::~LinkSwapper() {
    // The loop checks the flag only between rounds, so join waits for at most the round in
    // progress.
    stop_ = true;
    thread_.join();
}

}  // namespace vantrel::test
