/*
 * POSIX forms of running_under_wine, make_link and remove_tree. Each is a direct std::filesystem
 * call whose error code becomes a false result instead of an exception.
 */
#include <system_error>

#include "support/file_system.hpp"

namespace vantrel::test {

bool running_under_wine() { return false; }

bool make_link(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::error_code ec;
    std::filesystem::create_symlink(target, link, ec);
    return !ec;
}

bool remove_tree(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return !ec;
}

}  // namespace vantrel::test
