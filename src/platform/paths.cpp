#include "platform/paths.hpp"

#include <system_error>

namespace vantrel::platform {

bool is_existing_directory(const std::filesystem::path& path) {
    // The system would see a path with a NUL byte cut short at it, naming
    // another folder; such a path names nothing.
    const auto& native = path.native();
    if (path.empty() || native.find(std::filesystem::path::value_type{}) != native.npos) return false;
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
