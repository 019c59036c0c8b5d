#include "platform/folder_entries.hpp"

#include <optional>

#include "platform/files.hpp"
#include "support/utf8.hpp"

namespace vantrel::platform {
namespace {

std::optional<std::string> exact_utf8_name(const std::filesystem::path& name) {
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

}  // namespace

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

Result<std::vector<std::string>> folder_entry_names(const std::filesystem::path& folder) {
    if (auto refused = refuse_nul_byte(folder); !refused) return Error{refused.error()};
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return fail(error_text(ec));
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator end; it != end;) {
        if (auto name = exact_utf8_name(it->path().filename())) names.push_back(std::move(*name));
        it.increment(ec);
        if (ec) break;  // the rest cannot be read
    }
    return names;
}

Status remove_file(const std::filesystem::path& path) {
    if (auto refused = refuse_nul_byte(path); !refused) return refused;
    std::error_code ec;
    // std::filesystem::remove would also take an empty folder.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ec)))
        return fail(error_text(std::make_error_code(std::errc::is_a_directory)));
    if (!std::filesystem::remove(path, ec) && !ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (ec) return fail(error_text(ec));
    return ok_status();
}

Status rename_entry(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (auto refused = refuse_nul_byte(from); !refused) return refused;
    if (auto refused = refuse_nul_byte(to); !refused) return refused;
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (ec) return fail(error_text(ec));
    return ok_status();
}

}  // namespace vantrel::platform
