// Paths and entry names as UTF-8 text: on POSIX a path is its bytes.
#include "platform/folder_entries.hpp"
#include "platform/paths.hpp"
#include "support/utf8.hpp"

namespace vantrel::platform {

std::filesystem::path path_from_utf8(std::string_view text) { return std::filesystem::path(std::string(text)); }

std::string path_to_utf8_lossy(const std::filesystem::path& path) { return to_utf8_lossy(path.native()); }

std::optional<std::string> utf8_entry_name(const std::filesystem::path& name) {
    const std::string& bytes = name.native();
    if (!is_valid_utf8(bytes)) return std::nullopt;
    return bytes;
}

}  // namespace vantrel::platform
