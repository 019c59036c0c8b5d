#pragma once
// UTF-8 text and paths in tests, the same on every platform.
#include <filesystem>
#include <string>
#include <string_view>

#ifdef _WIN32
#include "platform/win32/wide_text.hpp"
#endif

namespace vantrel::test {

// A path from UTF-8 text (on Windows, path's own narrow conversion would use
// the ANSI code page).
inline std::filesystem::path u8path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A path as UTF-8 text.
inline std::string u8string(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

#ifdef _WIN32
inline std::wstring wide(std::string_view utf8) { return platform::widen(utf8); }
#endif

}  // namespace vantrel::test
