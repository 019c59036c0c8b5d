/*
 * Reads the /proc/self/exe link for the running executable's path; any error gives no path.
 */
#include <system_error>

#include "platform/paths.hpp"

namespace vantrel::platform {

std::optional<std::filesystem::path> executable_path() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return path;
}

}  // namespace vantrel::platform
