/*
 * Reports whether a path's status can be read, links followed; a NUL byte, a status error or
 * nothing there all give false.
 */
#include "platform/folder_entries.hpp"

#include "platform/files.hpp"

namespace vantrel::platform {

bool metadata_readable(const std::filesystem::path& path) {
    if (has_nul_byte(path)) return false;
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    return !ec && status.type() != std::filesystem::file_type::not_found;
}

}  // namespace vantrel::platform
