#include "platform/paths.hpp"

#include <system_error>

#include "platform/nul_byte.hpp"

namespace vantrel::platform {

bool is_existing_directory(const std::filesystem::path& path) {
    // Cut short at a NUL byte, the path would name another folder.
    if (path.empty() || has_nul_byte(path)) return false;
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

std::optional<std::filesystem::path> current_directory() {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    if (ec) return std::nullopt;
    return cwd;
}

}  // namespace vantrel::platform
