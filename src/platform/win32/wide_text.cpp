/*
 * Converts UTF-8 to UTF-16 for wide Windows calls and turns system error codes into failure text.
 */
#include "platform/win32/wide_text.hpp"

#include <windows.h>

#include <system_error>

#include "platform/files.hpp"

namespace vantrel::platform {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    // The first call measures and the second fills that size; flags 0 replaces ill-formed input
    // instead of failing.
    int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

std::string windows_error_text(unsigned long code) {
    return error_text({static_cast<int>(code), std::system_category()});
}

Error windows_failure(unsigned long code) { return fail(windows_error_text(code)); }

}  // namespace vantrel::platform
