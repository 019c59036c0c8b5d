#include "platform/paths.hpp"

#include <system_error>

#include "platform/nul_byte.hpp"
#include "support/host.hpp"

namespace vantrel::platform {
namespace {

// "C:" alone: the drive's current folder, which the C++ library's stat
// does not take as it is.
bool is_bare_drive(const std::filesystem::path& path) {
    const auto& text = path.native();
    return running_host == Host::windows && text.size() == 2 && text[1] == ':' &&
           ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

}  // namespace

bool is_existing_directory(const std::filesystem::path& path) {
    // Cut short at a NUL byte, the path would name another folder.
    if (path.empty() || has_nul_byte(path)) return false;
    std::error_code ec;
    if (is_bare_drive(path)) return std::filesystem::is_directory(path / ".", ec);
    return std::filesystem::is_directory(path, ec);
}

std::optional<std::filesystem::path> current_directory() {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    if (ec) return std::nullopt;
    return cwd;
}

}  // namespace vantrel::platform
