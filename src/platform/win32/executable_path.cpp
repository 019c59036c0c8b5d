/*
 * Gets this process's own executable path from the system, starting with a MAX_PATH buffer and
 * doubling it until the whole path fits.
 */
#include <windows.h>

#include <vector>

#include "platform/paths.hpp"

namespace vantrel::platform {

std::optional<std::filesystem::path> executable_path() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::nullopt;
        // A count equal to the buffer size means the path was cut short, so only a smaller count
        // is taken as the full path; for example 260 retries with 520.
        if (n < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace vantrel::platform
