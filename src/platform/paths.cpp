#include "platform/paths.hpp"

#include <system_error>

#include "support/utf8.hpp"

namespace vantrel::platform {

std::filesystem::path path_from_utf8(std::string_view text) {
#ifdef _WIN32
    std::u8string u8(text.begin(), text.end());
    try {
        return std::filesystem::path(u8);
    } catch (const std::exception&) {
        return std::filesystem::path(std::u8string(
            reinterpret_cast<const char8_t*>(to_utf8_lossy(text).c_str())));
    }
#else
    return std::filesystem::path(std::string(text));
#endif
}

std::string path_to_utf8_lossy(const std::filesystem::path& path) {
#ifdef _WIN32
    try {
        std::u8string u8 = path.u8string();
        return std::string(u8.begin(), u8.end());
    } catch (const std::exception&) {
        // Unpaired surrogates: replace what cannot be converted.
        std::string out;
        for (wchar_t c : path.native()) out += (c < 0x80) ? static_cast<char>(c) : '?';
        return to_utf8_lossy(out);
    }
#else
    return to_utf8_lossy(path.native());
#endif
}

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
