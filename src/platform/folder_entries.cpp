#include "platform/folder_entries.hpp"

#include "platform/files.hpp"

namespace vantrel::platform {

bool has_nul_byte(const std::filesystem::path& path) {
    const auto& native = path.native();
    return native.find(std::filesystem::path::value_type{}) != native.npos;
}

Status refuse_nul_byte(const std::filesystem::path& path) {
    if (has_nul_byte(path)) return fail("file name contained an unexpected NUL byte");
    return ok_status();
}

bool metadata_readable(const std::filesystem::path& path) {
    if (has_nul_byte(path)) return false;
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    return !ec && status.type() != std::filesystem::file_type::not_found;
}

}  // namespace vantrel::platform
