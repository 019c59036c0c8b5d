// Paths and entry names as UTF-8 text: on Windows a path is UTF-16, which
// may hold unpaired surrogates.
#include "platform/folder_entries.hpp"
#include "platform/paths.hpp"
#include "support/utf8.hpp"

namespace vantrel::platform {

std::filesystem::path path_from_utf8(std::string_view text) {
    std::u8string u8(text.begin(), text.end());
    try {
        return std::filesystem::path(u8);
    } catch (const std::exception&) {
        return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(to_utf8_lossy(text).c_str())));
    }
}

std::string path_to_utf8_lossy(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    return utf16_to_utf8_lossy(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::optional<std::string> utf8_entry_name(const std::filesystem::path& name) {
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
}

}  // namespace vantrel::platform
