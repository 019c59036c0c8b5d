#include "platform/folder_entries.hpp"

#include <optional>

#include "platform/files.hpp"
#include "support/utf8.hpp"

namespace vantrel::platform {

std::optional<std::string> utf8_entry_name(const std::filesystem::path& name) {
#ifdef _WIN32
    // UTF-16 names are valid Unicode unless they hold an unpaired surrogate.
    const std::wstring& wide = name.native();
    for (std::size_t i = 0; i < wide.size(); ++i) {
        wchar_t c = wide[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= wide.size() || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF) return std::nullopt;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
    }
    std::u8string u8 = name.u8string();
    return std::string(u8.begin(), u8.end());
#else
    const std::string& bytes = name.native();
    if (!is_valid_utf8(bytes)) return std::nullopt;
    return bytes;
#endif
}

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
